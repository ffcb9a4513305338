// The engine's downloads as a client sees them: the suggested name, progress
// reports, pause, resume and cancel through the item's callback, and a
// download of unknown size.

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_browser.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/download_answers.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

// One OnDownloadUpdated as the client saw it.
struct Report {
  int64 received;
  int64 total;
  bool complete;
  bool canceled;
  bool interrupted;
};

// Keeps every download report and the last callback, and continues each
// offered download into |downloadPath|.
class DownloadClient : public RecordingClient {
 public:
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                        const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_suggested.push_back(suggested_name.ToWString());
    m_dispositions.push_back(item->GetContentDisposition().ToWString());
    if (!downloadPath.empty()) callback->Continue(downloadPath, false);
  }
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback> callback) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_reports.push_back(Report{item->GetReceivedBytes(), item->GetTotalBytes(), item->IsComplete(),
                               item->IsCanceled(), item->IsInterrupted()});
    m_callback = callback;
  }

  std::vector<Report> Reports() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_reports;
  }
  std::vector<std::wstring> Suggested() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_suggested;
  }
  std::vector<std::wstring> Dispositions() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_dispositions;
  }
  CefRefPtr<CefDownloadItemCallback> Callback() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_callback;
  }
  bool Ended() {
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_reports.empty() &&
           (m_reports.back().complete || m_reports.back().canceled || m_reports.back().interrupted);
  }

 private:
  std::mutex m_lock;
  std::vector<Report> m_reports;
  std::vector<std::wstring> m_suggested;
  std::vector<std::wstring> m_dispositions;
  CefRefPtr<CefDownloadItemCallback> m_callback;
};

const size_t kSize = 200000;
const size_t kHalf = 80000;

std::string Body() {
  return DownloadBody(kSize);
}

class DownloadEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_downloads = new DownloadClient();
    m_client = m_downloads;
    m_server.reset(new MiniHttpServer([this](const MiniHttpRequest& r) { return Serve(r); }));
    ASSERT_TRUE(m_server->Start());
    m_browser = Open(m_server->WUrl("/page"));
    ASSERT_TRUE(WaitLoaded(m_browser));
  }
  void TearDown() override {
    m_gate.Open();
    m_browser = nullptr;
    EngineTest::TearDown();
    m_downloads = nullptr;
    m_server->Stop();
  }

  MiniHttpResponse Serve(const MiniHttpRequest& r) {
    std::string path = r.Path();
    if (path == "/page") return MiniHttpResponse::Html("<html><body>page</body></html>");
    // Half the body, then nothing until the test opens the gate.
    if (path == "/held.bin") return DownloadAnswer(Body(), true, &m_gate, kHalf);
    if (path == "/unsized.bin") return DownloadAnswer(Body(), false, &m_gate, kHalf);
    if (path == "/held-page") {
      MiniHttpResponse page =
          MiniHttpResponse::Html("<html><body>" + std::string(kHalf, 'x') + "</body></html>");
      page.hold = [this]() { m_gate.Wait(); };
      page.holdAfter = 100;
      return page;
    }
    if (path == "/cut.bin") {
      // Announces the whole body, sends part of it and closes.
      MiniHttpResponse cut;
      cut.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                std::to_string(kSize) + "\r\nConnection: close\r\n\r\n" + Body().substr(0, kHalf);
      return cut;
    }
    if (path == "/chunks-cut.bin") {
      // Chunks of part of the body, then the connection closes before the
      // last (empty) chunk.
      std::string half = Body().substr(0, kHalf);
      char size[16];
      snprintf(size, sizeof(size), "%zx", half.size());
      MiniHttpResponse cut;
      cut.raw =
          "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n"
          "Connection: close\r\n\r\n" +
          std::string(size) + "\r\n" + half + "\r\n";
      return cut;
    }
    if (path == "/missing.bin") return MiniHttpResponse::Status(404, "no such file");
    MiniHttpResponse answer = DownloadAnswer(Body(), true);
    if (path.compare(0, 7, "/named/") == 0) {
      size_t index = static_cast<size_t>(atoi(path.c_str() + 7));
      if (index < m_dispositions.size())
        answer.headers.emplace_back("Content-Disposition", m_dispositions[index]);
    }
    return answer;
  }

  // Waits for a report with |received| bytes.
  bool WaitReceived(int64 received) {
    return WaitUntil([&]() {
      for (const Report& report : m_downloads->Reports())
        if (report.received == received) return true;
      return false;
    });
  }

  CefRefPtr<DownloadClient> m_downloads;
  std::unique_ptr<MiniHttpServer> m_server;
  CefRefPtr<CefBrowser> m_browser;
  Gate m_gate;
  std::vector<std::string> m_dispositions;  // of /named/<index>
};

