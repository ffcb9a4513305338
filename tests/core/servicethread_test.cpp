/*
 * Tests RunServiceSteps, which takes a ServiceSteps object through a fixed sequence: the launch
 * log, the white list and the mirror measurement once each, then an update tick followed by a 2000
 * ms Pause, repeated until Pause returns false. One test records that order with stub steps. The
 * other runs the real Updater, AccountSession and DomainListManager steps on a separate Win32
 * thread against a service address that refuses connections. Pause signals an event when the loop
 * ends, and the main thread waits on that event before it reads the results stored in the object's
 * fields.
 */
#include "core/servicethread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/config.h"
#include "data/database.h"
#include "net/accountsession.h"
#include "net/domainlistmanager.h"
#include "net/updater.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// Records the steps and ends the loop after a number of update ticks.
class RecordingSteps : public ServiceSteps {
 public:
  explicit RecordingSteps(int ticks) : m_ticks(ticks) {}
  void LaunchLog() override { log.push_back("launch"); }
  void LoadWhiteList() override { log.push_back("whitelist"); }
  void MeasureMirrors() override { log.push_back("measure"); }
  void UpdateTick() override { log.push_back("tick"); }
  bool Pause(DWORD milliseconds) override {
    log.push_back("pause " + std::to_string(milliseconds));
    // With 3 ticks, Pause returns true, true, then false, so the log holds three ticks, each
    // followed by its pause.
    return --m_ticks > 0;
  }
  std::vector<std::string> log;

 private:
  int m_ticks;
};

TEST(ServiceThreadTest, RunsItsStepsInOrderThenChecksEveryTwoSeconds) {
  RecordingSteps steps(3);
  RunServiceSteps(&steps);
  EXPECT_EQ((std::vector<std::string>{"launch", "whitelist", "measure", "tick", "pause 2000", "tick",
                                      "pause 2000", "tick", "pause 2000"}),
            steps.log);
}

// The real steps, counted, against a web service that does not answer: the
// requests fail on the service thread and the loop goes on.
class CountingRealSteps : public ServiceSteps {
 public:
  // |done| must be a manual-reset event, because the test waits on it after the thread may already
  // have set it.
  CountingRealSteps(int ticks, HANDLE done) : m_ticks(ticks), m_done(done) {}
  void LaunchLog() override { launchResult = Updater(m_key).LaunchLog(); }
  void LoadWhiteList() override { whiteListResult = AccountSession::Instance()->LoadWhiteList(); }
  void MeasureMirrors() override { DomainListManager::Instance()->MeasureTtl(); }
  void UpdateTick() override { tickResults.push_back(Updater(m_key).UpdateTick()); }
  bool Pause(DWORD) override {
    // With 2 ticks, the first Pause continues and the second sets |done| and stops, which gives
    // two tick results.
    if (--m_ticks > 0) return true;
    SetEvent(m_done);
    return false;
  }
  // Starting at 1 keeps a step that never ran from matching the expected -1 or 0.
  int launchResult = 1;
  int whiteListResult = 1;
  std::vector<int> tickResults;

 private:
  int m_ticks;
  HANDLE m_done;
  // The key is unique to each process and is deleted with RegDeleteTreeW at the end of the test.
  std::wstring m_key = L"Software\\ZRBrowserTest\\" + std::to_wstring(GetCurrentProcessId());
};

struct ThreadArgs {
  CountingRealSteps* steps;
};

// ThreadArgs carries the steps pointer through CreateThread's single LPVOID argument.
DWORD WINAPI RunSteps(LPVOID argument) {
  RunServiceSteps(static_cast<ThreadArgs*>(argument)->steps);
  return 0;
}

TEST(ServiceThreadTest, ServiceDownDoesNotHoldAnythingUp) {
  TempDir dir;
  Config* config = Config::Instance();
  config->Set(L"app/apiurl", L"http://127.0.0.1:9/");  // nothing listens there
  config->Set(L"app/brand", L"维洛浏览器");
  config->Set(L"app/version", L"5.5.2");
  config->Set(L"appdata/path", dir.Path());
  ASSERT_EQ(0, Database::Instance()->Open(dir.File(L"zr.dat")));
  ASSERT_EQ(0, Database::Instance()->Migrate());
  AccountSession::Instance()->SetWhiteListEnabled(true);

  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CountingRealSteps steps(2, done);
  ThreadArgs args{&steps};
  HANDLE thread = CreateThread(nullptr, 0, RunSteps, &args, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  // Meanwhile the starting thread goes on at once (the window would open).
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 0));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 120000));
  // The thread has to return before the result fields are read and before its handle is closed.
  WaitForSingleObject(thread, 120000);
  CloseHandle(thread);
  CloseHandle(done);
  EXPECT_EQ(-1, steps.launchResult);
  EXPECT_EQ(0, steps.whiteListResult) << "a failed list request keeps the list";
  EXPECT_EQ((std::vector<int>{-1, -1}), steps.tickResults);
  RegDeleteTreeW(HKEY_CURRENT_USER,
                 (L"Software\\ZRBrowserTest\\" + std::to_wstring(GetCurrentProcessId())).c_str());
}

}  // namespace
