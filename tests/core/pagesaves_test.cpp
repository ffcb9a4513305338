// Page saves in the background, on real parts: pages fetched from the local
// web service into a temporary folder, a real window standing as the main
// window. A save's outcome comes back on the main thread; the browser's
// close ends a save that is still running at once, without its file or its
// outcome, before the engine shuts down.

#include <windows.h>

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "core/pages.h"
#include "core/pagesaves.h"
#include "net/httpfetchlimit.h"
#include "net/httprequest.h"
#include "tests/core/event_window.h"
#include "tests/core/pages_fixture.h"
#include "tests/support/base/fake_system.h"
#include "tests/support/net/local_service.h"

namespace {

class PageSavesTest : public PageModelTest {
 protected:
  void SetUp() override {
    PageModelTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_service.Start()) << m_service.Error();
    Json::Value page;
    page["content_type"] = "text/html; charset=utf-8";
    page["body"] = "<p>saved</p>";
    ASSERT_TRUE(m_service.Program("/page", page));
    // The head at once, then a byte every half second, never the last.
    Json::Value slow = page;
    slow["body"] = std::string(2000, 'x');
    slow["mode"] = "held";
    slow["gate"] = "never opened";
    ASSERT_TRUE(m_service.Program("/slow", slow));
    m_folder = dir.File(L"saves\\");
    ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr));
  }
  void TearDown() override {
    m_service.Stop();
    PageModelTest::TearDown();
  }

  // A save of the service's |path| into |name| in the saves folder.
  PageSaves::Work SaveOf(const std::wstring& path, const std::wstring& name) {
    std::wstring url = m_service.Url(path);
    std::wstring file = m_folder + name;
    return [url, file](HttpFetchLimit& limit) { return HttpDownloadPage(file, url, nullptr, &limit) == 0; };
  }
  // Runs what is queued for the test thread (work posted to the main
  // window among it).
  static void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Pumps until |done| holds; false when it does not within half a minute.
  static bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 3000; ++i) {
      PumpPending();
      if (done()) return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return false;
  }

  LocalService m_service;
  EventWindow m_main;
  std::wstring m_folder;
};

struct Told {
  std::vector<bool> outcomes;
  std::vector<DWORD> threads;
};

TEST_F(PageSavesTest, EachSaveTellsItsOutcomeOnTheMainThread) {
  Pages pages;
  Told told;
  auto tell = [&told](bool saved) {
    told.outcomes.push_back(saved);
    told.threads.push_back(GetCurrentThreadId());
  };
  ASSERT_TRUE(pages.Saves().Start(SaveOf(L"page", L"page.html"), tell));
  ASSERT_TRUE(PumpUntil([&] { return told.outcomes.size() == 1; }));
  ASSERT_TRUE(pages.Saves().Start(SaveOf(L"missing", L"missing.html"), tell));
  ASSERT_TRUE(PumpUntil([&] { return told.outcomes.size() == 2; }));
  EXPECT_EQ(told.outcomes, (std::vector<bool>{true, false}));
  EXPECT_EQ(told.threads, (std::vector<DWORD>{GetCurrentThreadId(), GetCurrentThreadId()}));
  EXPECT_EQ(ReadFileBytes(m_folder + L"page.html"), "<p>saved</p>");
  EXPECT_EQ(FilesIn(m_folder), std::vector<std::wstring>{L"page.html"});
  EXPECT_EQ(pages.Saves().RunningCountForTesting(), 0);
}

TEST_F(PageSavesTest, ASaveThatOutlivesItsTimeLimitEndsAsAFailure) {
  Pages pages;
  Told told;
  pages.Saves().SetTimeLimitForTesting(1500);
  ASSERT_TRUE(pages.Saves().Start(SaveOf(L"slow", L"slow.html"),
                                  [&told](bool saved) { told.outcomes.push_back(saved); }));
  ASSERT_TRUE(PumpUntil([&] { return !told.outcomes.empty(); }));
  EXPECT_EQ(told.outcomes, std::vector<bool>{false});
  EXPECT_EQ(FilesIn(m_folder), std::vector<std::wstring>());
}

TEST_F(PageSavesTest, TheBrowsersCloseEndsARunningSaveWithoutItsFileOrItsOutcome) {
  ASSERT_TRUE(WriteFileBytes(m_folder + L"slow.html", "old"));
  Pages pages;
  Told told;
  ASSERT_TRUE(pages.Saves().Start(SaveOf(L"slow", L"slow.html"),
                                  [&told](bool saved) { told.outcomes.push_back(saved); }));
  // The save is under way: its request has reached the service.
  ASSERT_TRUE(PumpUntil([this] { return m_service.RequestsTo("/slow").size() == 1; }));
  ASSERT_EQ(pages.Saves().RunningCountForTesting(), 1);
  {
    FakeSystem system;
    pages.CloseAll();
    EXPECT_EQ(system.Terminations(), 1);
  }
  // Ended before the process would have: nothing runs, nothing is left
  // beside the file it would have replaced, and no one is told.
  EXPECT_EQ(pages.Saves().RunningCountForTesting(), 0);
  EXPECT_EQ(FilesIn(m_folder), std::vector<std::wstring>{L"slow.html"});
  EXPECT_EQ(ReadFileBytes(m_folder + L"slow.html"), "old");
  // What the ended save posted is already queued.
  PumpPending();
  EXPECT_TRUE(told.outcomes.empty());
}

}  // namespace
