#pragma once

#include <windows.h>

#include <string>

#include "include/cef_download_handler.h"

class Page;
class TabCefBody;

// The rest of the browser as the engine client sees it: the page model, the
// tab strip and body bar, the main window's channels, the engine choice per
// address and the VPN connection. The client calls these and nothing else of
// the browser, so the program wires in the real parts once at start-up
// (SetWebClientDelegate) and tests put stand-ins in their place.
//
// Two groups, by thread:
// - "engine thread" calls come from the engine's handlers on its UI thread
//   and must be safe there: they may read shared state, post and answer, but
//   never touch pages, tabs or controls;
// - "main thread" calls come from WebClient::HandleBrowserEvent, run by the
//   main window for the events the handlers posted, and are the only calls
//   that change pages, tabs and controls.
class WebClientDelegate {
 public:
  virtual ~WebClientDelegate() = default;

  // ---- Engine thread ----

  // PostMessage to the main window; false when there is none to take it.
  virtual bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Posts |text| under |topic| on the topic bus; false when it was not posted.
  virtual bool PostBusText(const wchar_t* topic, const std::wstring& text) = 0;
  // ENGINE_CEF (1) or ENGINE_IE (2) for an address.
  virtual int GetEngineKind(const std::wstring& url) = 0;
  // The body bar's window: the parent of every browser window.
  virtual HWND GetBodyBarWindow() = 0;
  // The hook procedure installed once on each thread that owns browser
  // windows, turning its keys into the main window's commands; null: none.
  virtual HOOKPROC GetKeyboardHook() = 0;

  // The VPN connection.
  virtual bool IsVpnConnected() = 0;
  virtual bool IsInWhiteList(const std::wstring& url) = 0;
  // The connected node's proxy: host and port texts.
  virtual std::wstring GetNodeIp() = 0;
  virtual std::wstring GetNodePort() = 0;
  // True when a saved sign-in is valid; GetUsername then names the account.
  virtual bool RestoreLogin() = 0;
  virtual std::wstring GetUsername() = 0;
  virtual std::wstring GetProxyToken() = 0;
  // The outcome of one proxy switch (|connect|: towards the node). A switch
  // that failed leaves the engine's traffic where it was; the connection must
  // not be shown as protected while traffic goes direct.
  virtual void OnProxySwitched(bool connect, bool succeeded) = 0;

  // Downloads. Until a download manager takes them, nothing continues a
  // download, so the engine drops it.
  virtual void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                const CefString& suggestedName,
                                CefRefPtr<CefBeforeDownloadCallback> callback) {}
  virtual void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                 CefRefPtr<CefDownloadItemCallback> callback) {}

  // ---- Main thread ----

  // A new tab for |body| (Pages::CreateCefPage); null when none was made.
  virtual Page* CreateCefPage(TabCefBody* body) = 0;
  // Hands the browser's window and its body to the body bar, before this
  // call returns: the body may be deleted with the very next event, so it
  // must not travel in a message of its own.
  virtual void AttachBody(HWND browserWindow, TabCefBody* body) = 0;
  // The body bar forgets a closed browser's window and its body, before
  // this call returns; the body is deleted right after it.
  virtual void RemoveBodyWindow(HWND browserWindow) = 0;
  // The page forgets its Chromium body (the engine closed the browser).
  virtual void ClearCefBody(Page* page) = 0;
  // Closes the page and its tab (Pages::Close). Closing the last page ends
  // the program through WebClient::ShutdownWhenClosed, never by calling
  // CefShutdown itself: the engine must see its browsers closed first.
  virtual void ClosePage(Page* page) = 0;
  virtual Page* GetActivePage() = 0;
  virtual void SetAddress(Page* page, const std::wstring& url, bool replace) = 0;
  virtual void SetFavicon(Page* page, const std::wstring& iconUrl) = 0;
  virtual void SetTitle(Page* page, const std::wstring& title) = 0;
  virtual void SetLoading(Page* page, bool loading) = 0;
  // Brings the toolbar in step with |page| (changes it only for the active
  // page).
  virtual void UpdateToolbar(Page* page) = 0;
};

// The process-wide delegate. Never null: until one is set, the browser's own
// parts stand behind it.
WebClientDelegate* GetWebClientDelegate();
// Not owned; it must outlive the engine. Null restores the stand-in.
void SetWebClientDelegate(WebClientDelegate* delegate);
