// The favourites bar: its buttons from the favourites tree, the address
// buttons, and the folder popup.
#include <memory>
#include <string>
#include <vector>

#include "base/urlutils.h"
#include "data/database.h"
#include "tests/components/favorbar_fixture.h"
#include "tests/support/components/window_capture.h"

namespace {

// "<button name>|<tag>|<tool tip>|<user data>|<icon>|<caption>" of an item.
std::wstring Describe(CControlUI* item) {
  // An item row has three children: the button, the icon (whose background image is the icon's
  // file) and the caption. Any other shape gives "not an item".
  auto* row = static_cast<CContainerUI*>(item->GetInterface(L"Container"));
  if (!row || row->GetCount() != 3) return L"not an item";
  CControlUI* button = row->GetItemAt(0);
  return button->GetName() + L"|" + std::to_wstring(button->GetTag()) + L"|" + button->GetToolTip() + L"|" +
         button->GetUserData() + L"|" + row->GetItemAt(1)->GetBkImage() + L"|" + row->GetItemAt(2)->GetText();
}

// The folder icon goes on every folder. The page icon goes on an address that has no cached
// favicon file.
const wchar_t kFolderIcon[] = L"file='Toolbar\\bookmark_folder.png'";
const wchar_t kPageIcon[] = L"file='Tabbar\\favicon_newtab.png'";

TEST_F(FavorBarTest, WithNoFavouritesTheBarHoldsOnlyItsBlankArea) {
  ShowBar();
  EXPECT_TRUE(Items().empty());
  ASSERT_NE(nullptr, BlankArea());
  // Even with no favourites, the blank area still takes a positive width.
  EXPECT_GT(BlankArea()->GetWidth(), 0);
}

TEST_F(FavorBarTest, TheBarShowsTheTopLevelInTheTreesOrder) {
  // The ids are stored in the order News, Cached, quoted, Empty, but the bar shows News, Empty,
  // Cached, quoted, because folders come first. Only Cached has a favicon file, so it shows that
  // path, while quoted falls back to kPageIcon.
  int news = StoreFolder(0, L"News");
  StoreFavorite(news, L"inside", L"http://inside.example/");
  int cached = StoreFavorite(0, L"Cached", L"http://cached.example/");
  int quoted = StoreFavorite(0, L"say \"hi\" <b>", L"http://quoted.example/");
  int empty = StoreFolder(0, L"Empty");
  // The favicon manager has stored the icon of one address only.
  std::wstring iconPath = FaviconCachePath(L"http://cached.example/");
  ASSERT_TRUE(WriteFileBytes(iconPath, "png"));

  ShowBar();
  std::vector<CControlUI*> items = Items();
  ASSERT_EQ(4u, items.size());
  // Folders first, then addresses, each in ascending id order.
  EXPECT_EQ(L"favor_menu_btn|" + std::to_wstring(news) + L"|News||" + kFolderIcon + L"|News",
            Describe(items[0]));
  EXPECT_EQ(L"favor_menu_btn|" + std::to_wstring(empty) + L"|Empty||" + kFolderIcon + L"|Empty",
            Describe(items[1]));
  EXPECT_EQ(L"favor_item_btn|" + std::to_wstring(cached) + L"|Cached|http://cached.example/|" + iconPath +
                L"|Cached",
            Describe(items[2]));
  // Quotes and angle brackets in a title reach the tool tip and caption unchanged.
  EXPECT_EQ(L"favor_item_btn|" + std::to_wstring(quoted) + L"|say \"hi\" <b>|http://quoted.example/|" +
                kPageIcon + L"|say \"hi\" <b>",
            Describe(items[3]));
  for (CControlUI* item : items) {
    EXPECT_EQ(120, item->GetWidth());
    EXPECT_EQ(5, item->GetPadding().left);
  }
  // Built once: joining the window again does not add the items twice.
  m_bar->DoInit();
  EXPECT_EQ(4u, Items().size());
}

TEST_F(FavorBarTest, AFavouriteStoredWithoutANameShowsItsAddress) {
  int unnamed = StoreFavorite(0, L"", L"http://unnamed.example/");
  int folder = StoreFolder(0, L"Folder");
  int inside = StoreFavorite(folder, L"", L"http://inside.example/");
  ShowBar();
  // With an empty title, the address is used as both tool tip and caption.
  EXPECT_EQ(L"favor_item_btn|" + std::to_wstring(unnamed) +
                L"|http://unnamed.example/|http://unnamed.example/|" + kPageIcon +
                L"|http://unnamed.example/",
            Describe(ButtonOf(unnamed)->GetParent()));
  // In the folder's menu as well.
  std::vector<std::wstring> rows;
  // The single step polls until the folder's menu shows rows, then closes the menus.
  LoopScript script({[&] {
    rows = MenuRows();
    if (rows.empty()) return false;
    m_bar->CloseMenus();
    return true;
  }});
  Click(ButtonOf(folder));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(std::vector<std::wstring>{L"item " + std::to_wstring(inside) + L" http://inside.example/"}, rows);
  // What is stored stays as it was.
  std::unique_ptr<CUrlData> row(Database::Instance()->GetFavorite(unnamed));
  ASSERT_TRUE(row);
  EXPECT_EQ(std::wstring(), row->GetTitle());
}

TEST_F(FavorBarTest, AnAddressButtonLoadsItsAddressInTheActivePage) {
  int id = StoreFavorite(0, L"Page", L"http://page.example/");
  ShowBar();
  Click(ButtonOf(id));
  EXPECT_EQ(std::vector<std::wstring>{L"http://page.example/"}, m_body->loaded);
  // Without an active page the click does nothing.
  m_pages.reset();
  Click(ButtonOf(id));
  EXPECT_EQ(1u, m_body->loaded.size());
}

// Top: folder "Work" holding folder "Docs" (holding "plan"), the empty
// folder "Old" and the address "mail".
class FolderPopupTest : public FavorBarTest {
 protected:
  void SetUp() override {
    FavorBarTest::SetUp();
    // Work holds Docs (holding plan), the empty folder Old, and the address mail, stored in that
    // order.
    work = StoreFolder(0, L"Work");
    docs = StoreFolder(work, L"Docs");
    plan = StoreFavorite(docs, L"plan", L"http://plan.example/");
    old = StoreFolder(work, L"Old");
    mail = StoreFavorite(work, L"mail", L"http://mail.example/");
    ShowBar();
  }
  int work = 0, docs = 0, plan = 0, old = 0, mail = 0;
};

TEST_F(FolderPopupTest, TheFolderOpensAsCascadingMenus) {
  std::vector<std::wstring> major, docsMenu;
  bool oldHasNoMenu = false;
  int majorHeight = 0;
  LoopScript script({[&] { return CDuiMenu::GetRunningForTesting() != nullptr; },
                     [&] {
                       major = MenuRows();
                       // Only the major menu's fixed height is checked; for these three rows it is
                       // 90.
                       majorHeight = CDuiMenu::GetRunningForTesting()->GetMajorMenu()->GetFixedHeight();
                       // A sub-folder's menu is named "menu_" followed by its id; the empty folder
                       // Old gets none.
                       docsMenu = MenuRows((L"menu_" + std::to_wstring(docs)).c_str());
                       oldHasNoMenu = !CDuiMenu::GetRunningForTesting()->FindMenu(
                           (L"menu_" + std::to_wstring(old)).c_str());
                       // The "null" command ends the menu without choosing a favourite, so nothing
                       // is loaded.
                       CDuiMenu::GetRunningForTesting()->SetCommand(L"null");
                       return true;
                     }});
  Click(ButtonOf(work));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ((std::vector<std::wstring>{L"item " + std::to_wstring(docs) + L" Docs",
                                       L"item " + std::to_wstring(old) + L" Old",
                                       L"item " + std::to_wstring(mail) + L" mail"}),
            major);
  EXPECT_EQ(90, majorHeight);
  EXPECT_EQ(std::vector<std::wstring>{L"item " + std::to_wstring(plan) + L" plan"}, docsMenu);
  EXPECT_TRUE(oldHasNoMenu);
  EXPECT_TRUE(m_body->loaded.empty());
}

TEST_F(FolderPopupTest, OnlyAChosenAddressIsLoaded) {
  struct Case {
    const char* what;
    std::vector<LoopScript::Step> steps;
    std::vector<std::wstring> loaded;
  };
  auto shown = [] { return CDuiMenu::GetRunningForTesting() != nullptr; };
  const Case cases[] = {
      {"an address in a nested folder",
       {[this] { return HoverCommand(std::to_wstring(docs)); },
        [this] { return ClickCommand(std::to_wstring(plan)); }},
       {L"http://plan.example/"}},
      {"an address of the folder",
       {[this] { return ClickCommand(std::to_wstring(mail)); }},
       {L"http://mail.example/"}},
      {"an empty folder's entry", {[this] { return ClickCommand(std::to_wstring(old)); }}, {}},
      {"the window loses the focus",
       {shown,
        [this] {
          m_bar->CloseMenus();
          return true;
        }},
       {}},
      {"a press elsewhere",
       {shown,
        [this] {
          // The press is posted rather than sent, so it reaches the menu's running loop as a press
          // outside the menus.
          return ::PostMessageW(m_host->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(800, 100)) != FALSE;
        }},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_body->loaded.clear();
    LoopScript script(c.steps);
    Click(ButtonOf(work));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(nullptr, CDuiMenu::GetRunningForTesting());
    EXPECT_EQ(c.loaded, m_body->loaded);
    // Leftover messages are pumped away so they do not reach the next case's click.
    PumpPendingMessages();
  }
}

TEST_F(FolderPopupTest, AnEmptyFolderOpensAnEmptyPopup) {
  std::vector<std::wstring> rows{L"not read"};
  int height = 0;
  LoopScript script({[&] { return CDuiMenu::GetRunningForTesting() != nullptr; },
                     [&] {
                       rows = MenuRows();
                       height = CDuiMenu::GetRunningForTesting()->GetMajorMenu()->GetFixedHeight();
                       m_bar->CloseMenus();
                       return true;
                     }});
  // The script only needs to exist before the click. ReplaceBar gives the new folder a button.
  int empty = StoreFolder(0, L"Empty");
  ReplaceBar();
  Click(ButtonOf(empty));
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(rows.empty());
  // Even with no rows, the popup keeps a fixed height of 216.
  EXPECT_EQ(216, height);
}

TEST_F(FolderPopupTest, TheBarWithAFolderMenuOpenIsKeptAsAPicture) {
  m_bar->SetBkImage(L"file='Toolbar\\favorbar_bg.png'");
  WindowPicture picture;
  RECT bar = {}, major = {}, sub = {};
  bool captured = false;
  // The first two steps hover Docs, then plan, so both menus are open when the third step captures
  // the window and both menus.
  LoopScript script({[this] { return HoverCommand(std::to_wstring(docs)); },
                     [this] { return HoverCommand(std::to_wstring(plan)); },
                     [&] {
                       CDuiMenu* menu = CDuiMenu::GetRunningForTesting();
                       HWND majorWnd = menu->GetMajorMenu()->GetMenuHwnd();
                       HWND subWnd =
                           menu->FindMenu((L"menu_" + std::to_wstring(docs)).c_str())->GetMenuHwnd();
                       ::UpdateWindow(m_host->GetHWND());
                       ::GetWindowRect(majorWnd, &major);
                       ::GetWindowRect(subWnd, &sub);
                       bar = m_bar->GetPos();
                       ::MapWindowPoints(m_host->GetHWND(), nullptr, reinterpret_cast<POINT*>(&bar), 2);
                       captured = CaptureWindows({m_host->GetHWND(), majorWnd, subWnd}, &picture);
                       m_bar->CloseMenus();
                       return true;
                     }});
  Click(ButtonOf(work));
  ASSERT_TRUE(script.Done());
  ASSERT_TRUE(captured);
  EXPECT_TRUE(SavePng(picture, ArtifactPath(L"favorbar_folder_menu.png")));
  // The menu opens under the folder's button, its sub-menu beside the entry
  // (the entry's right edge and the menu file's interval of 2 pixels).
  const RECT& button = ButtonOf(work)->GetPos();
  // The major menu's top-left corner is expected 2 pixels above the bottom-left corner of the
  // folder's button.
  POINT under = {button.left, button.bottom - 2};
  ::ClientToScreen(m_host->GetHWND(), &under);
  EXPECT_EQ(under.x, major.left);
  EXPECT_EQ(under.y, major.top);
  EXPECT_EQ(major.right - 4 + 2, sub.left);
  // What shows: the folder icons on the bar and in the menus, the captions'
  // text, and the menus' white ground.
  EXPECT_GT(picture.Count(bar, IsFolderYellow), 40);
  EXPECT_GT(picture.Count(major, IsFolderYellow), 80);
  EXPECT_GT(picture.Count(major, IsDark), 60);
  EXPECT_GT(picture.Count(sub, IsDark), 20);
  // More than half of the major menu's pixels must be pure white.
  EXPECT_GT(picture.Count(major, [](uint32_t p) { return p == 0xFFFFFF; }),
            (major.right - major.left) * (major.bottom - major.top) / 2);
}

}  // namespace
