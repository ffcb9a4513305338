/*
 * Drives one engine browser from the main thread. Navigation and reload go through the browser and
 * its main frame, zoom goes through tasks posted to the engine's UI thread, and showing and moving
 * the window use asynchronous Win32 calls. Each call first checks that the browser, host or frame
 * exists and returns -1 without it. Navigate and Reload also refuse while the body is inactive;
 * Stop, zoom and find do not.
 */
#include "core/tabcefbody.h"

#include <algorithm>

#include "core/webclient.h"

namespace {

const double kZoomStep = 0.2;
const double kZoomMax = 9.0;
const double kZoomMin = -8.0;

}  // namespace

TabCefBody::TabCefBody() = default;

TabCefBody::~TabCefBody() {
  m_browser = nullptr;
}

CefRefPtr<CefBrowserHost> TabCefBody::Host() {
  return m_browser ? m_browser->GetHost() : nullptr;
}

HWND TabCefBody::GetHWND() {
  CefRefPtr<CefBrowserHost> host = Host();
  return host ? host->GetWindowHandle() : nullptr;
}

// The two extra arguments are ignored; 0 means the load was requested, not that it finished.
int TabCefBody::Navigate(const std::wstring& url, const std::wstring&, const std::wstring&) {
  if (!m_active || !m_browser) return -1;
  CefRefPtr<CefFrame> frame = m_browser->GetMainFrame();
  if (!frame) return -1;
  frame->LoadURL(url);
  return 0;
}

int TabCefBody::Load(const ResolvedUrl& target) {
  CefRefPtr<CefFrame> frame = m_active && m_browser ? m_browser->GetMainFrame() : nullptr;
  // No frame to load into: Navigate says what that means for this body.
  if (!frame) return Navigate(target.address, L"", L"");
  // The resolution goes with the navigation of this very request.
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(target.address);
  // Keyed by browser id and this request's id, so the engine client can match the resolution to
  // this very navigation.
  WebClient::GetInstance()->ExpectNavigation(m_browser->GetIdentifier(), request->GetIdentifier(), target);
  frame->LoadRequest(request);
  return 0;
}

int TabCefBody::Reload() {
  if (!m_active || !m_browser) return -1;
  m_browser->Reload();
  return 0;
}

int TabCefBody::Stop() {
  if (!m_browser) return -1;
  m_browser->StopLoad();
  return 0;
}

int TabCefBody::ZoomIn() {
  CefRefPtr<CefBrowserHost> host = Host();
  if (!host) return -1;
  // The task keeps its own reference to the host until it runs; the return is 0 once the task is
  // made.
  CefPostTask(TID_UI, new CZoomInTask(host));
  return 0;
}

int TabCefBody::ZoomOut() {
  CefRefPtr<CefBrowserHost> host = Host();
  if (!host) return -1;
  CefPostTask(TID_UI, new CZoomOutTask(host));
  return 0;
}

int TabCefBody::Find(const std::wstring& text) {
  CefRefPtr<CefBrowserHost> host = Host();
  if (!host) return -1;
  // Always forward, case-sensitive, continuing from the previous match.
  host->Find(0, text, true, true, true);
  return 0;
}

void TabCefBody::SetVisible(bool visible) {
  m_visible = visible;
  HWND window = GetHWND();
  // The browser window belongs to the engine's thread: the asynchronous call
  // never blocks the main thread on it.
  if (window) ShowWindowAsync(window, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void TabCefBody::SetActive(bool active) {
  m_active = active;
  // Activation and visibility go together: deactivating hides the window, and Navigate and Reload
  // then return -1.
  SetVisible(active);
}

bool TabCefBody::IsVisible() {
  return m_visible;
}

void TabCefBody::SetPos(int left, int top, int right, int bottom) {
  HWND window = GetHWND();
  if (!window) return;
  // The edges become a width and height: left 10 and right 110 give a width of 100.
  SetWindowPos(window, nullptr, left, top, right - left, bottom - top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}

void TabCefBody::SetPage(Page* page) {
  m_page = page;
}

Page* TabCefBody::GetPage() {
  return m_page;
}

void TabCefBody::SetBrowser(CefRefPtr<CefBrowser> browser) {
  m_browser = browser;
}

CefRefPtr<CefBrowser> TabCefBody::GetBrowser() {
  return m_browser;
}

void TabCefBody::Close() {
  if (!m_browser) return;
  // Stop and the hiding run while m_browser is still set, since both need it; only then is the
  // close asked for and the reference dropped.
  Stop();
  SetActive(false);
  CefRefPtr<CefBrowserHost> host = Host();
  if (host) host->CloseBrowser(false);
  m_browser = nullptr;
}

void CZoomInTask::Execute() {
  if (!m_host) return;
  // From level 8.9, one step gives 9.1, which is capped to 9.0; further steps stay at 9.0.
  m_host->SetZoomLevel(std::min(m_host->GetZoomLevel() + kZoomStep, kZoomMax));
  // The task holds no host once it has run.
  m_host = nullptr;
}

void CZoomOutTask::Execute() {
  if (!m_host) return;
  m_host->SetZoomLevel(std::max(m_host->GetZoomLevel() - kZoomStep, kZoomMin));
  m_host = nullptr;
}
