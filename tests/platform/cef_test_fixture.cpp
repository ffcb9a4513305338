/*
 * Runs the engine under gtest with its own UI thread: SetUp initializes it with settings in the
 * test's temporary folder and opens a visible parent window, and TearDown closes every browser,
 * shuts the engine down and checks the engine's fault count. RecordingClient receives the engine's
 * handler callbacks on engine threads and appends a short text per event under the browser's
 * identifier. It also keeps a map of live browsers. One mutex guards these so the test thread can
 * read them while callbacks arrive. The fixture helpers block through WaitUntil, which keeps
 * pumping the test thread's messages while it polls.
 */
#include "tests/platform/cef_test_fixture.h"

#include <algorithm>

#include "include/cef_browser.h"
#include "include/cef_task.h"
#include "platform/cef/engine/engine_testing.h"

// Converts in two passes: the first call, with no buffer, returns the UTF-8 byte count n, and the
// second writes exactly n bytes into a string already sized for them. For example, L"é" gives n =
// 2. Empty input returns at once and skips both calls.
std::string Narrow(const std::wstring& s) {
  if (s.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// The condition is checked before the clock, so a condition that already holds returns true even
// with a zero timeout. The unsigned subtraction of tick counts stays correct when GetTickCount
// wraps.
bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start > timeout_ms) return false;
    // Sleeps up to 10 ms or until input arrives, then drains and dispatches every queued message,
    // so windows owned by the test thread, such as the parent window, keep processing messages
    // while a test waits.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

RecordingClient::RecordingClient() {}

// Runs on engine threads, so every write happens under m_lock. An event with no browser is filed
// under identifier 0.
void RecordingClient::Add(CefRefPtr<CefBrowser> browser, const std::string& event) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_events[browser ? browser->GetIdentifier() : 0].push_back(event);
}

// Returns a copy, so the caller can read it while callbacks keep appending; operator[] inserts an
// empty list for an unknown id.
std::vector<std::string> RecordingClient::Events(int browser) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_events[browser];
}

// Lists only browsers between OnAfterCreated and OnBeforeClose, in ascending identifier order
// because m_browsers is a std::map.
std::vector<int> RecordingClient::BrowserIds() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<int> ids;
  for (auto& b : m_browsers) ids.push_back(b.first);
  return ids;
}

// Null for a browser that has closed or was never created.
CefRefPtr<CefBrowser> RecordingClient::Browser(int id) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_browsers.find(id);
  return it == m_browsers.end() ? nullptr : it->second;
}

// Null before the first OnAfterCreated, when the id is still 0, and once that browser has closed.
CefRefPtr<CefBrowser> RecordingClient::LastCreated() {
  return Browser(m_lastCreated);
}

bool RecordingClient::Has(int browser, const std::string& event) {
  return Count(browser, event) > 0;
}

// Counts exact matches only, so "loading:0" does not match "loading:1"; an unknown browser gets an
// empty list and a count of 0.
int RecordingClient::Count(int browser, const std::string& event) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto& e = m_events[browser];
  return static_cast<int>(std::count(e.begin(), e.end(), event));
}

std::vector<std::string> RecordingClient::BrowseReferrers(const std::string& url) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_browseReferrers[url];
}

// Records "popup:<url>:<disposition number>:gesture" or ":script". The record is written before
// cancelPopup runs, so canceled popups still show up. Returning true cancels the popup. With
// popupParent set, the popup opens as a 400x300 child of that window.
bool RecordingClient::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                    const CefString& target_url, const CefString&,
                                    CefLifeSpanHandler::WindowOpenDisposition target_disposition,
                                    bool user_gesture, const CefPopupFeatures&, CefWindowInfo& windowInfo,
                                    CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) {
  Add(browser, "popup:" + Narrow(target_url) + ":" + std::to_string(target_disposition) + ":" +
                   (user_gesture ? "gesture" : "script"));
  if (cancelPopup && cancelPopup(target_url, target_disposition)) return true;
  if (popupParent) windowInfo.SetAsChild(popupParent, RECT{0, 0, 400, 300});
  return false;
}

