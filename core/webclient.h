#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/browserurl.h"
#include "include/base/cef_lock.h"
#include "include/cef_client.h"

class Page;
class TabCefBody;
struct BrowserEvent;

// The browser's own context-menu commands, above the engine's first client id.
enum {
  MENU_ID_OPEN_LINK_IN_NEW_TAB = 26501,
  MENU_ID_OPEN_LINK_IN_NEW_WINDOW = 26502,
  MENU_ID_OPEN_LINK_IN_INCOGNITO_WINDOW = 26503,
  MENU_ID_SAVE_LINK_AS = 26504,
  MENU_ID_ADD_TO_FAVORITES = 26505,
  MENU_ID_COPY_LINK_ADDRESS = 26506,
  MENU_ID_SAVE_IMAGE_AS = 26507,
  MENU_ID_COPY_IMAGE_ADDRESS = 26508,
  MENU_ID_COPY_IMAGE = 26509,
  MENU_ID_IMAGE_PROPERTIES = 26510,
};

// The one engine client shared by every Chromium browser of the browser.
// Each browser is wrapped by a TabCefBody, shown in one tab and described by
// one Page.
//
// Threads. Every handler runs on the engine's UI thread; pages, tabs and
// controls belong to the main thread. The handlers therefore never touch
// them: each effect is posted to the main window as a BrowserEvent naming
// the browser by id (see core/browserevent.h), and HandleBrowserEvent applies
// it there to the page collection (Pages) and, for what only the user
// interface can do (adopting or forgetting an engine window, refreshing the
// toolbar), to the pages' tab strip (ITabStrip). On the engine's thread the
// handlers read only what any thread may read: the engine choice per address
// (CBrowserUrl), the VPN connection (AccountSession) and the body bar's
// window. Bodies are created on the engine's thread but, once handed over,
// used and deleted only on the main thread. The map of live browsers is
// shared by both threads and guarded by m_lock, which is held only around
// the map itself.
//
// Closing. A browser closes either because its page closed (TabCefBody::Close
// asks the engine) or by itself (a page script closed its window); in the
// second case its page is closed on the main thread. The engine may only be
// shut down once every browser has closed: ShutdownWhenClosed waits for that.
class WebClient : public CefClient,
                  public CefLifeSpanHandler,
                  public CefRequestHandler,
                  public CefLoadHandler,
                  public CefDownloadHandler,
                  public CefDisplayHandler,
                  public CefContextMenuHandler {
 public:
  // The process-wide client, created on first use and kept (with a
  // reference of its own) for the life of the process.
  static WebClient* GetInstance();
  // The browser with the lowest id, or null when no Chromium browser is
  // open. Any thread.
  static CefRefPtr<CefBrowser> GetFirstBrowser();

  // Runs one event posted by the handlers (WM_CEF_BROWSER_EVENT: the main
  // window's wParam and lParam). Main thread; deletes the event.
  static void HandleBrowserEvent(WPARAM wParam, LPARAM lParam);

  // Asks the engine for a new browser showing |url|, as a child window of
  // |parent| (the body bar), which also becomes the parent of every popup.
  // The browser arrives later through OnAfterCreated. |known|, when it is
  // the resolution of |url|, goes with the browser's first navigation: its
  // check and the address it records take it. Main thread.
  void CreateBrowser(HWND parent, const std::wstring& url,
                     const std::optional<ResolvedUrl>& known = std::nullopt);
  // The navigation of browser |browserId| whose request has the identifier
  // |requestId| (the request the body loads) is to |target|'s address,
  // already resolved: its check and the address it records take the
  // resolution, whatever text the engine makes of the address. Nothing
  // (std::nullopt) withdraws it. Any thread.
  void ExpectNavigation(int browserId, uint64 requestId, const std::optional<ResolvedUrl>& target);

  // Shuts the engine down (CefShutdown) once every browser has closed, then
  // calls |then|. Browsers that still arrive meanwhile are closed at once.
  // Main thread, the thread that initialised the engine.
  void ShutdownWhenClosed(std::function<void()> then);
  // The same, waiting for it: runs the engine's events for the main window
  // (and nothing else) until the engine has shut down. False when that has
  // not happened within |timeoutMs|; the engine is then left running.
  bool ShutdownAndWait(DWORD timeoutMs);

  // CefClient
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  // CefLifeSpanHandler
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                     const CefString& target_frame_name,
                     CefLifeSpanHandler::WindowOpenDisposition target_disposition, bool user_gesture,
                     const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefRequestHandler
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool is_redirect) override;
  bool GetAuthCredentials(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, bool isProxy,
                          const CefString& host, int port, const CefString& realm, const CefString& scheme,
                          CefRefPtr<CefAuthCallback> callback) override;

  // CefLoadHandler (webclient_display.cpp)
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                            bool canGoForward) override;
  // A main-frame navigation that ends here has not committed: stopped,
  // cancelled or turned into a download, it leaves the page as it was; any
  // other failure shows the engine's error page under the failed address.
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override;

  // CefDownloadHandler: both calls go to the download manager, which asks
  // the user on the main thread and follows the progress.
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                        const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

  // CefDisplayHandler (webclient_display.cpp)
  // The main frame's address commits: the page records it, and its address,
  // icon and favicon follow.
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  void OnFaviconURLChange(CefRefPtr<CefBrowser> browser, const std::vector<CefString>& icon_urls) override;

  // CefContextMenuHandler (webclient_menu.cpp)
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id,
                            EventFlags event_flags) override;

 private:
  // One live browser: its body and a reference of the map's own, so that
  // GetFirstBrowser never reads a body the main thread may be closing.
  struct Entry {
    TabCefBody* body;
    CefRefPtr<CefBrowser> browser;
  };
  // A resolution waiting for its navigation: the one whose request has
  // |requestId|, or (0) the browser's first navigation.
  struct Expected {
    uint64 requestId;
    ResolvedUrl target;
  };

  // A main-frame navigation on its way to its commit: the address the
  // engine requests and its resolution.
  struct Navigating {
    std::wstring url;
    ResolvedUrl resolved;
  };

  WebClient();
  ~WebClient();

  // Posts an event for |browser| to the main window; false (the event
  // deleted) when there is no main window to take it.
  bool PostEvent(BrowserEvent* event);
  // The main-frame navigation of |browserId| ends without committing
  // (engine thread).
  void EndNavigation(int browserId);
  // The main-frame navigation of |browserId| on its way to its commit is
  // over (engine thread): its resolution when it requested |url|. |*found|
  // (when given) tells whether there was one.
  std::optional<ResolvedUrl> TakeNavigation(int browserId, const std::wstring& url, bool* found);
  // Whether the browser is one of the live ones (engine thread).
  bool IsKnown(int browserId);
  // The resolution that goes with the main-frame navigation of |browserId|
  // whose request has the identifier |requestId|, taken away (engine
  // thread). A browser's first navigation takes the resolution its creation
  // carried.
  std::optional<ResolvedUrl> TakeExpected(int browserId, uint64 requestId);
  // The body of a live browser (main thread: only it deletes bodies).
  TabCefBody* FindBody(int browserId);
  // Takes the body of a closed browser out of the waiting list (main thread).
  TabCefBody* TakeClosedBody(int browserId);
  void OnEvent(BrowserEvent* event);
  // The page of a live browser, or null (main thread).
  Page* FindPage(int browserId);

  // Engine thread: install the key hook once on |thread|; remove them all.
  void InstallKeyboardHook(DWORD thread);
  void RemoveKeyboardHooks();
  // Engine thread: report an idle engine to a pending shutdown.
  void CheckEngineIdle();
  // Main thread: shut down now.
  void RunShutdown();

  // The body bar's window, the parent of popups: read on the engine's thread.
  std::atomic<HWND> m_bodyBarWindow{nullptr};
  base::Lock m_lock;
  std::map<int, Entry> m_browsers;      // guarded by m_lock
  std::map<int, TabCefBody*> m_closed;  // guarded by m_lock: bodies waiting for the main thread
  std::map<DWORD, HHOOK> m_hooks;       // guarded by m_lock: one key hook per engine thread
  // Guarded by m_lock: the resolutions expected per browser (see
  // ExpectNavigation), and those of the browsers asked for by CreateBrowser
  // and not yet created, in the order asked, each under a serial number.
  std::map<int, Expected> m_expected;
  std::deque<std::pair<unsigned, std::optional<ResolvedUrl>>> m_expectedNew;
  unsigned m_nextCreation = 0;  // main thread
  bool m_enabled = true;
  std::wstring m_pendingUrl;
  INT_PTR m_pendingPage = 0;

  int m_openBrowsers = 0;  // engine thread: created and not yet closed
  // Engine thread: the browsers whose current page load has had a sub-frame
  // open an IE tab.
  std::set<int> m_ieTabFromSubFrame;
  // Engine thread: the main-frame navigation of each browser that has passed
  // its check and not yet committed or ended, with its resolution; and the
  // address of the error page each browser is about to commit.
  std::map<int, Navigating> m_navigating;
  std::map<int, std::wstring> m_errorPages;
  std::atomic<bool> m_shutdownPending{false};
  std::function<void()> m_afterShutdown;  // main thread

  IMPLEMENT_REFCOUNTING(WebClient);
};

// WebClient::CreateBrowser on the process-wide client.
void CreateCefBrowser(HWND parent, const std::wstring& url,
                      const std::optional<ResolvedUrl>& known = std::nullopt);
