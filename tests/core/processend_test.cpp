// The steps both ends of the browser share, on real parts: an anonymous VPN
// connection at the local web service, the database file and the engine's
// data folders in a temporary folder, with the clean-up at exit asked for.
// The service holds the answer to the connection's cancel until the test has
// looked at everything else: the cancel comes first, then the task queue
// stops and the browsing data goes. The main window's close ends the process
// after them (here the end returns); the application's shutdown returns 0.

#include <windows.h>

#include <json/json.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/config.h"
#include "base/strconv.h"
#include "base/taskqueue.h"
#include "core/pages.h"
#include "core/processend.h"
#include "core/zrbrowserapp.h"
#include "data/database.h"
#include "net/accountsession.h"
#include "tests/core/pages_fixture.h"
#include "tests/support/base/fake_system.h"
#include "tests/support/core/no_frame.h"
#include "tests/support/net/local_service.h"

namespace {

const char kCancelPath[] = "/app/v1.0/no_login_cancel_connection";

// One end of the browser.
struct End {
  // Runs it; its result.
  int (*run)();
  // How often it ends the process at once (TerminateProcess).
  int terminations;
};

const End kApplicationShutdown = {[] { return CZRBrowserApp(std::make_shared<NoFrame>()).Shutdown(); }, 0};
const End kMainWindowClose = {[] { return Pages().CloseAll(); }, 1};

// What the end had done when the cancel reached the service.
struct AtCancel {
  bool arrived = false;
  bool queueStopped = false;
  int historyRows = -1;
  int filesLeft = 0;
};

class EndStepsTest : public PageModelTest {
 protected:
  void SetUp() override {
    PageModelTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_service.Start()) << m_service.Error();
    Config* config = Config::Instance();
    config->Set(L"app/brand", L"维洛浏览器");
    config->Set(L"app/apiurl", m_service.Url());
    config->Set(L"appdata/path", dir.Path());
    const struct {
      const wchar_t* key;
      const wchar_t* folder;
    } folders[] = {{L"appdata/cookie", L"Cookie"}, {L"appdata/cache", L"Cache"}, {L"appdata/log", L"Log"}};
    for (const auto& f : folders) {
      ASSERT_TRUE(CreateDirectoryW(dir.File(f.folder).c_str(), nullptr));
      config->Set(f.key, dir.File(f.folder) + L"\\");
      m_files.push_back(dir.File(f.folder) + L"\\data.bin");
      ASSERT_TRUE(WriteFileBytes(m_files.back(), "bytes"));
    }
    Database* db = Database::Instance();
    ASSERT_EQ(db->SetExitClean(true), 0);
    ASSERT_EQ(db->AddHistoryUrl(L"http://visited.example/"), 0);
    AccountSession* session = AccountSession::Instance();
    session->SetAutoMeasurePingsForTesting(false);
    ASSERT_EQ(0, session->ConnectAnonymous());
    m_token = WideToUtf8(session->GetProxyToken());
    ASSERT_FALSE(m_token.empty());
  }
  void TearDown() override {
    PageModelTest::TearDown();
    m_service.Stop();
  }

  int FilesLeft() const {
    int left = 0;
    for (const std::wstring& file : m_files) left += FileExists(file) ? 1 : 0;
    return left;
  }

  // Runs |end| while a second thread waits for the cancel at the service,
  // notes what the end had done by then (the history through a connection
  // of its own to the database file) and lets the cancel's answer go.
  void ExpectEndSteps(const End& end) {
    Json::Value held;
    held["mode"] = "held";
    held["gate"] = "end";
    held["code"] = 200;
    ASSERT_TRUE(m_service.Program(kCancelPath, held));
    const bool stoppedBefore = TaskQueue::Instance()->IsStopped();
    AtCancel seen;
    const std::wstring dbFile = dir.File(L"zr.dat");
    std::thread watcher([this, &seen, &dbFile] {
      for (int i = 0; i < 1200 && !seen.arrived; ++i) {
        seen.arrived = m_service.RequestsTo(kCancelPath).size() == 1;
        if (!seen.arrived) Sleep(50);
      }
      seen.queueStopped = TaskQueue::Instance()->IsStopped();
      seen.filesLeft = FilesLeft();
      Database reader;
      if (reader.Open(dbFile) == 0) seen.historyRows = reader.CountHistory();
      reader.Open(L":memory:");
      int status = 0;
      std::string reply;
      m_service.Control("POST", "/__control/gate/open", "{\"gate\": \"end\"}", &status, &reply);
    });
    int result;
    {
      FakeSystem system;
      result = end.run();
      EXPECT_EQ(system.Terminations(), end.terminations);
      EXPECT_EQ(system.Exits(), 0);
    }
    watcher.join();
    EXPECT_EQ(result, 0);

    // The connection ended first, with nothing else done yet.
    ASSERT_TRUE(seen.arrived);
    EXPECT_NE(m_service.RequestsTo(kCancelPath)[0].toStyledString().find(m_token), std::string::npos);
    EXPECT_EQ(seen.queueStopped, stoppedBefore);
    EXPECT_EQ(seen.historyRows, 1);
    EXPECT_EQ(seen.filesLeft, static_cast<int>(m_files.size()));
    // Then the rest.
    EXPECT_FALSE(AccountSession::Instance()->IsConnected());
    EXPECT_TRUE(TaskQueue::Instance()->IsStopped());
    EXPECT_EQ(Database::Instance()->CountHistory(), 0);
    EXPECT_EQ(FilesLeft(), 0);
  }

  LocalService m_service;
  std::vector<std::wstring> m_files;
  std::string m_token;
};

// Each end in a test of its own: the task queue, once stopped, stays stopped
// for the rest of the process.
TEST_F(EndStepsTest, TheApplicationsShutdownRunsThemInOrder) {
  ExpectEndSteps(kApplicationShutdown);
}

TEST_F(EndStepsTest, TheMainWindowsCloseRunsThemInOrderAndEndsTheProcess) {
  ExpectEndSteps(kMainWindowClose);
}

}  // namespace
