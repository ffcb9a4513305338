// The main window's drain of the message bus, its idle hook and its start
// pages.

#include <string>

#include "base/config.h"
#include "base/messagebus.h"
#include "base/strconv.h"
#include "base/taskqueue.h"
#include "core/page.h"
#include "core/pages.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

// Tests drain the bus by hand: once this fixture's SetUp has run, only Tick calls move posted
// topics into the window.
class MainWndTopicsTest : public MainWndTest {
 protected:
  void SetUp() override {
    MainWndTest::SetUp();
    // A fatal ASSERT in the base SetUp returns only from that call, so this check keeps the bus
    // and window from being set up on a broken fixture.
    if (HasFatalFailure()) return;
    // The bus is initialised before the window is created, and the topic timer is killed only
    // after it exists.
    ASSERT_EQ(InitMessageBus(), 0);
    CreateWindowAndWait();
    // The window's own timer would drain on its own: the tests drive it.
    KillTimer(Hwnd(), MainDuiWnd::kTopicTimerId);
  }
};

TEST_F(MainWndTopicsTest, AddressTopicsOpenTabsAndNewInstancesInPostingOrder) {
  PostBusText(kTopicWindowOpenUrl, L"http://a.example/with space");
  PostBusText(kTopicTabOpenUrl, Serve("one").c_str());
  PostBusText(kTopicTabOpenUrl, Serve("two").c_str());
  PostBusUrlList(kTopicTabOpenAllUrl, {Serve("three"), Serve("four")});
  PostBusUrlList(kTopicWindowOpenAllUrl, {L"http://x.example/a b", L"http://y.example/"});
  PostBusText(kTopicWindowOpenUrl, L"http://b.example/");
  // A single Tick handles every topic posted above; the expectations below show the order it
  // imposes.
  Tick();
  // One topic after the other, each emptied before the next.
  EXPECT_EQ(m_newInstances, (std::vector<std::wstring>{
                                L"\"http://a.example/with space\"",
                                L"\"http://b.example/\"",
                                L" \"http://x.example/a b\" \"http://y.example/\" ",
                            }));
  // Tab topics open pages that load asynchronously, so the test pumps until all four tabs exist
  // before checking their titles.
  ASSERT_TRUE(PumpUntil([this] { return AllPages()->Count() == 4; }));
  for (int i = 0; i < 4; ++i) {
    static const char* const kTitles[] = {"one", "two", "three", "four"};
    EXPECT_TRUE(WaitLoaded(AllPages()->GetAt(i), kTitles[i])) << kTitles[i];
  }
  // The star marks the active tab, which here is the one opened last.
  EXPECT_EQ(PageList(), L"one two three *four");
  m_newInstances.clear();
  // A second drain with nothing posted must open nothing, so topics are consumed by the first
  // drain and never replayed.
  Tick();
  EXPECT_TRUE(m_newInstances.empty());
  EXPECT_EQ(AllPages()->Count(), 4);

  // Timers of the kit's controls drain too.
  PostBusText(kTopicTabOpenUrl, Serve("five").c_str());
  Tick(0x1234);
  EXPECT_TRUE(PumpUntil([this] { return AllPages()->Count() == 5; }));
}

