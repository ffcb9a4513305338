// The favourites bar's right-click menus: their rows, what each command
// does, deleting, and the bar replaced while a menu runs.
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "data/database.h"
#include "tests/components/favorbar_fixture.h"

namespace {

// Both arguments are taken by value, so joining never changes a shared constant such as kAddRows.
std::vector<std::wstring> MenuWith(std::vector<std::wstring> first, std::vector<std::wstring> rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// The rows every right-click menu ends with.
const std::vector<std::wstring> kAddRows = {L"line",
                                            L"item 9 添加网页(G)...",
                                            L"item 10 添加文件夹(F)...",
                                            L"line",
                                            L"grey 按名称排序",
                                            L"item 12 按时间排序",
                                            L"item 13 管理收藏夹(B)",
                                            L"item 14 隐藏收藏栏(S)"};

// Top: folder "Work" (1) holding folder "Docs" (2, holding "plan" 3) and the
// addresses "a" (4) and "b" (5); the address "top" (6); folder "Hollow" (7)
// holding only the empty folder "Inner" (8).
class RightMenuTest : public FavorBarTest {
 protected:
  void SetUp() override {
    FavorBarTest::SetUp();
    // Eight rows are stored: Work, Docs, plan, a, b, top, Hollow and Inner. The bar shows only the
    // three top-level entries, Work, Hollow and top, which is where the tests' counts of 8 and 3
    // come from.
    work = StoreFolder(0, L"Work");
    docs = StoreFolder(work, L"Docs");
    StoreFavorite(docs, L"plan", L"http://plan.example/");
    StoreFavorite(work, L"a", L"http://a.example/");
    StoreFavorite(work, L"b", L"http://b.example/");
    top = StoreFavorite(0, L"top", L"http://top.example/");
    hollow = StoreFolder(0, L"Hollow");
    StoreFolder(hollow, L"Inner");
    ShowBar();
  }

  // Right-clicks |control| and chooses |command| in its menu (an empty
  // command closes the menu as a lost focus does); the menu's rows.
  std::vector<std::wstring> Choose(CControlUI* control, const std::wstring& command) {
    std::vector<std::wstring> rows;
    // The menu runs inside RightClick, so the script must exist first. Its first step waits for a
    // menu to run; the second reads the rows, then either clicks the command or closes the menus.
    // Afterwards no menu may still be running.
    LoopScript script({[] { return CDuiMenu::GetRunningForTesting() != nullptr; },
                       [&] {
                         rows = MenuRows();
                         if (!command.empty()) return ClickCommand(command);
                         m_bar->CloseMenus();
                         return true;
                       }});
    RightClick(control);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(nullptr, CDuiMenu::GetRunningForTesting());
    return rows;
  }

  // Every topic the bar may post, "<topic> <payload>" for each payload.
  std::vector<std::wstring> Posted() {
    // Every topic is drained, so each call also clears what the next call will see. Lists are
    // shown as "[ url url ]", and an empty list as "[ ]".
    std::vector<std::wstring> posted;
    for (const wchar_t* topic : {kTopicTabOpenUrl, kTopicWindowOpenUrl, kTopicShowFavorWnd}) {
      for (const std::wstring& text : PoppedTexts(topic)) posted.push_back(std::wstring(topic) + L" " + text);
    }
    for (const wchar_t* topic : {kTopicTabOpenAllUrl, kTopicWindowOpenAllUrl}) {
      for (const BusUrlList& list : PoppedLists(topic)) {
        std::wstring joined;
        for (const std::wstring& url : list) joined += L" " + url;
        posted.push_back(std::wstring(topic) + L" [" + joined + L" ]");
      }
    }
    for (const wchar_t* topic : {kTopicShowRenameWnd, kTopicHideFavorBar}) {
      for (intptr_t value : PoppedInts(topic))
        posted.push_back(std::wstring(topic) + L" " + std::to_wstring(value));
    }
    return posted;
  }

  int work = 0, docs = 0, top = 0, hollow = 0;
};

TEST_F(RightMenuTest, EachButtonHasItsMenuWithTheIncognitoEntriesGreyed) {
  // An address opens its own page, a folder offers to open all it holds, and the blank area greys
  // every entry that needs a favourite. Closing the menus without a command posts nothing and
  // keeps all eight rows.
  EXPECT_EQ(
      MenuWith({L"item 1 在新标签页中打开(T)", L"item 2 在新窗口中打开链接(W)", L"grey 在隐身窗口中打开(W)",
                L"line", L"item 7 重命名(R)...", L"line", L"item 8 删除(D)"},
               kAddRows),
      Choose(ButtonOf(top), L""));
  EXPECT_EQ(MenuWith({L"item 4 打开所有收藏(O)", L"item 5 在新窗口中打开所有收藏(N)",
                      L"grey 在隐身窗口中打开所有收藏(I)", L"line", L"item 7 重命名(R)...", L"line",
                      L"item 8 删除(D)"},
                     kAddRows),
            Choose(ButtonOf(work), L""));
  EXPECT_EQ(
      MenuWith({L"grey 打开所有收藏(O)", L"grey 在新窗口中打开所有收藏(N)",
                L"grey 在隐身窗口中打开所有收藏(I)", L"line", L"grey 重命名(R)...", L"line", L"grey 删除(D)"},
               kAddRows),
      Choose(BlankArea(), L""));
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(8u, Rows().size());
}

TEST_F(RightMenuTest, EachCommandReachesTheMainWindowThroughItsTopic) {
  struct Case {
    const char* what;
    int favorite;  // -1: the blank area
    int command;
    std::vector<std::wstring> posted;
  };
  // Rename payloads carry the favourite's id, so the expected texts are built from the stored ids.
  const std::wstring w = std::to_wstring(work), t = std::to_wstring(top);
  // clang-format off
  const Case cases[] = {
      {"open in a tab", top, 1, {L"mainwnd/tab/openurl http://top.example/"}},
      {"open in a window", top, 2, {L"mainwnd/window/openurl http://top.example/"}},
      {"open all in tabs: sub-folders first", work, 4,
       {L"mainwnd/tab/openallurl [ http://plan.example/ http://a.example/ http://b.example/ ]"}},
      {"open all in a window", work, 5,
       {L"mainwnd/window/openallurl [ http://plan.example/ http://a.example/ http://b.example/ ]"}},
      {"open all of empty folders in tabs", hollow, 4, {L"mainwnd/tab/openallurl [ ]"}},
      {"open all of empty folders in a window", hollow, 5, {}},
      {"rename an address", top, 7, {L"mainwnd/showrenamewnd " + t}},
      {"rename a folder", work, 7, {L"mainwnd/showrenamewnd " + w}},
      {"add a page", top, 9, {L"mainwnd/showfavorwnd "}},
      {"add a folder", work, 10, {L"mainwnd/showfavorwnd "}},
      {"manage", top, 13, {L"mainwnd/showfavorwnd "}},
      {"add a page from the blank area", -1, 9, {L"mainwnd/showfavorwnd "}},
      {"hide the bar", -1, 14, {L"mainwnd/hidefavorbar 1"}},
      {"sort by time", top, 12, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each command number is the one the menu row shows. For Work, open-all lists plan (inside
    // Docs) before a and b. Hollow holds only an empty folder: in tabs it posts an empty list, in
    // a window it posts nothing. Sorting by time posts nothing. Posted() empties every topic after
    // each case.
    SCOPED_TRACE(c.what);
    CControlUI* target = c.favorite < 0 ? BlankArea() : ButtonOf(c.favorite);
    ASSERT_NE(nullptr, target);
    Choose(target, std::to_wstring(c.command));
    EXPECT_EQ(c.posted, Posted());
  }
  // No command in the table deletes anything: all eight rows and three items remain.
  EXPECT_EQ(8u, Rows().size());
  EXPECT_EQ(3u, Items().size());
}

TEST_F(RightMenuTest, ALostFocusEndsTheMenuWithoutACommand) {
  for (CControlUI* target :
       {static_cast<CControlUI*>(ButtonOf(top)), static_cast<CControlUI*>(ButtonOf(work)), BlankArea()}) {
    // An empty command makes Choose close the menus, as a lost focus would.
    Choose(target, L"");
  }
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(8u, Rows().size());
}

TEST_F(RightMenuTest, DeletingAnAddressDeletesThatFavouriteOnly) {
  // The same address inside a folder stays.
  int copy = StoreFavorite(work, L"copy of top", L"http://top.example/");
  Choose(ButtonOf(top), L"8");
  std::unique_ptr<CUrlData> gone(Database::Instance()->GetFavorite(top));
  std::unique_ptr<CUrlData> kept(Database::Instance()->GetFavorite(copy));
  EXPECT_FALSE(gone);
  EXPECT_TRUE(kept);
  EXPECT_EQ(nullptr, ButtonOf(top));
  // The bar is rebuilt without top, leaving Work and Hollow; an address is deleted without a
  // question.
  EXPECT_EQ(2u, Items().size());
  EXPECT_TRUE(m_questions.empty());
}

TEST_F(RightMenuTest, DeletingAFolderThatHoldsFavouritesAsksFirst) {
  struct Case {
    const char* what;
    bool holdsSomething;
    bool answer;
    bool deleted;
  };
  const Case cases[] = {
      {"the user agrees", true, true, true},
      {"the user declines", true, false, false},
      {"an empty folder goes without a question", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder is stored on each pass, and ReplaceBar gives it a button. A folder that holds
    // something takes three rows with it (Doomed, sub and deep); an empty one takes only itself.
    int folder = StoreFolder(0, L"Doomed");
    if (c.holdsSomething) StoreFavorite(StoreFolder(folder, L"sub"), L"deep", L"http://deep.example/");
    ReplaceBar();
    m_questions.clear();
    m_answer = c.answer;
    size_t rowsBefore = Rows().size();
    Choose(ButtonOf(folder), L"8");
    EXPECT_EQ(c.holdsSomething ? 1u : 0u, m_questions.size());
    if (c.holdsSomething && !m_questions.empty()) {
      EXPECT_FALSE(m_questions[0].empty());
    }
    std::unique_ptr<CUrlData> row(Database::Instance()->GetFavorite(folder));
    EXPECT_EQ(c.deleted, !row);
    EXPECT_EQ(c.deleted, ButtonOf(folder) == nullptr);
    EXPECT_EQ(c.deleted ? rowsBefore - (c.holdsSomething ? 3 : 1) : rowsBefore, Rows().size());
  }
}

TEST_F(RightMenuTest, AnItemTheStoreKeepsStaysAndTheUserIsTold) {
  // The trigger aborts the deletion of rows titled top or Hollow, so the store refuses. Hollow
  // holds Inner, so the user is asked first; m_answer is still true, and the deletion is
  // attempted.
  ASSERT_GE(Database::Instance()->Exec(L"CREATE TRIGGER keep BEFORE DELETE ON favority "
                                       L"WHEN old.title IN ('top', 'Hollow') "
                                       L"BEGIN SELECT RAISE(ABORT, 'kept'); END;"),
            0);
  struct Case {
    const char* what;
    int id;
    const wchar_t* key;
  };
  const Case cases[] = {
      {"an address", top, L"favor/removefailed"},
      // Asked first: it holds a folder.
      {"a folder", hollow, L"favor/deletefolderfailed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_told.clear();
    size_t rowsBefore = Rows().size();
    Choose(ButtonOf(c.id), L"8");
    std::unique_ptr<CUrlData> kept(Database::Instance()->GetFavorite(c.id));
    EXPECT_TRUE(kept);
    EXPECT_EQ(rowsBefore, Rows().size());
    EXPECT_NE(nullptr, ButtonOf(c.id));
    // The user is told exactly once, with the language string for the case's key.
    EXPECT_EQ(std::vector<std::wstring>{LanguageManager::Instance()->GetString(c.key)}, m_told);
    EXPECT_FALSE(m_told.empty() || m_told[0].empty());
  }
  // What goes is no refusal.
  m_told.clear();
  // Work has no refusing trigger, so it goes, and no message is shown.
  Choose(ButtonOf(work), L"8");
  EXPECT_EQ(nullptr, ButtonOf(work));
  EXPECT_TRUE(m_told.empty());
}

TEST_F(RightMenuTest, TheBarReplacedWhileItsMenuRunsLivesUntilTheMenuIsDone) {
  FavorBar* old = m_bar;
  int deletedDuringMenu = -1;
  // The step runs while the menu is up: it replaces the bar, records the deletion count, then
  // clicks delete. A count of 0 at that point shows the old bar is still alive while its menu
  // runs.
  LoopScript script({[] { return CDuiMenu::GetRunningForTesting() != nullptr; },
                     [&] {
                       ReplaceBar();
                       deletedDuringMenu = m_barsDeleted;
                       return ClickCommand(L"8");
                     }});
  RightClick(ButtonOf(top));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(0, deletedDuringMenu);
  // The old bar went once the click's handling was over; the command acted.
  EXPECT_EQ(1, m_barsDeleted);
  EXPECT_NE(old, m_bar);
  std::unique_ptr<CUrlData> gone(Database::Instance()->GetFavorite(top));
  EXPECT_FALSE(gone);
  // The new bar was built while the favourite still existed.
  EXPECT_EQ(3u, Items().size());
}

TEST_F(RightMenuTest, OnlyTheBarsOwnButtonsOpenAMenu) {
  bool menuOpened = false;
  // This single step always returns false, so it keeps running; if any menu appears, it is ended
  // with the "null" command so the test cannot hang.
  LoopScript script({[&] {
    if (CDuiMenu* running = CDuiMenu::GetRunningForTesting()) {
      menuOpened = true;
      running->SetCommand(L"null");
    }
    return false;
  }});
  CButtonUI stranger;
  // Notifications are sent straight to Notify, from buttons that are not in the bar. The stranger
  // has the name and tag a favourite button would have, yet neither it nor the other button may
  // open a menu, post anything or load a page.
  stranger.SetName(L"favor_item_btn");  // the right name, outside the bar
  stranger.SetTag(static_cast<UINT_PTR>(top));
  CButtonUI other;
  other.SetName(L"other_btn");
  for (CControlUI* sender : {static_cast<CControlUI*>(&stranger), static_cast<CControlUI*>(&other)}) {
    for (const wchar_t* type : {L"rightclick", L"click"}) {
      TNotifyUI msg;
      msg.sType = type;
      msg.pSender = sender;
      m_bar->Notify(msg);
    }
  }
  EXPECT_FALSE(menuOpened);
  EXPECT_TRUE(Posted().empty());
  EXPECT_TRUE(m_body->loaded.empty());
}

}  // namespace
