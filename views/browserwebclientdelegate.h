#pragma once

#include "core/webclientdelegate.h"

// The engine client's view of the browser once the main window has its
// parts: the page collection, the tab strip and toolbar controller and the
// body bar. Everything the engine client asks on its own thread (posting to
// the main window, the VPN connection, downloads) goes on to the delegate it
// had before, except the two answers that come from these parts: the engine
// kind of an address and the body bar's window.
class BrowserWebClientDelegate : public WebClientDelegate {
 public:
  // |engineSide|: the delegate that answers the engine-thread questions (not
  // owned; it must outlive this one).
  explicit BrowserWebClientDelegate(WebClientDelegate* engineSide);

  // ---- Engine thread ----
  bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool PostBusText(const wchar_t* topic, const std::wstring& text) override;
  // From the mirror list and the bank-site table (any thread may ask).
  int GetEngineKind(const std::wstring& url) override;
  // The body bar's window (its handle may be read on any thread).
  HWND GetBodyBarWindow() override;
  HOOKPROC GetKeyboardHook() override;
  bool IsVpnConnected() override;
  bool IsInWhiteList(const std::wstring& url) override;
  std::wstring GetNodeIp() override;
  std::wstring GetNodePort() override;
  bool RestoreLogin() override;
  std::wstring GetUsername() override;
  std::wstring GetProxyToken() override;
  void OnProxySwitched(bool connect, bool succeeded) override;
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                        const CefString& suggestedName,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

  // ---- Main thread: the pages, the tab strip and the body bar ----
  Page* CreateCefPage(TabCefBody* body) override;
  // Adopts the browser's window; it shows when its page is the selected one.
  void AttachBody(HWND browserWindow, TabCefBody* body) override;
  void RemoveBodyWindow(HWND browserWindow) override;
  void ClearCefBody(Page* page) override;
  void ClosePage(Page* page) override;
  Page* GetActivePage() override;
  void SetAddress(Page* page, const std::wstring& url, bool replace) override;
  void SetFavicon(Page* page, const std::wstring& iconUrl) override;
  void SetTitle(Page* page, const std::wstring& title) override;
  void SetLoading(Page* page, bool loading) override;
  void UpdateToolbar(Page* page) override;

 private:
  WebClientDelegate* m_engineSide;
};
