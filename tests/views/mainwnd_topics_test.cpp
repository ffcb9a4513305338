// The main window's drain of the message bus, its idle hook and its start
// pages.

#include <memory>
#include <string>

#include "base/config.h"
#include "base/messagebus.h"
#include "base/strconv.h"
#include "base/taskqueue.h"
#include "data/database.h"
#include "data/favoritenode.h"
#include "data/urldata.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

class MainWndTopicsTest : public MainWndTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitMessageBus(), 0);
    CreateWindowAndWait();
    // The window's own timer would drain on its own: the tests drive it.
    KillTimer(Hwnd(), MainDuiWnd::kTopicTimerId);
  }

  // One tick of a timer; the drain runs for every timer of the window.
  void Tick(UINT_PTR id = MainDuiWnd::kTopicTimerId) {
    SendMessageW(Hwnd(), WM_TIMER, id, 0);
    PumpPending();
  }

  static int AddFavorite(const wchar_t* title) {
    CUrlData item;
    item.SetUrl(L"http://fav.example/");
    item.SetTitle(title);
    std::unique_ptr<FavoriteNode> node(Database::Instance()->AddFavorite(0, &item));
    return node ? node->Data()->GetId() : 0;
  }
};

TEST_F(MainWndTopicsTest, AddressTopicsOpenTabsAndNewInstancesInPostingOrder) {
  PostBusText(kTopicWindowOpenUrl, L"http://a.example/with space");
  PostBusText(kTopicTabOpenUrl, L"http://one.example/");
  PostBusText(kTopicTabOpenUrl, L"http://two.example/");
  PostBusUrlList(kTopicTabOpenAllUrl, {L"http://three.example/", L"http://four.example/"});
  PostBusUrlList(kTopicWindowOpenAllUrl, {L"http://x.example/a b", L"http://y.example/"});
  PostBusText(kTopicWindowOpenUrl, L"http://b.example/");
  Tick();
  // One topic after the other, each emptied before the next.
  EXPECT_EQ(m_log, (CallLog{
                       L"NewInstance [\"http://a.example/with space\"]",
                       L"NewInstance [\"http://b.example/\"]",
                       L"Open http://one.example/",
                       L"Open http://two.example/",
                       L"Open http://three.example/",
                       L"Open http://four.example/",
                       L"NewInstance [ \"http://x.example/a b\" \"http://y.example/\" ]",
                   }));
  m_log.clear();
  Tick();
  EXPECT_TRUE(m_log.empty());

  // Timers of the kit's controls drain too.
  PostBusText(kTopicTabOpenUrl, L"http://five.example/");
  Tick(0x1234);
  EXPECT_EQ(m_log, CallLog{L"Open http://five.example/"});
}

TEST_F(MainWndTopicsTest, CopyingPutsTheWholeTextOnTheClipboardAsUtf8) {
  const std::wstring text = L"http://例子.example/路径?q=维洛";
  PostBusText(kTopicCopyUrl, text.c_str());
  Tick();
  ASSERT_TRUE(OpenClipboard(Hwnd()));
  HANDLE data = GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  std::string bytes(static_cast<const char*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(bytes, WideToUtf8(text));
}

TEST_F(MainWndTopicsTest, FavouriteTopicsOpenTheWindowAndChangeTheBar) {
  RECT favor = ScreenRect(L"favor_btn");
  PostBusText(kTopicShowFavorWnd, L"http://f.example/");
  PostBusText(kTopicShowFavorWnd, L"");
  Tick();
  EXPECT_EQ(m_log, (CallLog{L"FavorWnd |http://f.example/", L"FavorWnd |"}));
  EXPECT_EQ(m_windows->owners[0], Hwnd());
  EXPECT_EQ(m_windows->points[0].x, favor.right);
  EXPECT_EQ(m_windows->points[0].y, favor.bottom + 10);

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

TEST_F(MainWndTopicsTest, ARenameIsStoredAndRefreshesTheBarOnlyWhenTheTitleChanged) {
  Database* db = Database::Instance();
  int id = AddFavorite(L"old title");
  ASSERT_GT(id, 0);

  m_windows->renameResult = L"old title";
  PostBusInt(kTopicShowRenameWnd, id);
  Tick();
  EXPECT_EQ(m_log, CallLog{L"RenameWnd old title"});
  Tick();
  EXPECT_FALSE(m_wnd->IsFavorBarShown());

  m_log.clear();
  m_windows->renameResult = L"新的标题";
  PostBusInt(kTopicShowRenameWnd, id);
  Tick();
  EXPECT_EQ(m_log, CallLog{L"RenameWnd old title"});
  std::unique_ptr<CUrlData> stored(db->GetFavorite(id));
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored->GetTitle(), L"新的标题");
  // The refresh it asks for is drained on the next tick.
  EXPECT_FALSE(m_wnd->IsFavorBarShown());
  Tick();
  EXPECT_TRUE(m_wnd->IsFavorBarShown());

  // A favourite that is gone opens nothing.
  m_log.clear();
  PostBusInt(kTopicShowRenameWnd, id + 100);
  Tick();
  EXPECT_TRUE(m_log.empty());
}

TEST_F(MainWndTopicsTest, LoggingOutReloadsExactlyTheUserCentrePages) {
  AddPage(L"centre", L"vexlo://user/profile");
  AddPage(L"web", L"http://vexlo.example/");
  AddPage(L"short", L"vexlo:/");
  AddPage(L"centre2", L"vexlo://");
  AddPage(L"empty", L"");
  PostBusInt(kTopicLogout, 1);
  Tick();
  EXPECT_EQ(m_log, (CallLog{L"Reload centre", L"Reload centre2"}));
}

TEST_F(MainWndTopicsTest, EachIdlePassRunsAtMostOneCompletion) {
  static std::vector<int> s_done;
  s_done.clear();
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

TEST_F(MainWndTopicsTest, StartPagesAreTheCommandLineAddressesOrTheHomePage) {
  m_wnd->OpenStartPages();
  EXPECT_EQ(m_log, CallLog{L"Open " + Config::Instance()->Get(L"homepage")});

  m_log.clear();
  for (const wchar_t* url : {L"http://1.example/", L"2.example", L"-x"})
    EXPECT_EQ(m_wnd->AddStartUrl(url), 0);
  m_wnd->OpenStartPages();
  EXPECT_EQ(m_log, (CallLog{L"Open http://1.example/", L"Open 2.example", L"Open -x"}));
}

}  // namespace