// The browser is registered before the event is recorded, and Open waits on that registration. The
// lock is released before Add because Add takes m_lock itself, and std::mutex is not recursive.
void RecordingClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_browsers[browser->GetIdentifier()] = browser;
    m_lastCreated = browser->GetIdentifier();
  }
  // Adds ":off-ui-thread" when this callback did not arrive on the engine's UI thread, giving
  // tests a way to check threading.
  Add(browser, std::string("created") + (browser->IsPopup() ? ":popup" : "") +
                   (CefCurrentlyOn(TID_UI) ? "" : ":off-ui-thread"));
}

// Returning false lets the engine go on closing the browser itself.
bool RecordingClient::DoClose(CefRefPtr<CefBrowser> browser) {
  Add(browser, "do_close");
  return false;
}

// Records whether the host window still exists at this point. It then drops the browser from
// m_browsers, and that removal is what CloseAll waits for.
void RecordingClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  Add(browser,
      std::string("before_close") + (IsWindow(browser->GetHost()->GetWindowHandle()) ? ":window-alive" : ""));
  std::lock_guard<std::mutex> guard(m_lock);
  m_browsers.erase(browser->GetIdentifier());
}

// WaitLoaded counts the "loading:0" texts written here.
void RecordingClient::OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool, bool) {
  Add(browser, isLoading ? "loading:1" : "loading:0");
}

void RecordingClient::OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, TransitionType) {
  Add(browser, std::string("start") + (frame->IsMain() ? "" : ":sub"));
}

// A subframe finishing with status 200 is recorded as "end:sub:200"; the main frame gives
// "end:200".
void RecordingClient::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                int httpStatusCode) {
  Add(browser, std::string("end") + (frame->IsMain() ? "" : ":sub") + ":" + std::to_string(httpStatusCode));
}

void RecordingClient::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  ErrorCode errorCode, const CefString&, const CefString& failedUrl) {
  Add(browser, std::string("error") + (frame->IsMain() ? "" : ":sub") + ":" + std::to_string(errorCode) +
                   ":" + Narrow(failedUrl));
}

void RecordingClient::OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                      const CefString& url) {
  Add(browser, "address:" + Narrow(url));
}

void RecordingClient::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  Add(browser, "title:" + Narrow(title));
}

// Joins the URLs with commas, so two icons give "icons:a,b" and none gives "icons:".
void RecordingClient::OnFaviconURLChange(CefRefPtr<CefBrowser> browser,
                                         const std::vector<CefString>& icon_urls) {
  std::string list;
  for (auto& u : icon_urls) list += (list.empty() ? "" : ",") + Narrow(u);
  Add(browser, "icons:" + list);
}

// Records "browse" or "redirect", with ":sub" for a subframe and ":writable" when the request is
// not read-only. The referrer is narrowed before the lock is taken, and an empty referrer is
// stored as "-". The navigation is canceled only when cancelBrowse is set and returns true.
bool RecordingClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefRequest> request, bool is_redirect) {
  std::wstring url = request->GetURL();
  Add(browser, std::string(is_redirect ? "redirect" : "browse") + (frame->IsMain() ? "" : ":sub") + ":" +
                   Narrow(url) + (request->IsReadOnly() ? "" : ":writable"));
  {
    std::string referrer = Narrow(request->GetReferrerURL());
    std::lock_guard<std::mutex> guard(m_lock);
    m_browseReferrers[Narrow(url)].push_back(referrer.empty() ? "-" : referrer);
  }
  return cancelBrowse && cancelBrowse(url, frame->IsMain(), is_redirect);
}

// With answerAuth off this returns false and leaves the challenge unanswered; otherwise it answers
// at once with authUser and authPassword.
bool RecordingClient::GetAuthCredentials(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, bool isProxy,
                                         const CefString& host, int port, const CefString& realm,
                                         const CefString& scheme, CefRefPtr<CefAuthCallback> callback) {
  Add(browser, std::string("auth:") + (isProxy ? "proxy" : "server") + ":" + Narrow(host) + ":" +
                   std::to_string(port) + ":" + Narrow(realm) + ":" + Narrow(scheme));
  if (!answerAuth) return false;
  callback->Continue(authUser, authPassword);
  return true;
}