TEST_F(DownloadEngineTest, ContentDispositionNamesTheSuggestedFile) {
  struct Case {
    const char* header;
    const wchar_t* name;
  };
  // clang-format off
  const Case cases[] = {
    {"attachment; filename=\"report 2024.pdf\"", L"report 2024.pdf"},
    {"attachment; filename=plain.txt", L"plain.txt"},
    {"attachment; filename=\"x.txt\"; filename*=UTF-8''%E4%B8%AD%E6%96%87.txt", L"\u4E2D\u6587.txt"},
    {"attachment; filename=\"..\\\\..\\\\evil.exe\"", L"evil.exe"},
    {"attachment; filename=\"a:b?.txt\"", L"a_b_.txt"},
    {"attachment", L"5"},
  };
  // clang-format on
  for (const Case& c : cases) m_dispositions.push_back(c.header);
  m_downloads->downloadPath.clear();  // offered only
  size_t offered = 0;
  for (const Case& c : cases) {
    // The page navigates to the address; the server's answer names the file.
    m_browser->GetMainFrame()->LoadURL(m_server->WUrl("/named/" + std::to_string(offered)));
    ASSERT_TRUE(WaitUntil([&]() { return m_downloads->Suggested().size() > offered; })) << c.header;
    EXPECT_EQ(m_downloads->Suggested()[offered], c.name) << c.header;
    EXPECT_EQ(Narrow(m_downloads->Dispositions()[offered]), c.header);
    ++offered;
  }
}

TEST_F(DownloadEngineTest, DownloadEndsCompleteOrInterruptedAsItsAnswerEnded) {
  struct Case {
    const char* path;
    bool navigate;  // the browser goes to the address; else StartDownload
    bool complete;
    size_t received;
  };
  // clang-format off
  const Case cases[] = {
    {"/file.bin",    false, true,  kSize},
    {"/file.bin",    true,  true,  kSize},
    {"/cut.bin",     false, false, kHalf},
    {"/cut.bin",     true,  false, kHalf},
    {"/chunks-cut.bin", false, false, kHalf},
    {"/chunks-cut.bin", true,  false, kHalf},
    {"/missing.bin", false, false, 0},
  };
  // clang-format on
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.navigate ? " navigated" : " started"));
    std::wstring file = m_dir.File(L"ending" + std::to_wstring(n) + L".bin");
    std::string path = std::string(c.path) + "?n=" + std::to_string(n++);
    m_downloads->downloadPath = file;
    size_t reports = m_downloads->Reports().size();
    int requests = m_server->CountPath(c.path);
    if (c.navigate)
      m_browser->GetMainFrame()->LoadURL(m_server->WUrl(path));
    else
      m_browser->GetHost()->StartDownload(m_server->WUrl(path));
    ASSERT_TRUE(WaitUntil([&]() { return m_downloads->Reports().size() > reports && m_downloads->Ended(); }));
    Report last = m_downloads->Reports().back();
    EXPECT_EQ(last.complete, c.complete);
    EXPECT_EQ(last.interrupted, !c.complete);
    EXPECT_FALSE(last.canceled);
    EXPECT_EQ(last.received, static_cast<int64>(c.received));
    if (c.complete)
      EXPECT_TRUE(ReadFileBytes(file) == Body());
    else
      EXPECT_TRUE(WaitUntil([&]() { return !FileExists(file); }));
    // The answer is fetched once, also when a navigation turns into a download.
    EXPECT_EQ(m_server->CountPath(c.path), requests + 1);
  }
}

