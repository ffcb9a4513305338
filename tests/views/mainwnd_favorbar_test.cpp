// The favourites bar inside the real main window: when it shows, its menus
// while the window replaces or hides the bar or loses the focus, the lit
// star that removes a favourite on it, a folder deleted through the
// window's own message box, what the store refuses, favourites added from
// the menus, and its picture.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/messagebus.h"
#include "components/favorbar.h"
#include "components/menuui.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/webclient.h"
#include "data/database.h"
#include "tests/support/components/loop_script.h"
#include "tests/support/components/running_menu.h"
#include "tests/support/components/window_capture.h"
#include "tests/support/core/menu_params.h"
#include "tests/views/mainwnd_fixture.h"
#include "tests/views/mainwnd_heapwatch.h"

namespace {

class MainWndFavorBarTest : public MainWndDialogTest {
 protected:
  // The bar on show, null when none.
  FavorBar* Bar() {
    CControlUI* bar = Control(L"favor_bar");
    return bar ? static_cast<FavorBar*>(bar->GetInterface(L"FavorBar")) : nullptr;
  }
  // The button of the favourite |id| on the bar on show; null when none.
  CControlUI* ButtonOf(int id) {
    FavorBar* bar = Bar();
    for (int i = 0; bar && i < bar->GetCount(); ++i) {
      auto* item = static_cast<CContainerUI*>(bar->GetItemAt(i)->GetInterface(L"Container"));
      CControlUI* button = item ? item->GetItemAt(0) : nullptr;
      if (button && static_cast<int>(button->GetTag()) == id) return button;
    }
    return nullptr;
  }
  // Waits until the bar on show has the button of the favourite |id|.
  bool WaitForButton(int id) {
    return PumpUntil([this, id] {
      UpdateWindow(Hwnd());
      CControlUI* button = ButtonOf(id);
      return button && button->GetWidth() > 0;
    });
  }
  // Opens the new-tab page in a new tab and waits until it has loaded.
  Page* OpenNewTabPage() {
    int before = AllPages()->Count();
    AllPages()->Open(Config::Instance()->Get(L"newpage"));
    if (!PumpUntil([&] { return AllPages()->Count() == before + 1; })) return nullptr;
    Page* page = AllPages()->GetActive();
    return WaitLoaded(page, "Home") ? page : nullptr;
  }
  // A menu of the bar runs with its major menu on show.
  static bool MenuShown() {
    CDuiMenu* menu = CDuiMenu::GetRunningForTesting();
    return menu && menu->GetMajorMenu() && IsWindowVisible(menu->GetMajorMenu()->GetMenuHwnd());
  }
  // The windows of the running menu's menus.
  static std::vector<HWND> MenuWindows() {
    std::vector<HWND> windows;
    CDuiMenu* menu = CDuiMenu::GetRunningForTesting();
    CMenuContainer* root = menu ? menu->GetRoot() : nullptr;
    for (int i = 0; root && i < root->GetCount(); ++i) {
      auto* popup = static_cast<CMenuUI*>(root->GetItemAt(i)->GetInterface(L"Menu"));
      if (popup) windows.push_back(popup->GetMenuHwnd());
    }
    return windows;
  }
};

TEST_F(MainWndFavorBarTest, TheBarShowsOnTheNewTabPageOnlyWhileThereAreTopLevelFavourites) {
  Page* page = OpenNewTabPage();
  ASSERT_NE(page, nullptr);
  PumpPending();
  EXPECT_FALSE(m_wnd->IsFavorBarShown());

  int top = 0;
  struct Step {
    const char* what;
    std::function<void()> act;
    bool shown;
  };
  const Step steps[] = {
      {"a top-level favourite, the new-tab page again",
       [&] {
         top = StoreFavorite(0, L"Top", L"http://top.example/");
         page->Reload();
       },
       true},
      {"another page", [&] { page->Navigate(Serve("other")); }, false},
      {"the new-tab page", [&] { page->GoHome(); }, true},
      {"no top-level favourite left",
       [&] {
         Database::Instance()->DeleteFavorite(top);
         page->Reload();
       },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    if (step.shown) {
      ASSERT_TRUE(WaitForButton(top));
      // At the top of the client area, over the page.
      auto* region = static_cast<CContainerUI*>(Control(L"client_region"));
      EXPECT_EQ(region->GetItemAt(0), Bar());
      RECT bar = Bar()->GetPos(), body = Control(L"body_bar")->GetPos();
      EXPECT_EQ(bar.bottom - bar.top, 31);
      EXPECT_EQ(body.top, bar.bottom);
      EXPECT_EQ(ButtonOf(top)->GetToolTip(), L"Top");
    } else {
      EXPECT_TRUE(PumpUntil([this] { return !m_wnd->IsFavorBarShown() && !Control(L"favor_bar"); }));
    }
  }
}

// Top: the folder "Work" holding the folder "Docs" (holding "plan") and the
// address "mail"; the address "top". The new-tab page shows the bar.
class FavorBarMenuTest : public MainWndFavorBarTest {
 protected:
  void SetUp() override {
    MainWndFavorBarTest::SetUp();
    if (HasFatalFailure()) return;
    work = StoreFolder(0, L"Work");
    docs = StoreFolder(work, L"Docs");
    plan = StoreFavorite(docs, L"plan", Serve("plan"));
    mail = StoreFavorite(work, L"mail", Serve("mail"));
    top = StoreFavorite(0, L"top", Serve("top"));
    page = OpenNewTabPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitForButton(work));
    ASSERT_TRUE(WaitForButton(top));
  }
  int work = 0, docs = 0, plan = 0, mail = 0, top = 0;
  Page* page = nullptr;
};

TEST_F(FavorBarMenuTest, TheBarReplacedByTheWindowWhileItsMenuRunsGoesOnceTheMenuIsDone) {
  struct Case {
    const char* what;
    int button;
    bool right;
    std::wstring command;
    // The page that the command loads, and in which tab.
    std::string loaded;
    int tabs;
  };
  const Case cases[] = {
      {"an address chosen in the folder's menu", work, false, std::to_wstring(mail), "mail", 1},
      {"a new tab asked for in an address's menu", top, true, L"1", "top", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FavorBar* old = Bar();
    ASSERT_NE(old, nullptr);
    WatchHeapBlock(old);
    bool replaced = false;
    int deletedMeanwhile = -1;
    LoopScript script({MenuShown,
                       [] {
                         PostBusInt(kTopicReflashFavorBar, 1);
                         return true;
                       },
                       // The window's own timer drains the topic inside the
                       // menu's loop.
                       [&] {
                         if (!Bar() || Bar() == old) return false;
                         replaced = true;
                         deletedMeanwhile = HeapBlockDeletions(old);
                         return true;
                       },
                       [&] { return ClickRunningMenuItem(c.command); }});
    ClickControl(ButtonOf(c.button), c.right);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(replaced);
    EXPECT_EQ(deletedMeanwhile, 0);
    EXPECT_EQ(HeapBlockDeletions(old), 1);
    EXPECT_EQ(CDuiMenu::GetRunningForTesting(), nullptr);
    // The command still acts.
    ASSERT_TRUE(PumpUntil([&] { return AllPages()->Count() == c.tabs; }));
    EXPECT_TRUE(WaitLoaded(AllPages()->GetActive(), c.loaded));
    // Back to the new-tab page with its bar.
    while (AllPages()->Count() > 1) AllPages()->Close(AllPages()->GetActive());
    page->GoHome();
    ASSERT_TRUE(WaitLoaded(page, "Home"));
    ASSERT_TRUE(WaitForButton(top));
  }
}

TEST_F(FavorBarMenuTest, AFolderMenuEndsWhenTheWindowLosesTheFocus) {
  PlainTestWnd other;
  ASSERT_TRUE(other.Create(nullptr, L"other", WS_POPUP, 0, 600, 300, 200, 200));
  struct Case {
    const char* what;
    std::function<void()> takeFocus;
    bool stillForeground;
  };
  const Case cases[] = {
      {"the focus moves to the search box", [this] { Control(L"SearchEdit")->SetFocus(); }, true},
      {"the bar replaced, then the focus moves to the search box",
       [this] {
         m_wnd->ShowFavorBar();
         Control(L"SearchEdit")->SetFocus();
       },
       true},
      {"another window takes the focus",
       [&other] {
         ShowWindow(other.GetHWND(), SW_SHOW);
         SetForegroundWindow(other.GetHWND());
       },
       false},
      {"the bar hidden, then the focus moves to the search box",
       [this] {
         m_wnd->HideFavorBar();
         Control(L"SearchEdit")->SetFocus();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<HWND> menus;
    LoopScript script({MenuShown,
                       [&] {
                         menus = MenuWindows();
                         c.takeFocus();
                         return true;
                       },
                       // Inside the menu's loop this waits until the script
                       // stalls: the menu has to end by itself.
                       [] { return CDuiMenu::GetRunningForTesting() == nullptr; }});
    ClickControl(ButtonOf(work));
    // The last step sees the menu gone at the script's next tick.
    EXPECT_TRUE(PumpUntil([&] { return script.Done(); }));
    EXPECT_FALSE(script.Stalled());
    EXPECT_EQ(CDuiMenu::GetRunningForTesting(), nullptr);
    EXPECT_FALSE(menus.empty());
    for (HWND menu : menus) EXPECT_FALSE(IsWindow(menu));
    EXPECT_EQ(GetForegroundWindow() == Hwnd(), c.stillForeground);
    // Nothing was chosen: the page stays, nothing is asked of the window.
    PumpPending();
    EXPECT_EQ(AllPages()->Count(), 1);
    EXPECT_EQ(page->GetDisplayUrl(), L"");
    EXPECT_EQ(Visits("mail") + Visits("plan"), 0);
    ShowWindow(other.GetHWND(), SW_HIDE);
    SetForegroundWindow(Hwnd());
    m_wnd->GetPaintManager()->SetFocus(nullptr);
    if (!m_wnd->IsFavorBarShown()) {
      m_wnd->ShowFavorBar();
      ASSERT_TRUE(WaitForButton(work));
    }
  }
}

TEST_F(FavorBarMenuTest, TheLitStarRebuildsABarOnShowAndLeavesAHiddenBarHidden) {
  auto* star = static_cast<COptionUI*>(Control(L"favor_btn"));
  struct Case {
    const char* what;
    bool hidden;
  };
  const Case cases[] = {{"the bar on show", false}, {"the bar hidden", true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A favourite on the bar whose address the address box shows, the star
    // lit for it.
    std::wstring url = L"http://starred" + std::to_wstring(n++) + L".example/";
    int id = StoreFavorite(0, L"starred", url);
    m_wnd->ShowFavorBar();
    ASSERT_TRUE(WaitForButton(id));
    if (c.hidden) {
      m_wnd->HideFavorBar();
      PumpPending();
    }
    Control(L"AddressEdit")->SetText(url.c_str());
    star->Selected(true, false);

    ClickControl(star);
    PumpPending();

    EXPECT_EQ(Database::Instance()->FavoriteIdByUrl(url), 0);
    EXPECT_FALSE(star->IsSelected());
    EXPECT_EQ(m_wnd->IsFavorBarShown(), !c.hidden);
    if (c.hidden) {
      EXPECT_EQ(Control(L"favor_bar"), nullptr);
    } else {
      // The other favourites stay on the rebuilt bar; the removed one is gone.
      ASSERT_TRUE(WaitForButton(work));
      EXPECT_TRUE(WaitForButton(top));
      EXPECT_EQ(ButtonOf(id), nullptr);
    }
  }
}

TEST_F(FavorBarMenuTest, DeletingAFolderWithContentsAsksInTheWindowsOwnMessageBox) {
  struct Case {
    const char* what;
    const wchar_t* answer;
    bool replaceTheBar;  // while the question is open
    bool deleted;
  };
  const Case cases[] = {
      {"cancelled", L"cancel_btn_btn", false, false},
      {"confirmed", L"ensure_btn", false, true},
      {"confirmed after the window replaced the bar", L"ensure_btn", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int folder = StoreFolder(0, L"Folder");
    int inside = StoreFavorite(folder, L"inside", L"http://inside.example/");
    m_wnd->ShowFavorBar();
    ASSERT_TRUE(WaitForButton(folder));
    FavorBar* old = Bar();
    WatchHeapBlock(old);
    m_dialogs.clear();
    std::wstring question;
    LoopScript script({[] { return ClickRunningMenuItem(std::to_wstring(FavorBar::kDelete)); },
                       [&] {
                         if (!m_dialog.Shown(c.answer)) return false;
                         question = m_dialog.Shown(L"message")->GetText();
                         if (c.replaceTheBar) PostBusInt(kTopicReflashFavorBar, 1);
                         return true;
                       },
                       // The window's own timer drains the topic inside the
                       // question's loop.
                       [&] { return !c.replaceTheBar || (Bar() && Bar() != old); },
                       [&] { return m_dialog.Click(c.answer); }});
    ClickControl(ButtonOf(folder), true);
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].type, "CMessageBox");
    EXPECT_EQ(m_dialogs[0].owner, Hwnd());
    EXPECT_EQ(question, LanguageManager::Instance()->GetString(L"favor/deletefolder"));
    std::unique_ptr<CUrlData> folderRow(Database::Instance()->GetFavorite(folder));
    std::unique_ptr<CUrlData> insideRow(Database::Instance()->GetFavorite(inside));
    EXPECT_EQ(folderRow == nullptr, c.deleted);
    EXPECT_EQ(insideRow == nullptr, c.deleted);
    if (c.replaceTheBar) {
      // The replaced bar lived until the question was answered.
      EXPECT_EQ(HeapBlockDeletions(old), 1);
    } else {
      EXPECT_EQ(ButtonOf(folder) == nullptr, c.deleted);
    }
  }
}

// A rename and a delete on the bar that the store refuses: the skinned box
// owned by the main window says so; the rename window stays open with the
// typed name, which OK stores once the store takes it; the deleted button
// stays.
TEST_F(FavorBarMenuTest, ARefusedRenameOrDeleteOnTheBarIsSaidAndTheTypedNameIsKept) {
  Database* db = Database::Instance();
  auto refuse = [db](const wchar_t* what) {
    return db->Exec(std::wstring(L"CREATE TRIGGER refuse BEFORE ") + what +
                    L" ON favority BEGIN SELECT RAISE(ABORT, 'refused'); END;") >= 0;
  };

  // The rename.
  ASSERT_TRUE(refuse(L"UPDATE"));
  m_dialogs.clear();
  HWND rename = nullptr;
  std::wstring kept;
  LoopScript renameScript({[] { return ClickRunningMenuItem(std::to_wstring(FavorBar::kRename)); },
                           [&] {
                             auto* edit = static_cast<CEditUI*>(m_dialog.Shown(L"rename/rename_edit"));
                             if (!edit) return false;
                             rename = m_dialog.DialogHwnd();
                             edit->SetFocus();
                             return edit->GetNativeWindow() && m_dialog.Type(edit, L"renamed top", false);
                           },
                           // Posted: the box runs its loop once the step is over.
                           [&] { return m_dialog.PostClickControl(m_dialog.Shown(L"rename/okbtn")); },
                           [&] { return m_dialog.DialogHwnd() != rename && m_dialog.Click(L"ensure_btn"); },
                           [&] {
                             CControlUI* edit = m_dialog.DialogHwnd() == rename
                                                    ? m_dialog.Shown(L"rename/rename_edit")
                                                    : nullptr;
                             if (!edit) return false;
                             kept = edit->GetText();
                             // The store takes it now.
                             db->Exec(L"DROP TRIGGER refuse;");
                             return m_dialog.Click(L"rename/okbtn");
                           }});
  ClickControl(ButtonOf(top), true);
  ASSERT_TRUE(PumpUntil([&] { return renameScript.Done() || renameScript.Stalled(); }));
  EXPECT_TRUE(renameScript.Done());
  const std::wstring renameFailed = LanguageManager::Instance()->GetString(L"favor/renamefailed");
  ASSERT_EQ(m_dialogs.size(), 2u);
  EXPECT_EQ(m_dialogs[1].type, "CMessageBox");
  EXPECT_EQ(m_dialogs[1].owner, rename);
  EXPECT_EQ(m_dialogs[1].text, renameFailed);
  EXPECT_FALSE(renameFailed.empty());
  EXPECT_EQ(kept, L"renamed top");
  std::unique_ptr<CUrlData> renamed(db->GetFavorite(top));
  ASSERT_TRUE(renamed);
  EXPECT_EQ(std::wstring(renamed->GetTitle()), L"renamed top");
  ASSERT_TRUE(PumpUntil([&] { return ButtonOf(top) && ButtonOf(top)->GetToolTip() == L"renamed top"; }));

  // The delete.
  ASSERT_TRUE(refuse(L"DELETE"));
  m_dialogs.clear();
  LoopScript deleteScript({[] { return ClickRunningMenuItem(std::to_wstring(FavorBar::kDelete)); },
                           [&] { return m_dialog.Click(L"ensure_btn"); }});
  ClickControl(ButtonOf(top), true);
  EXPECT_TRUE(deleteScript.Done());
  db->Exec(L"DROP TRIGGER refuse;");
  ASSERT_EQ(m_dialogs.size(), 1u);
  EXPECT_EQ(m_dialogs[0].type, "CMessageBox");
  EXPECT_EQ(m_dialogs[0].owner, Hwnd());
  EXPECT_EQ(m_dialogs[0].text, LanguageManager::Instance()->GetString(L"favor/removefailed"));
  std::unique_ptr<CUrlData> stays(db->GetFavorite(top));
  EXPECT_TRUE(stays);
  EXPECT_NE(ButtonOf(top), nullptr);
}

// A favourite added through the bar's own menu or the page menu is on the
// bar as soon as its window closes.
TEST_F(FavorBarMenuTest, AFavouriteAddedFromAMenuIsOnTheBarAtOnce) {
  struct Case {
    const char* what;
    std::function<void()> open;
    std::wstring url;
  };
  const Case cases[] = {
      {"the bar's \"add page\"",
       [this] {
         LoopScript script({[] { return ClickRunningMenuItem(std::to_wstring(FavorBar::kAddPage)); }});
         ClickControl(ButtonOf(top), true);
         EXPECT_TRUE(script.Done());
       },
       L"http://from-the-bar.example/"},
      {"the page menu's \"add to favourites\" on a link",
       [this] {
         CefRefPtr<MenuParams> params = new MenuParams();
         params->flags = CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK;
         params->link = L"http://from-the-page.example/";
         params->frame = page->GetCurrentRealUrl();
         WebClient::GetInstance()->OnContextMenuCommand(nullptr, nullptr, params.get(),
                                                        MENU_ID_ADD_TO_FAVORITES, EVENTFLAG_NONE);
       },
       L"http://from-the-page.example/"},
  };
  // The window's own timer opens the add-favourite window; the check runs
  // right after that tick, before any later one.
  KillTimer(Hwnd(), MainDuiWnd::kTopicTimerId);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_dialogs.clear();
    LoopScript script({[&] {
      CControlUI* url = m_dialog.Shown(L"url_edt");
      CControlUI* name = m_dialog.Shown(L"name_edt");
      if (!url || !name) return false;
      url->SetText(c.url.c_str());
      name->SetText(L"added");
      return m_dialog.Click(L"favor/okbtn");
    }});
    c.open();
    Tick();
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].type, "FavorWnd");
    int id = Database::Instance()->FavoriteIdByUrl(c.url);
    ASSERT_NE(id, 0);
    ASSERT_NE(ButtonOf(id), nullptr);
    EXPECT_EQ(ButtonOf(id)->GetToolTip(), L"added");
    EXPECT_NE(ButtonOf(top), nullptr);
  }
}

TEST_F(FavorBarMenuTest, TheBarWithAFolderMenuOpenIsKeptAsAPicture) {
  WindowPicture picture;
  RECT bar = {}, major = {}, sub = {};
  bool captured = false;
  LoopScript script({[this] { return HoverRunningMenuItem(std::to_wstring(docs)); },
                     [this] { return HoverRunningMenuItem(std::to_wstring(plan)); },
                     [&] {
                       CDuiMenu* menu = CDuiMenu::GetRunningForTesting();
                       CMenuUI* docsMenu = menu->FindMenu((L"menu_" + std::to_wstring(docs)).c_str());
                       if (!docsMenu || !IsWindowVisible(docsMenu->GetMenuHwnd())) return false;
                       HWND majorWnd = menu->GetMajorMenu()->GetMenuHwnd(), subWnd = docsMenu->GetMenuHwnd();
                       UpdateWindow(Hwnd());
                       GetWindowRect(majorWnd, &major);
                       GetWindowRect(subWnd, &sub);
                       bar = ScreenRect(L"favor_bar");
                       captured = CaptureWindows({Hwnd(), majorWnd, subWnd}, &picture);
                       Bar()->CloseMenus();
                       return true;
                     }});
  ClickControl(ButtonOf(work));
  ASSERT_TRUE(script.Done());
  ASSERT_TRUE(captured);
  EXPECT_TRUE(SavePng(picture, ArtifactPath(L"mainwnd_favorbar_folder_menu.png")));
  // The menu opens under the folder's button, over the page.
  RECT button = ButtonOf(work)->GetPos();
  POINT under = {button.left, button.bottom - 2};
  ClientToScreen(Hwnd(), &under);
  EXPECT_EQ(major.left, under.x);
  EXPECT_EQ(major.top, under.y);
  EXPECT_GT(sub.left, major.left);
  // The folder icons on the bar and in the menus, the captions' text, the
  // toolbar above the bar.
  EXPECT_GT(picture.Count(bar, IsFolderYellow), 40);
  EXPECT_GT(picture.Count(major, IsFolderYellow), 80);
  EXPECT_GT(picture.Count(major, IsDark), 60);
  EXPECT_GT(picture.Count(sub, IsDark), 20);
  EXPECT_GT(picture.Count(ScreenRect(L"home_go"), IsDark), 10);
}

}  // namespace
