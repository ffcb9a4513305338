#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tabcefbody.h"
#include "core/webclient.h"
#include "core/webclientdelegate.h"
#include "tests/support/net/local_service.h"  // Base64
#include "tests/support/platform/mini_http_server.h"
#include "tests/support/platform/temp_dir.h"

// Pumps the calling thread's messages until |done| holds or |timeout_ms|
// passes; true when it held. The generous timeout only guards against hangs.
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 20000);

// A tab as the stand-in page collection keeps it: what the engine client
// told it, in order.
struct FakePage {
  int serial = 0;
  TabCefBody* body = nullptr;           // null once the client cleared it
  std::vector<std::wstring> addresses;  // "R:" prefix for a redirect (replace)
  std::vector<std::wstring> favicons;
  std::vector<std::wstring> titles;
  std::vector<bool> loading;
  int toolbarUpdates = 0;
  int closes = 0;
};

// The browser around the engine client, for tests: a real main window on the
// test's thread (the events arrive there), a real body-bar window as parent
// of the browsers, a page collection of FakePage records, and VPN and engine
// choices a test sets. Engine-thread answers are guarded by a mutex.
class FakeBrowserWorld : public WebClientDelegate {
 public:
  FakeBrowserWorld();
  ~FakeBrowserWorld() override;

  HWND MainWindow() const { return m_main; }
  HWND BodyBar() const { return m_bodyBar; }

  // ---- What the test sets ----
  std::function<int(const std::wstring&)> engineKind;    // default: 1
  std::function<bool(const std::wstring&)> inWhiteList;  // default: true
  HOOKPROC keyboardHook = nullptr;
  void SetVpn(bool connected, const std::wstring& ip, const std::wstring& port, const std::wstring& token);
  void SetLogin(bool restores, const std::wstring& user);
  // When set, the VPN questions and the proxy switch reports go to these
  // parts (the browser's own) instead of the values above.
  void UseVpnParts(WebClientDelegate* parts) { m_vpnParts = parts; }

  // ---- What happened ----
  std::vector<FakePage*> Pages();  // open pages, in creation order
  FakePage* PageOfBrowser(int browserId);
  std::vector<std::wstring> IeUrls();
  std::vector<std::pair<std::wstring, std::wstring>> BusPosts();
  std::vector<std::pair<bool, bool>> ProxySwitches();  // (connect, succeeded)
  std::vector<HWND> RemovedWindows();
  std::vector<HWND> AttachedWindows();
  std::vector<std::wstring> Downloads();  // original addresses of offered downloads
  int closedPages = 0;
  bool shutDown = false;

  // The user closes a tab: the page lets go of its body and closes it; the
  // last one shuts the engine down as the page collection does.
  void UserClosesPage(FakePage* page);

  // WebClientDelegate
  bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool PostBusText(const wchar_t* topic, const std::wstring& text) override;
  int GetEngineKind(const std::wstring& url) override;
  HWND GetBodyBarWindow() override { return m_bodyBar; }
  HOOKPROC GetKeyboardHook() override { return keyboardHook; }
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
  Page* CreateCefPage(TabCefBody* body) override;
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
  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void RemovePage(FakePage* page);

  HWND m_main = nullptr;
  HWND m_bodyBar = nullptr;
  DWORD m_mainThread = 0;
  std::mutex m_lock;
  std::vector<std::unique_ptr<FakePage>> m_pages;
  std::vector<std::unique_ptr<FakePage>> m_closedPages;
  int m_serial = 0;
  std::vector<std::wstring> m_ieUrls;
  std::vector<std::pair<std::wstring, std::wstring>> m_bus;
  std::vector<std::pair<bool, bool>> m_switches;
  std::vector<HWND> m_removed;
  std::vector<HWND> m_attached;
  std::vector<std::wstring> m_downloads;
  bool m_connected = false;
  std::wstring m_nodeIp, m_nodePort, m_token, m_user;
  bool m_restores = false;
  std::atomic<WebClientDelegate*> m_vpnParts{nullptr};
};

// Starts the engine as the browser does (its settings from Config, WebApp),
// with the FakeBrowserWorld as the client's delegate, and a local web server.
// TearDown closes every page as a user would, waits for the engine to shut
// down, and fails the test on any engine fault (such as a shutdown with
// browsers still open, or a handler on the wrong thread).
class WebClientTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The server's answer for a request; the default serves pages from
  // m_pages by path, else 404.
  virtual MiniHttpResponse Serve(const MiniHttpRequest& request);

  // Opens a tab as the page collection does, and waits for its page.
  FakePage* OpenPage(const std::wstring& url);
  // Waits until |page| has seen |count| load ends (loading false).
  bool WaitLoaded(FakePage* page, size_t count = 1);
  CefRefPtr<CefBrowser> BrowserOf(FakePage* page);
  // Runs |fn| on the engine's UI thread and waits, pumping this thread.
  void OnUiThread(std::function<void()> fn);
  std::wstring Url(const std::string& path) const { return m_server->WUrl(path); }

  TempDir m_dir;
  std::unique_ptr<FakeBrowserWorld> m_world;
  std::unique_ptr<MiniHttpServer> m_server;
  std::mutex m_pagesLock;
  std::vector<std::pair<std::string, std::string>> m_pages;  // path, html
  void AddPage(const std::string& path, const std::string& html);
};
