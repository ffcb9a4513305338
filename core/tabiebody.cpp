#include "core/wb2base.h"

#include <memory>

#include "base/mainwndmsg.h"
#include "base/sysutils.h"
#include "base/windowmessages.h"
#include "core/browseremulation.h"
#include "core/browserurl.h"
#include "core/page.h"
#include "core/pages.h"

TabIeBody::~TabIeBody() {
  // A body deleted without Close must not stay registered for keys either.
  if (IsWindow()) Close();
}

int TabIeBody::Navigate(const std::wstring& url, const std::wstring&, const std::wstring&) {
  if (!m_pWebBrowser) return -1;
  CComVariant address(url.c_str());
  CComVariant empty;
  HRESULT hr = m_pWebBrowser->Navigate2(&address, &empty, &empty, &empty, &empty);
  return SUCCEEDED(hr) ? 0 : -1;
}

int TabIeBody::Reload() {
  if (!m_pWebBrowser) return -1;
  m_pWebBrowser->Refresh();
  return 0;
}

int TabIeBody::Stop() {
  if (m_pWebBrowser) m_pWebBrowser->Stop();
  return 0;
}

void TabIeBody::SetVisible(bool visible) {
  if (IsWindow()) ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void TabIeBody::Close() {
  // The main window must not hand a key to a body that is going away.
  SendToMainWindow(WM_REMOVE_IE_ACCELERATOR, reinterpret_cast<WPARAM>(this), 0);
  Stop();
  SetActive(false);
  if (IsWindow()) DestroyWindow();
}

bool TabIeBody::HasFocus() const {
  HWND focus = ::GetFocus();
  return focus && m_hWnd && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
}

LRESULT TabIeBody::TranslateAccelerator(MSG* pMsg) {
  if (!pMsg || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return S_FALSE;
  if (!m_pWebBrowser) return E_NOTIMPL;
  // Another tab or the toolbar has the focus.
  if (!HasFocus()) return S_FALSE;
  CComQIPtr<IOleInPlaceActiveObject> active(m_pWebBrowser);
  if (!active) return S_FALSE;
  bool keyUp = pMsg->message == WM_KEYUP;
  if (pMsg->wParam == VK_F5 && (keyUp || pMsg->message == WM_KEYDOWN)) {
    // The main window reloads the page; the control's own refresh on F5
    // would load it a second time.
    if (keyUp) PostCommandToMainWindow(ID_RELOAD);
    return S_OK;
  }
  if (keyUp && pMsg->wParam == VK_F11) PostCommandToMainWindow(ID_TOGGLE_FULLSCREEN);
  return active->TranslateAccelerator(pMsg);
}

TabIeBody* CreateIeTab(HWND parent, const std::wstring& url, const std::optional<ResolvedUrl>& known) {
  Pages* pages = Pages::GetInstance();
  if (!pages || !::IsWindow(parent)) return nullptr;
  // The control reads its document mode when it is made: pages are shown
  // as the system's IE shows them, not as IE7 did.
  EnsureBrowserEmulation(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, GetExeFileName());
  std::unique_ptr<TabIeBody> made(new TabIeBody);
  RECT area = {};
  ::GetClientRect(parent, &area);
  if (!made->Create(parent, &area, L"IE_browser", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    0))
    return nullptr;
  made->ShowWindow(SW_SHOWNORMAL);

  // From here on the page owns the body.
  TabIeBody* body = made.release();
  Page* page = pages->CreateIePage(body);
  body->SetPage(page);
  std::optional<ResolvedUrl> target;
  if (!url.empty()) target = CBrowserUrl::GetInstance()->ResolveUnlessKnown(url, known);
  // The address is in the page's list before the control reports anything.
  if (target) page->SetAddress(url, false, target);
  if (pages->GetActive() == page) pages->Activate(page);
  ::PostMessageW(parent, WM_ATTACH_IE_BODY, reinterpret_cast<WPARAM>(body->GetHWND()),
                 reinterpret_cast<LPARAM>(body));
  PostToMainWindow(WM_ADD_IE_ACCELERATOR, reinterpret_cast<WPARAM>(body), 0);
  // The control loads the mirror of a mirrored address (the address shown
  // stays the source): callers that did not map the address themselves
  // (a navigation the Chromium engine handed over) must not reach the source.
  if (target) {
    page->ExpectCommit(*target);
    body->Navigate(target->item.GetRealUrl(), L"", L"");
  }
  return body;
}