// The text mixes non-ASCII characters into an address; the bytes read back under CF_TEXT must
// equal its UTF-8 form, not a code-page conversion.
TEST_F(MainWndTopicsTest, CopyingPutsTheWholeTextOnTheClipboardAsUtf8) {
  const std::wstring text = L"http://例子.example/路径?q=维洛";
  PostBusText(kTopicCopyUrl, text.c_str());
  Tick();
  ASSERT_TRUE(OpenClipboard(Hwnd()));
  HANDLE data = GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  // The string copies up to the first NUL while the global block is locked; it is unlocked and the
  // clipboard closed before comparing.
  std::string bytes(static_cast<const char*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(bytes, WideToUtf8(text));
}

TEST_F(MainWndTopicsTest, TheBarTopicsHideAndRefreshTheBar) {
  // Refreshing the bar shows it, and hiding it afterwards clears that state; the last round posts
  // both before one drain to pin their order inside it.
  PostBusInt(kTopicReflashFavorBar, 1);
  Tick();
  EXPECT_TRUE(m_wnd->IsFavorBarShown());
  PostBusInt(kTopicHideFavorBar, 1);
  Tick();
  EXPECT_FALSE(m_wnd->IsFavorBarShown());
  // Hidden first, then a fresh one: the refresh comes later in the drain.
  PostBusInt(kTopicReflashFavorBar, 1);
  PostBusInt(kTopicHideFavorBar, 1);
  Tick();
  EXPECT_TRUE(m_wnd->IsFavorBarShown());
}

TEST_F(MainWndTopicsTest, LoggingOutReloadsExactlyTheUserCentrePages) {
  // The user-centre address is the service's site/user. Pages user and user-profile are expected
  // to reload, while use (a shorter address) and web are not.
  Config::Instance()->Set(L"usercenter/http", m_service.Url(L"site/user"));
  for (const char* title : {"user-profile", "web", "use", "user"}) ASSERT_NE(OpenPage(title), nullptr);
  AllPages()->Open(Config::Instance()->Get(L"newpage"));
  ASSERT_TRUE(PumpUntil([this] { return AllPages()->Count() == 5; }));
  ASSERT_TRUE(WaitLoaded(AllPages()->GetActive(), "Home"));
  PostBusInt(kTopicLogout, 1);
  Tick();
  // Each reloaded page counts a second visit; the Home tab opened from the newpage setting keeps
  // one visit.
  EXPECT_TRUE(PumpUntil([this] { return Visits("user-profile") == 2 && Visits("user") == 2; }));
  // A page loaded afterwards: the others were not asked for again before it.
  ASSERT_NE(OpenPage("later"), nullptr);
  EXPECT_EQ(Visits("web"), 1);
  EXPECT_EQ(Visits("use"), 1);
  EXPECT_EQ(Visits("Home"), 1);
}

// Three completions are queued, the last with no function. Each OnIdle pass returns 0, and the
// recorded sizes go 1, 2, 2, 2: one completion per pass, nothing added by the empty entry, nothing
// by a pass with an empty queue.
TEST_F(MainWndTopicsTest, EachIdlePassRunsAtMostOneCompletion) {
  // Static so the lambda below, which captures nothing, can still reach it; it is cleared because
  // a static outlives each test run.
  static std::vector<int> s_done;
  s_done.clear();
  // The argument pointer carries the integer itself, so each completion records which entry ran.
  TaskFunction done = [](void* arg) { s_done.push_back(static_cast<int>(reinterpret_cast<intptr_t>(arg))); };
  TaskQueue::Instance()->PushDone(TaskEntry{nullptr, done, reinterpret_cast<void*>(1)});
  TaskQueue::Instance()->PushDone(TaskEntry{nullptr, done, reinterpret_cast<void*>(2)});
  TaskQueue::Instance()->PushDone(TaskEntry{nullptr, nullptr, nullptr});  // nothing to complete
  const size_t expected[] = {1, 2, 2, 2};
  for (size_t count : expected) {
    EXPECT_EQ(m_wnd->OnIdle(), 0);
    EXPECT_EQ(s_done.size(), count);
  }
  EXPECT_EQ(s_done, (std::vector<int>{1, 2}));
}

// Without command-line addresses only the home page opens. After three addresses are added, a
// second call adds them after the existing Home tab in order and leaves the last one active.
TEST_F(MainWndTopicsTest, StartPagesAreTheCommandLineAddressesOrTheHomePage) {
  m_wnd->OpenStartPages();
  ASSERT_TRUE(PumpUntil([this] { return AllPages()->Count() == 1; }));
  EXPECT_TRUE(WaitLoaded(AllPages()->GetActive(), "Home"));

  for (const char* title : {"s1", "s2", "s3"}) EXPECT_EQ(m_wnd->AddStartUrl(Serve(title)), 0);
  m_wnd->OpenStartPages();
  ASSERT_TRUE(PumpUntil([this] { return AllPages()->Count() == 4; }));
  for (int i = 1; i < 4; ++i) {
    // Index 0 is the Home tab from the first call; its empty title is never used because the loop
    // starts at 1.
    static const char* const kTitles[] = {"", "s1", "s2", "s3"};
    EXPECT_TRUE(WaitLoaded(AllPages()->GetAt(i), kTitles[i])) << kTitles[i];
  }
  EXPECT_EQ(PageList(), L"Home s1 s2 *s3");
}

}  // namespace
