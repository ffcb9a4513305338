/*
 * Test support for driving the download manager through a real engine browser. ManagerClient
 * receives the engine's browser and download callbacks, keeps the browser and the per-download
 * callbacks under one mutex, and passes each offer and report on to the process-wide
 * DownloadManager. DownloadManagerTest::SetUp opens a fresh database and starts a local server
 * whose routes check m_routes before the fixed paths. It then starts the engine and waits for the
 * browser to exist. The helpers start downloads or loads through that browser and poll the
 * manager's items, pumping messages until a condition holds.
 */
#include "tests/core/download_fixture.h"

#include "base/config.h"
#include "data/database.h"
#include "include/cef_app.h"
#include "include/cef_task.h"
#include "platform/cef/engine/engine_testing.h"

// ---- ManagerClient ----------------------------------------------------------

void ManagerClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  // With the multi-threaded message loop these callbacks come on the engine's UI thread while
  // Browser() and Closed() are polled from the test thread, hence the lock.
  std::lock_guard<std::mutex> hold(m_lock);
  m_browser = browser;
}

void ManagerClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Dropping the reference lets the browser be released; m_closed is what TearDown's wait polls
  // for.
  m_browser = nullptr;
  m_closed = true;
}

CefRefPtr<CefBrowser> ManagerClient::Browser() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_browser;
}

bool ManagerClient::Closed() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_closed;
}

// Erasing the entry drops the client's own reference, so only the caller's remains; an id never
// reported gives null.
CefRefPtr<CefDownloadItemCallback> ManagerClient::TakeLastCallback(uint32 id) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto found = m_callbacks.find(id);
  if (found == m_callbacks.end()) return nullptr;
  CefRefPtr<CefDownloadItemCallback> callback = found->second;
  m_callbacks.erase(found);
  return callback;
}

void ManagerClient::ForgetCallbacks() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_callbacks.clear();
}

void ManagerClient::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                                     const CefString& suggestedName,
                                     CefRefPtr<CefBeforeDownloadCallback> callback) {
  // Counted before the branch, so offers that go on into continueTo are counted too.
  ++offers;
  if (!continueTo.empty()) {
    // Goes on without a dialog, so the manager never sees this offer and only hears the later
    // reports.
    callback->Continue(continueTo, false);
    return;
  }
  DownloadManager::GetInstance()->OnBeforeDownload(item, suggestedName, callback);
}

void ManagerClient::OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                                      CefRefPtr<CefDownloadItemCallback> callback) {
  ++reports;
  // Holds the canceled flag of the most recent report only, from any download.
  lastCanceled = item->IsCanceled();
  if (keepCallbacks) {
    std::lock_guard<std::mutex> hold(m_lock);
    // A later report of the same id overwrites the earlier callback, so the map keeps the last
    // one.
    m_callbacks[item->GetId()] = callback;
  }
  DownloadManager::GetInstance()->OnDownloadUpdated(item, callback);
}

// ---- DownloadManagerTest ----------------------------------------------------

const size_t DownloadManagerTest::kSize;
const size_t DownloadManagerTest::kHalf;

std::string DownloadManagerTest::Body() {
  return DownloadBody(kSize);
}

bool DownloadManagerTest::HoldsBody(const std::wstring& path) {
  return ReadFileBytes(path) == Body();
}

int64_t DownloadManagerTest::FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  // Joins the two 32-bit halves: a high part of 1 and a low part of 0 give 4294967296.
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void DownloadManagerTest::SetUp() {
  // Resetting here means TearDown's fault count covers only this test.
  EngineResetFaults();
  Config::Instance()->Set(L"appdata/db", m_dir.File(L"zr.dat"));
  Config::Instance()->Set(L"appdata/cache", m_dir.Path() + L"Cache\\");
  if (Config::Instance()->Get(L"app/lang").empty()) Config::Instance()->Set(L"app/lang", L".\\lang\\");
  ASSERT_EQ(0, Database::Instance()->Open());
  ASSERT_EQ(0, Database::Instance()->Migrate());

  // The route is copied under the lock and called outside it, so a slow handler never blocks
  // Route.
  m_server.reset(new MiniHttpServer([this](const MiniHttpRequest& r) {
    std::string path = r.Path();
    MiniHttpServer::Handler route;
    {
      std::lock_guard<std::mutex> hold(m_routesLock);
      auto found = m_routes.find(path);
      if (found != m_routes.end()) route = found->second;
    }
    if (route) return route(r);
    if (path == "/page") return MiniHttpResponse::Html("<html><body>page</body></html>");
    if (path == "/held.bin") return DownloadAnswer(Body(), true, &m_gate, kHalf);
    if (path == "/unsized.bin") return DownloadAnswer(Body(), false, &m_gate, kHalf);
    if (path == "/file.bin") return DownloadAnswer(Body(), true);
    if (path.compare(0, 7, "/gated/") == 0) {
      // "/gated/3" gives k = 3; an index past m_gates falls through to the 404 below.
      size_t k = static_cast<size_t>(atoi(path.c_str() + 7));
      if (k < m_gates.size()) return DownloadAnswer(Body(), true, &m_gates[k], kHalf);
    }
    if (path.compare(0, 7, "/named/") == 0) {
      size_t k = static_cast<size_t>(atoi(path.c_str() + 7));
      MiniHttpResponse answer = DownloadAnswer(Body(), true);
      // An index without a disposition still serves the bytes, only without the attachment header.
      if (k < m_dispositions.size()) answer.headers.emplace_back("Content-Disposition", m_dispositions[k]);
      return answer;
    }
    if (path == "/dropped.bin") {
      MiniHttpResponse dropped;
      dropped.drop = true;
      return dropped;
    }
    return MiniHttpResponse::Status(404);
  }));
  ASSERT_TRUE(m_server->Start());

  CefSettings settings;
  settings.multi_threaded_message_loop = true;
  settings.no_sandbox = true;
  settings.command_line_args_disabled = true;
  CefString(&settings.log_file) = m_dir.File(L"engine.log");
  CefString(&settings.cache_path) = m_dir.File(L"EngineCache\\");
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, nullptr, nullptr));
  m_main.reset(new EventWindow());
  m_parent = CreateWindowExW(0, L"STATIC", L"downloads", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 400,
                             300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  m_client = new ManagerClient();
  CefWindowInfo info;
  info.SetAsChild(m_parent, RECT{0, 0, 380, 260});
  ASSERT_TRUE(
      CefBrowserHost::CreateBrowser(info, m_client.get(), Url("/page"), CefBrowserSettings(), nullptr));
  // The browser exists only once OnAfterCreated has run on the engine's thread.
  ASSERT_TRUE(PumpUntil([this]() { return m_client->Browser() != nullptr; }));
}

