/*
 * Bridges the engine client to the browser's main-window parts. Engine-thread calls pass unchanged
 * to m_engineSide, except engine kind and the body bar window, which come from the CBrowserUrl and
 * CBodyBar singletons. Page calls go to the Pages singleton or to the Page they are given, and a
 * null collection or page makes them do nothing or return null. Toolbar refreshes go to the TabWnd
 * singleton.
 */
#include "views/browserwebclientdelegate.h"

#include "components/cbodybar.h"
#include "core/browserurl.h"
#include "core/page.h"
#include "core/pages.h"
#include "views/tabwnd.h"

BrowserWebClientDelegate::BrowserWebClientDelegate(WebClientDelegate* engineSide)
    : m_engineSide(engineSide) {}

bool BrowserWebClientDelegate::PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  // Each forwarding call dereferences m_engineSide unchecked, so the constructor's argument must
  // be non-null and stay alive.
  return m_engineSide->PostToMainWindow(message, wParam, lParam);
}

bool BrowserWebClientDelegate::PostBusText(const wchar_t* topic, const std::wstring& text) {
  return m_engineSide->PostBusText(topic, text);
}

int BrowserWebClientDelegate::GetEngineKind(const std::wstring& url) {
  return CBrowserUrl::GetInstance()->GetEngineKind(url);
}

HWND BrowserWebClientDelegate::GetBodyBarWindow() {
  return CBodyBar::GetInstance()->GetHWND();
}

HOOKPROC BrowserWebClientDelegate::GetKeyboardHook() {
  return m_engineSide->GetKeyboardHook();
}

bool BrowserWebClientDelegate::IsVpnConnected() {
  return m_engineSide->IsVpnConnected();
}

bool BrowserWebClientDelegate::IsInWhiteList(const std::wstring& url) {
  return m_engineSide->IsInWhiteList(url);
}

std::wstring BrowserWebClientDelegate::GetNodeIp() {
  return m_engineSide->GetNodeIp();
}

std::wstring BrowserWebClientDelegate::GetNodePort() {
  return m_engineSide->GetNodePort();
}

bool BrowserWebClientDelegate::RestoreLogin() {
  return m_engineSide->RestoreLogin();
}

std::wstring BrowserWebClientDelegate::GetUsername() {
  return m_engineSide->GetUsername();
}

std::wstring BrowserWebClientDelegate::GetProxyToken() {
  return m_engineSide->GetProxyToken();
}

void BrowserWebClientDelegate::OnProxySwitched(bool connect, bool succeeded) {
  m_engineSide->OnProxySwitched(connect, succeeded);
}

void BrowserWebClientDelegate::OnBeforeDownload(CefRefPtr<CefBrowser> browser,
                                                CefRefPtr<CefDownloadItem> item,
                                                const CefString& suggestedName,
                                                CefRefPtr<CefBeforeDownloadCallback> callback) {
  m_engineSide->OnBeforeDownload(browser, item, suggestedName, callback);
}

void BrowserWebClientDelegate::OnDownloadUpdated(CefRefPtr<CefBrowser> browser,
                                                 CefRefPtr<CefDownloadItem> item,
                                                 CefRefPtr<CefDownloadItemCallback> callback) {
  m_engineSide->OnDownloadUpdated(browser, item, callback);
}

Page* BrowserWebClientDelegate::CreateCefPage(TabCefBody* body) {
  Pages* pages = Pages::GetInstance();
  // Null when the page collection does not exist yet or any more; no page is made then.
  return pages ? pages->CreateCefPage(body) : nullptr;
}

// The body argument is unnamed and unused: the body bar tracks bodies by their window handle
// alone.
void BrowserWebClientDelegate::AttachBody(HWND browserWindow, TabCefBody*) {
  CBodyBar* bodyBar = CBodyBar::GetInstance();
  // The window is attached before ShowIfPending runs, so a body whose page is already waiting to
  // show can appear at once.
  bodyBar->AttachWindow(browserWindow);
  bodyBar->ShowIfPending(browserWindow);
}

void BrowserWebClientDelegate::RemoveBodyWindow(HWND browserWindow) {
  // A body still waiting for its window was forgotten when its page closed.
  CBodyBar::GetInstance()->RemoveWindow(browserWindow);
}

void BrowserWebClientDelegate::ClearCefBody(Page* page) {
  if (page) page->ClearCefBody();
}

void BrowserWebClientDelegate::ClosePage(Page* page) {
  Pages* pages = Pages::GetInstance();
  // With no page collection the close request is dropped, not deferred.
  if (pages) pages->Close(page);
}

Page* BrowserWebClientDelegate::GetActivePage() {
  Pages* pages = Pages::GetInstance();
  return pages ? pages->GetActive() : nullptr;
}

void BrowserWebClientDelegate::SetAddress(Page* page, const std::wstring& url, bool replace) {
  // A null page is ignored here, as in every page setter below, rather than dereferenced.
  if (page) page->SetAddress(url, replace);
}

void BrowserWebClientDelegate::SetFavicon(Page* page, const std::wstring& iconUrl) {
  if (page) page->SetFavicon(iconUrl);
}

void BrowserWebClientDelegate::SetTitle(Page* page, const std::wstring& title) {
  if (page) page->SetTitle(title);
}

void BrowserWebClientDelegate::SetLoading(Page* page, bool loading) {
  if (page) page->SetLoading(loading);
}

void BrowserWebClientDelegate::UpdateToolbar(Page* page) {
  TabWnd::GetInstance()->UpdateToolbar(page);
}
