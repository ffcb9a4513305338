#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_app.h"
#include "include/cef_client.h"
#include "tests/support/platform/temp_dir.h"

// A client that writes down every engine callback, per browser, as short
// texts ("browse:<url>", "loading:1", "title:<t>", ...), and whose answers
// a test can set.
class RecordingClient : public CefClient,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefDisplayHandler,
                        public CefRequestHandler,
                        public CefContextMenuHandler,
                        public CefFindHandler,
                        public CefDownloadHandler {
 public:
  RecordingClient();

  // Answers.
  std::function<bool(const std::wstring& url, bool isMain, bool isRedirect)> cancelBrowse;
  std::function<bool(const std::wstring& url, int disposition)> cancelPopup;
  HWND popupParent = nullptr;  // popups become children of this window when set
  bool answerAuth = true;
  std::wstring authUser = L"user", authPassword = L"secret";
  bool runMenuOurselves = false;  // keep the context menu's callback instead of showing it
  std::function<bool(int command)> handleCommand;
  std::wstring downloadPath;

  // What happened.
  std::vector<std::string> Events(int browser);
  std::vector<int> BrowserIds();
  CefRefPtr<CefBrowser> Browser(int id);
  CefRefPtr<CefBrowser> LastCreated();
  bool Has(int browser, const std::string& event);
  int Count(int browser, const std::string& event);
  // The Referer of the requests OnBeforeBrowse was handed for `url`, in
  // order ("-" for none).
  std::vector<std::string> BrowseReferrers(const std::string& url);
  CefRefPtr<CefContextMenuParams> lastMenuParams;
  CefRefPtr<CefMenuModel> lastMenuModel;
  CefRefPtr<CefRunContextMenuCallback> lastMenuCallback;
  int findCount = -1, findOrdinal = -1;

  // CefClient
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefFindHandler> GetFindHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }

  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                     const CefString& target_frame_name,
                     CefLifeSpanHandler::WindowOpenDisposition target_disposition, bool user_gesture,
                     const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                            bool canGoForward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   TransitionType transition_type) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override;

  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  void OnFaviconURLChange(CefRefPtr<CefBrowser> browser, const std::vector<CefString>& icon_urls) override;

  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool is_redirect) override;
  bool GetAuthCredentials(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, bool isProxy,
                          const CefString& host, int port, const CefString& realm, const CefString& scheme,
                          CefRefPtr<CefAuthCallback> callback) override;

  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
  bool RunContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model,
                      CefRefPtr<CefRunContextMenuCallback> callback) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id,
                            EventFlags event_flags) override;

  void OnFindResult(CefRefPtr<CefBrowser> browser, int identifier, int count, const CefRect& selectionRect,
                    int activeMatchOrdinal, bool finalUpdate) override;

  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                        const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

 private:
  void Add(CefRefPtr<CefBrowser> browser, const std::string& event);

  std::mutex m_lock;
  std::map<int, std::vector<std::string>> m_events;
  std::map<std::string, std::vector<std::string>> m_browseReferrers;  // by address
  std::map<int, CefRefPtr<CefBrowser>> m_browsers;
  int m_lastCreated = 0;
  IMPLEMENT_REFCOUNTING(RecordingClient);
};

std::string Narrow(const std::wstring& s);

// Pumps the calling thread's messages until `done` holds or `timeout_ms`
// passes; true when it held.
bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms = 20000);

// Starts the engine with its own UI thread, settings in a temporary folder,
// and a visible parent window on the test's thread; shuts it down orderly.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Fills the settings before the engine starts.
  virtual void ConfigureSettings(CefSettings& settings) {}
  virtual CefRefPtr<CefApp> App() { return nullptr; }

  // A new browser as a child of the parent window; waits for OnAfterCreated.
  CefRefPtr<CefBrowser> Open(const std::wstring& url,
                             const CefBrowserSettings& settings = CefBrowserSettings());
  // Waits until the browser has had `count` loading:0 events.
  bool WaitLoaded(CefRefPtr<CefBrowser> browser, int count = 1);
  bool WaitEvent(CefRefPtr<CefBrowser> browser, const std::string& event);
  // Closes every browser and waits for each OnBeforeClose.
  void CloseAll();
  // Runs `fn` on the engine's UI thread and waits for it.
  void OnUiThread(std::function<void()> fn);
  std::wstring Text(CefRefPtr<CefBrowser> browser);
  // Clicks (or right-clicks) the first place showing `text`.
  bool Click(CefRefPtr<CefBrowser> browser, const std::wstring& text, bool right = false, WPARAM keys = 0);

  TempDir m_dir;
  HWND m_parent = nullptr;
  CefRefPtr<RecordingClient> m_client;
  bool m_expectFaults = false;
};
