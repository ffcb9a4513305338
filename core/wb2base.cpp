/*
 * Builds and tears down the hosted WebBrowser control around the window's life. WM_CREATE makes a
 * MyAxHostWindowEx site, creates the control in it, keeps the host in GWLP_USERDATA, advises the
 * event sink and ends in OnBrowserCreated. WM_DESTROY unadvises and releases the control, and
 * WM_NCDESTROY releases the host.
 */
#include "core/wb2base.h"

#include <ole2.h>

#include "core/myaxhostwindowex.h"

namespace {

const wchar_t kWebBrowserProgId[] = L"Shell.Explorer.2";

}  // namespace

CWebBrowser::~CWebBrowser() {
  if (IsWindow()) DestroyWindow();
}

bool CWebBrowser::IsTopFrame(IDispatch* pDisp) const {
  // Compares COM identity, so a frame's dispatch pointer never matches; a null pointer or no
  // control gives false.
  return pDisp && m_pWebBrowser && m_pWebBrowser.IsEqualObject(pDisp);
}

LRESULT CWebBrowser::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
  // The control needs OLE on the thread that hosts it.
  ::OleInitialize(nullptr);
  if (!AtlAxWinInit()) return -1;
  CComPolyObject<MyAxHostWindowEx>* object = nullptr;
  if (FAILED(CComPolyObject<MyAxHostWindowEx>::CreateInstance(nullptr, &object))) return -1;
  // Holds the new object's reference, so any failing step below releases the site.
  CComPtr<IUnknown> holder(static_cast<IUnknown*>(object));
  CComQIPtr<IAxWinHostWindow> host(holder);
  CComPtr<IUnknown> control;
  if (!host || FAILED(host->CreateControlEx(kWebBrowserProgId, m_hWnd, nullptr, &control, IID_NULL, nullptr)))
    return -1;
  // The window keeps the host until WM_NCDESTROY.
  ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host.Detach()));
  DefWindowProc(uMsg, wParam, lParam);

  m_pWebBrowser = CComQIPtr<IWebBrowser2>(control);
  // Without its events the body cannot follow the control: no body then.
  if (!m_pWebBrowser || FAILED(DispEventAdvise(m_pWebBrowser))) return -1;
  return OnBrowserCreated();
}

LRESULT CWebBrowser::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  if (m_pWebBrowser) {
    DispEventUnadvise(m_pWebBrowser);
    m_pWebBrowser.Release();
  }
  OnBrowserDestroy();
  // Not handled, so default processing still runs.
  bHandled = FALSE;
  return 0;
}

LRESULT CWebBrowser::OnNcDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // Clearing the slot while reading it means the host is released once.
  auto* host = reinterpret_cast<IAxWinHostWindow*>(::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0));
  if (host) host->Release();
  OnBrowserNcDestroy();
  bHandled = FALSE;
  return 0;
}

LRESULT CWebBrowser::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  OnBrowserTimer(static_cast<UINT_PTR>(wParam));
  bHandled = FALSE;
  return 0;
}