// Keeps the latest params and model so the test can inspect them; m_lock guards them because this
// runs on an engine thread.
void RecordingClient::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                          CefRefPtr<CefContextMenuParams> params,
                                          CefRefPtr<CefMenuModel> model) {
  Add(browser, "menu:" + std::to_string(params->GetTypeFlags()));
  std::lock_guard<std::mutex> guard(m_lock);
  lastMenuParams = params;
  lastMenuModel = model;
}

// When runMenuOurselves is set, this keeps the callback for the test and returns true so the
// engine shows no menu of its own.
bool RecordingClient::RunContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                     CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel>,
                                     CefRefPtr<CefRunContextMenuCallback> callback) {
  if (!runMenuOurselves) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  lastMenuCallback = callback;
  return true;
}

// The command counts as handled only when handleCommand is set and returns true.
bool RecordingClient::OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                           CefRefPtr<CefContextMenuParams>, int command_id, EventFlags) {
  Add(browser, "command:" + std::to_string(command_id));
  return handleCommand && handleCommand(command_id);
}

// findCount and findOrdinal hold only the latest report and stay at -1 until the first result.
void RecordingClient::OnFindResult(CefRefPtr<CefBrowser> browser, int, int count, const CefRect&,
                                   int activeMatchOrdinal, bool) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    findCount = count;
    findOrdinal = activeMatchOrdinal;
  }
  Add(browser, "find:" + std::to_string(count) + ":" + std::to_string(activeMatchOrdinal));
}

void RecordingClient::OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                       const CefString& suggested_name,
                                       CefRefPtr<CefBeforeDownloadCallback> callback) {
  Add(browser, "download:" + Narrow(suggested_name));
  // Continues only when downloadPath is set, saving there with no dialog.
  if (!downloadPath.empty()) callback->Continue(downloadPath, false);
}

// The checks run in order: complete, then canceled, then interrupted. Updates for a download still
// in progress are not recorded.
void RecordingClient::OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                        CefRefPtr<CefDownloadItemCallback>) {
  if (item->IsComplete())
    Add(browser, "download_complete:" + std::to_string(item->GetReceivedBytes()));
  else if (item->IsCanceled())
    Add(browser, "download_canceled");
  else if (item->IsInterrupted())
    Add(browser, "download_interrupted:" + std::to_string(item->GetReceivedBytes()));
}

// Faults are reset first so TearDown counts only this test's faults. With
// multi_threaded_message_loop the engine runs its own UI thread, so the test thread only pumps its
// own windows.
void EngineTest::SetUp() {
  EngineResetFaults();
  CefSettings settings;
  settings.multi_threaded_message_loop = true;
  settings.no_sandbox = true;
  settings.command_line_args_disabled = true;
  CefString(&settings.log_file) = m_dir.File(L"engine.log");
  CefString(&settings.cache_path) = m_dir.File(L"Cache\\");
  // Runs after the defaults so a subclass can override any of them.
  ConfigureSettings(settings);
  // ASSERT_TRUE returns from SetUp on failure, leaving m_parent null and m_client unset, and
  // TearDown checks both.
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, App(), nullptr));
  // The predefined "STATIC" class needs no class registration; WS_CLIPCHILDREN keeps the parent
  // from painting over the browser windows.
  m_parent = CreateWindowExW(0, L"STATIC", L"engine test", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                             0, 0, 820, 620, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(m_parent, nullptr);
  m_client = new RecordingClient();
}

// Browsers must close before CefShutdown. The parent is destroyed only after the engine has
// stopped, and faults are counted last so that faults during close are included.
void EngineTest::TearDown() {
  CloseAll();
  CefShutdown();
  if (m_parent) DestroyWindow(m_parent);
  if (!m_expectFaults) {
    EXPECT_EQ(EngineFaultCount(), 0) << EngineLastFault();
  }
  m_client = nullptr;
}