void DownloadManagerTest::TearDown() {
  // Gates open first so no held response is left blocked while the browser closes and the server
  // stops.
  m_gate.Open();
  for (Gate& gate : m_gates) gate.Open();
  if (m_client) {
    // Kept callbacks are dropped before the close so they hold nothing of the browser's downloads.
    m_client->ForgetCallbacks();
    if (CefRefPtr<CefBrowser> browser = m_client->Browser()) browser->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(PumpUntil([this]() { return m_client->Closed(); }));
  }
  m_main.reset();
  CefShutdown();
  // Checked after CefShutdown so faults raised during shutdown are counted.
  EXPECT_EQ(EngineFaultCount(), 0) << EngineLastFault();
  if (m_parent) DestroyWindow(m_parent);
  m_client = nullptr;
  m_server->Stop();
  // The delegate is m_questions, which dies with the fixture.
  DownloadManager::GetInstance()->SetDelegate(nullptr);
  // Leaves the process-wide database on an in-memory store rather than the temporary directory's
  // file.
  Database::Instance()->Open(L":memory:");
}

DownloadManager* DownloadManagerTest::Manager() {
  DownloadManager* manager = DownloadManager::GetInstance();
  // Every helper calls this so the delegate is set before the manager can ask anything.
  manager->SetDelegate(&m_questions);
  return manager;
}

void DownloadManagerTest::StartDownload(const std::string& path) {
  Manager();
  m_client->Browser()->GetHost()->StartDownload(Url(path));
}

void DownloadManagerTest::Navigate(const std::string& path) {
  Manager();
  m_client->Browser()->GetMainFrame()->LoadURL(Url(path));
}

bool DownloadManagerTest::LoadPage(const std::string& path) {
  Navigate(path);
  return PumpUntil([&]() {
    CefRefPtr<CefBrowser> browser = m_client->Browser();
    return browser->GetMainFrame()->GetURL().ToWString() == Url(path) && !browser->IsLoading();
  });
}

void DownloadManagerTest::Answer(const std::string& path, const MiniHttpResponse& answer) {
  Route(path, [answer](const MiniHttpRequest&) { return answer; });
}

void DownloadManagerTest::Route(const std::string& path, const MiniHttpServer::Handler& route) {
  std::lock_guard<std::mutex> hold(m_routesLock);
  m_routes[path] = route;
}

bool DownloadManagerTest::StartHalfway(const std::string& path, const std::wstring& chosen,
                                       DownloadItem* item) {
  // The path is queued first as the save dialog's answer; the held server stops at kHalf, 60000 of
  // 150000 bytes.
  m_questions.targets.push_back(chosen);
  StartDownload(path);
  return WaitItem(Url(path), [](const DownloadItem& i) { return i.received == kHalf; }) &&
         ItemOf(Url(path), item);
}

bool DownloadManagerTest::ItemOf(const std::wstring& url, DownloadItem* out) {
  bool found = false;
  // No break: with several items of one address the last one wins.
  for (const DownloadItem& item : Manager()->Items()) {
    if (item.url == url) {
      *out = item;
      found = true;
    }
  }
  return found;
}

bool DownloadManagerTest::WaitItem(const std::wstring& url,
                                   const std::function<bool(const DownloadItem&)>& done) {
  return PumpUntil([&]() {
    DownloadItem item;
    return ItemOf(url, &item) && done(item);
  });
}

void DownloadManagerTest::Settle() {
  class Task : public CefTask {
   public:
    explicit Task(HANDLE done) : m_done(done) {}
    void Execute() override { SetEvent(m_done); }

   private:
    HANDLE m_done;
    IMPLEMENT_REFCOUNTING(Task);
  };
  // A task posted to the UI thread runs after the work queued before it; the second round also
  // covers work that the first round's work posted.
  for (int round = 0; round < 2; ++round) {
    // Manual-reset and unsignalled, polled with a zero timeout while messages are pumped.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CefPostTask(TID_UI, new Task(done)));
    EXPECT_TRUE(PumpUntil([&]() { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; }));
    CloseHandle(done);
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The stored row of |url|; false when there is none.
bool StoredRow(const std::wstring& url, DownloadItem* out) {
  std::vector<DownloadItem*> rows;
  Database::Instance()->LoadDownloads(&rows);
  bool found = false;
  for (DownloadItem* row : rows) {
    // Unlike ItemOf, the first matching row is kept; every row, matched or not, is deleted because
    // LoadDownloads hands over ownership.
    if (row->url == url && !found) {
      *out = *row;
      found = true;
    }
    delete row;
  }
  return found;
}