TEST_F(DownloadEngineTest, PausedDownloadTakesNoBytesAndSendsNoReportsUntilResumed) {
  m_downloads->downloadPath = m_dir.File(L"held.bin");
  m_browser->GetHost()->StartDownload(m_server->WUrl("/held.bin"));
  ASSERT_TRUE(WaitReceived(kHalf));
  m_downloads->Callback()->Pause();
  // Reports already on their way arrive; then the server sends the rest.
  OnUiThread([]() {});
  size_t reports = m_downloads->Reports().size();
  m_gate.Open();
  for (int i = 0; i < 3; ++i) OnUiThread([]() {});
  EXPECT_EQ(m_downloads->Reports().size(), reports);
  EXPECT_EQ(m_downloads->Reports().back().received, static_cast<int64>(kHalf));
  EXPECT_FALSE(m_downloads->Ended());

  m_downloads->Callback()->Resume();
  ASSERT_TRUE(WaitUntil([&]() { return m_downloads->Ended(); }));
  Report last = m_downloads->Reports().back();
  EXPECT_TRUE(last.complete);
  EXPECT_EQ(last.received, static_cast<int64>(kSize));
  EXPECT_EQ(last.total, static_cast<int64>(kSize));
  EXPECT_TRUE(ReadFileBytes(m_dir.File(L"held.bin")) == Body());
}

TEST_F(DownloadEngineTest, CancelWhilePausedEndsTheDownloadAndRemovesItsFile) {
  m_downloads->downloadPath = m_dir.File(L"held.bin");
  m_browser->GetHost()->StartDownload(m_server->WUrl("/held.bin"));
  ASSERT_TRUE(WaitReceived(kHalf));
  m_downloads->Callback()->Pause();
  m_downloads->Callback()->Cancel();
  // The client hears of it at once; the transfer stops and its file goes,
  // and nothing more is reported once the server goes on.
  ASSERT_TRUE(WaitUntil([&]() { return m_downloads->Ended(); }));
  EXPECT_TRUE(m_downloads->Reports().back().canceled);
  EXPECT_FALSE(m_downloads->Reports().back().complete);
  size_t reports = m_downloads->Reports().size();
  m_gate.Open();
  EXPECT_TRUE(WaitUntil([&]() { return !FileExists(m_dir.File(L"held.bin")); }));
  OnUiThread([]() {});
  EXPECT_EQ(m_downloads->Reports().size(), reports);
}

TEST_F(DownloadEngineTest, TransfersWaitingForTheServerEndAtOnceWhenStopped) {
  // A download that waits for the server is cancelled: its transfer ends and
  // its file goes while the server still holds back the rest.
  m_downloads->downloadPath = m_dir.File(L"held.bin");
  m_browser->GetHost()->StartDownload(m_server->WUrl("/held.bin"));
  ASSERT_TRUE(WaitReceived(kHalf));
  m_downloads->Callback()->Cancel();
  EXPECT_TRUE(WaitUntil([&]() { return !FileExists(m_dir.File(L"held.bin")); }));

  // A page that waits for the server is stopped, and another download is
  // left waiting; the engine then shuts down without waiting for either.
  m_browser->GetMainFrame()->LoadURL(m_server->WUrl("/held-page"));
  ASSERT_TRUE(WaitUntil([&]() { return m_server->CountPath("/held-page") == 1; }));
  m_browser->StopLoad();
  m_downloads->downloadPath = m_dir.File(L"left.bin");
  m_browser->GetHost()->StartDownload(m_server->WUrl("/unsized.bin"));
  ASSERT_TRUE(WaitReceived(kHalf));
  m_browser = nullptr;
  CloseAll();
  CefShutdown();
  std::string log = ReadFileBytes(m_dir.File(L"engine.log"));
  EXPECT_EQ(log.find("still running at shutdown"), std::string::npos) << log;
  EXPECT_NE(log.find("Engine stopped"), std::string::npos);
  EXPECT_FALSE(FileExists(m_dir.File(L"left.bin")));
}

TEST_F(DownloadEngineTest, DownloadOfUnknownSizeReportsNoTotalUntilItCompletes) {
  m_downloads->downloadPath = m_dir.File(L"unsized.bin");
  m_browser->GetHost()->StartDownload(m_server->WUrl("/unsized.bin"));
  ASSERT_TRUE(WaitReceived(kHalf));
  for (const Report& report : m_downloads->Reports()) EXPECT_EQ(report.total, 0);
  m_gate.Open();
  ASSERT_TRUE(WaitUntil([&]() { return m_downloads->Ended(); }));
  EXPECT_TRUE(m_downloads->Reports().back().complete);
  EXPECT_EQ(m_downloads->Reports().back().received, static_cast<int64>(kSize));
  EXPECT_TRUE(ReadFileBytes(m_dir.File(L"unsized.bin")) == Body());
}

}  // namespace