// Creation is asynchronous, so the browser count and last id are taken beforehand. For example,
// with before = 1 and last = 3, the wait ends when LastCreated has an id other than 3 and two
// browsers are live. On timeout the expectation fails and the older browser or null is returned.
CefRefPtr<CefBrowser> EngineTest::Open(const std::wstring& url, const CefBrowserSettings& settings) {
  size_t before = m_client->BrowserIds().size();
  int last = m_client->LastCreated() ? m_client->LastCreated()->GetIdentifier() : 0;
  CefWindowInfo info;
  info.SetAsChild(m_parent, RECT{0, 0, 800, 580});
  EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, m_client.get(), url, settings, nullptr));
  bool created = WaitUntil([&]() {
    CefRefPtr<CefBrowser> b = m_client->LastCreated();
    return b && b->GetIdentifier() != last && m_client->BrowserIds().size() > before;
  });
  EXPECT_TRUE(created);
  return m_client->LastCreated();
}

// loading:0 events accumulate over the browser's life, so waiting for a second load needs count =
// 2.
bool EngineTest::WaitLoaded(CefRefPtr<CefBrowser> browser, int count) {
  return WaitUntil([&]() { return m_client->Count(browser->GetIdentifier(), "loading:0") >= count; });
}

bool EngineTest::WaitEvent(CefRefPtr<CefBrowser> browser, const std::string& event) {
  return WaitUntil([&]() { return m_client->Has(browser->GetIdentifier(), event); });
}

// Returns at once when SetUp ended before creating the client. CloseBrowser(true) forces each
// close, and the wait lasts until every OnBeforeClose has emptied m_browsers.
void EngineTest::CloseAll() {
  if (!m_client) return;
  std::vector<int> ids = m_client->BrowserIds();
  for (int id : ids) {
    CefRefPtr<CefBrowser> b = m_client->Browser(id);
    if (b) b->GetHost()->CloseBrowser(true);
  }
  EXPECT_TRUE(WaitUntil([&]() { return m_client->BrowserIds().empty(); }));
}

// Task runs fn on the UI thread and then signals the manual-reset event. The test thread polls
// that event with a zero timeout inside WaitUntil, so it keeps pumping messages while it waits.
void EngineTest::OnUiThread(std::function<void()> fn) {
  class Task : public CefTask {
   public:
    Task(std::function<void()> f, HANDLE e) : m_f(f), m_e(e) {}
    void Execute() override {
      m_f();
      SetEvent(m_e);
    }

   private:
    std::function<void()> m_f;
    HANDLE m_e;
    IMPLEMENT_REFCOUNTING(Task);
  };
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(CefPostTask(TID_UI, new Task(fn, done)));
  EXPECT_TRUE(WaitUntil([&]() { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; }));
  CloseHandle(done);
}

// GetText answers asynchronously on another thread, so the visitor's fields are guarded by its own
// lock. If no visit arrives in time, the text is empty.
std::wstring EngineTest::Text(CefRefPtr<CefBrowser> browser) {
  class Visitor : public CefStringVisitor {
   public:
    void Visit(const CefString& s) override {
      std::lock_guard<std::mutex> guard(lock);
      text = s.ToWString();
      done = true;
    }
    std::mutex lock;
    std::wstring text;
    bool done = false;
    IMPLEMENT_REFCOUNTING(Visitor);
  };
  CefRefPtr<Visitor> v = new Visitor();
  browser->GetMainFrame()->GetText(v.get());
  WaitUntil([&]() {
    std::lock_guard<std::mutex> guard(v->lock);
    return v->done;
  });
  std::lock_guard<std::mutex> guard(v->lock);
  return v->text;
}

// Returns false when EngineTextPoint finds no place showing the text. Otherwise it posts a
// button-down and a button-up at that client point, which is packed with x in the low word. The
// button flag appears only on the down message, and keys adds modifiers such as MK_CONTROL to
// both. Posting does not wait for the window to handle the messages.
bool EngineTest::Click(CefRefPtr<CefBrowser> browser, const std::wstring& text, bool right, WPARAM keys) {
  POINT p;
  if (!EngineTextPoint(browser, text, &p)) return false;
  HWND hwnd = browser->GetHost()->GetWindowHandle();
  LPARAM lp = MAKELPARAM(p.x, p.y);
  if (right) {
    PostMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON | keys, lp);
    PostMessageW(hwnd, WM_RBUTTONUP, keys, lp);
  } else {
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, lp);
    PostMessageW(hwnd, WM_LBUTTONUP, keys, lp);
  }
  return true;
}
