// The windows the main window opens for the favourites, the search engine
// and clearing browsing data, in their real modal loops: whose each is and where it opens, and
// what the star button, the favourite topics and the chooser store.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "base/messagebus.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/webclient.h"
#include "data/database.h"
#include "tests/support/components/loop_script.h"
#include "tests/support/components/window_capture.h"
#include "tests/support/core/menu_params.h"
#include "tests/views/mainwnd_fixture.h"
#include "views/tabwnd.h"

namespace {

// Adds steps for LoopScript that act on whatever dialog m_dialog reports. m_lastLeft lets a later
// CloseWith step wait for a new dialog instead of acting again on the one an earlier step already
// left.
class MainWndDialogsTest : public MainWndDialogTest {
 protected:
  // Opens a served page titled "active" whose address the address box shows.
  Page* OpenActivePage() {
    Page* page = OpenPage("active");
    std::wstring url = Serve("active");
    // Returns null both when the page fails to open and when the address box never shows the
    // served address, so callers only need to assert non-null.
    if (!page || !PumpUntil([&] { return Control(L"AddressEdit")->GetText() == url; })) return nullptr;
    return page;
  }

  // A step: once a dialog other than the last one left is on show (with
  // |button|), notes the texts of |read| in |texts| and clicks |button|;
  // Escape when |button| is null.
  LoopScript::Step CloseWith(const wchar_t* button, std::vector<const wchar_t*> read = {},
                             std::map<std::wstring, std::wstring>* texts = nullptr) {
    // The lambda copies |button|, |read| and |texts|, so the step stays usable after CloseWith
    // returns. The |read| pointers must outlive the script.
    return [this, button, read, texts] {
      HWND dialog = m_dialog.DialogHwnd();
      // A false return means this dialog is not ready for the step: there is none yet, it is
      // hidden, or it is the one the previous step already left.
      if (!dialog || dialog == m_lastLeft || !IsWindowVisible(dialog)) return false;
      if (button && !m_dialog.Shown(button)) return false;
      for (const wchar_t* name : read) {
        CControlUI* control = m_dialog.Shown(name);
        // A control that is not on show still gets a key, holding "(not shown)". A missing field
        // then shows up as a wrong value when callers compare the whole map.
        if (texts) (*texts)[name] = control ? std::wstring(control->GetText()) : L"(not shown)";
      }
      // Noted before the click or key, so a following CloseWith step skips this dialog even if it
      // is still reported while it closes.
      m_lastLeft = dialog;
      return button ? m_dialog.Click(button) : m_dialog.Key(VK_ESCAPE, true, true);
    };
  }

  // Focuses the rename window's edit box, types |text| (and Enter, which
  // the window takes before the next step) and leaves with |button|.
  std::vector<LoopScript::Step> TypeTitle(const std::wstring& text, bool enter, const wchar_t* button) {
    // Shared so the handle found by the first step reaches the third step. Each lambda is stored
    // in the step list separately.
    auto native = std::make_shared<HWND>(nullptr);
    return {[this, native] {
              auto* edit = static_cast<CEditUI*>(m_dialog.Shown(L"rename/rename_edit"));
              if (!edit) return false;
              edit->SetFocus();
              *native = edit->GetNativeWindow();
              return *native != nullptr;
            },
            [this, text, enter] {
              return m_dialog.Type(static_cast<CEditUI*>(m_dialog.Shown(L"rename/rename_edit")), text, enter);
            },
            [native] {
              MSG msg;
              // Done only when no WM_CHAR is left queued for the edit's native window. The typed
              // text, and Enter when asked, are handled before the window is left with |button|.
              return !PeekMessageW(&msg, *native, WM_CHAR, WM_CHAR, PM_NOREMOVE);
            },
            CloseWith(button)};
  }

  // A favourite with no row reads as "(gone)", so it never equals a real title in the comparisons
  // below.
  static std::wstring StoredTitle(int id) {
    std::unique_ptr<CUrlData> row(Database::Instance()->GetFavorite(id));
    return row ? std::wstring(row->GetTitle()) : L"(gone)";
  }

  // The dialog that a step of CloseWith left last.
  HWND m_lastLeft = nullptr;
};

// Each case opens one window its own way, closes it without a choice, and checks its recorded
// type, owner and corner against the button it belongs to. m_dialogs is cleared per case, so
// exactly one record is expected.
TEST_F(MainWndDialogsTest, EachWindowIsOwnedAndPlacedAsItsButtonSays) {
  ASSERT_NE(OpenActivePage(), nullptr);
  // Stored so the rename case has a favourite whose edit box shows "old title".
  int favorite = StoreFavorite(0, L"old title", L"http://renamed.example/");
  // The rects are read once. Every case's expected corner is taken from the toolbar as laid out
  // before any window opens.
  RECT star = ScreenRect(L"favor_btn"), engines = ScreenRect(L"se_btn"), empty = ScreenRect(L"empty_btn");
  struct Case {
    const char* what;
    std::function<void()> open;
    std::string type;
    bool ownedByTheMainWindow;
    // The window's top-left corner, or its top-right one when |byRightEdge|.
    POINT corner;
    bool byRightEdge;
    const wchar_t* close;  // null: Escape
    std::map<std::wstring, std::wstring> texts;
  };
  const Case cases[] = {
      {"the star button",
       [this] { Click(L"favor_btn"); },
       "FavorWnd",
       true,
       {star.right, star.bottom + 10},
       true,
       L"favor/ccbtn",
       {{L"name_edt", L"active"}, {L"url_edt", Serve("active")}}},
      {"the favourite-window topic",
       [this] {
         // The topic only waits on the bus; Tick is what lets the main window handle it and open
         // the window.
         PostBusText(kTopicShowFavorWnd, L"http://topic.example/");
         Tick();
       },
       "FavorWnd",
       true,
       {star.right, star.bottom + 10},
       true,
       L"favor/ccbtn",
       {{L"name_edt", L""}, {L"url_edt", L"http://topic.example/"}}},
      {"the rename topic",
       [this, favorite] {
         PostBusInt(kTopicShowRenameWnd, favorite);
         Tick();
       },
       "RenameWnd",
       true,
       {star.right, star.bottom + 10},
       true,
       L"rename/ccbtn",
       {{L"rename/rename_edit", L"old title"}}},
      {"the empty button",
       [this] { Click(L"empty_btn"); },
       "HistoryWnd",
       true,
       {empty.right, empty.bottom},
       true,
       L"cancel_btn",
       {}},
      {"the search-engine button",
       [this] { Click(L"se_btn"); },
       "SearchEngineWnd",
       false,
       {engines.left, engines.bottom + 3},
       false,
       nullptr,
       {}},
  };
  // Every case leaves by Cancel or Escape, so the stored favourites after each case must equal
  // this snapshot.
  const std::vector<std::wstring> stored = StoredFavorites();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_dialogs.clear();
    std::vector<const wchar_t*> read;
    // The pointers point into the keys of |c.texts|, which live in |cases| for the whole loop, so
    // the step's copies of them stay valid.
    for (const auto& text : c.texts) read.push_back(text.first.c_str());
    std::map<std::wstring, std::wstring> texts;
    LoopScript script({CloseWith(c.close, read, &texts)});
    c.open();
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(m_dialogs.size(), 1u);
    const DialogSeen& seen = m_dialogs[0];
    EXPECT_EQ(seen.type, c.type);
    // Only the search-engine window has no owner; the other four are owned by the main window.
    EXPECT_EQ(seen.owner, c.ownedByTheMainWindow ? Hwnd() : nullptr);
    EXPECT_EQ(c.byRightEdge ? seen.rect.right : seen.rect.left, c.corner.x);
    EXPECT_EQ(seen.rect.top, c.corner.y);
    EXPECT_EQ(texts, c.texts);
    // Left without a choice: nothing stored.
    EXPECT_EQ(StoredFavorites(), stored);
  }
}

// The star is set beforehand to whether the address is stored. An unlit star opens the add window;
// a lit one removes the favourite everywhere without a window, or, when the delete fails, shows a
// message box.
TEST_F(MainWndDialogsTest, TheStarButtonEndsSelectedExactlyWhenTheAddressIsAFavourite) {
  ASSERT_NE(OpenActivePage(), nullptr);
  auto* star = static_cast<COptionUI*>(Control(L"favor_btn"));
  int folder = StoreFolder(0, L"Folder");
  struct Case {
    const char* what;
    bool stored;           // a favourite, at the top and in a folder, before the click
    bool refused;          // the store refuses every delete
    const wchar_t* close;  // the button of the window that opens; null: no window
    std::vector<std::wstring> storedAfter;
    std::wstring message;  // the text of the message box that opens
  };
  // Rows from StoredFavorites read "title|url|folder", so a favourite in the folder ends with this
  // id and one at the top ends with 0.
  const std::wstring folderId = std::to_wstring(folder);
  const Case cases[] = {
      {"a new address saved with OK", false, false, L"favor/okbtn", {L"active|http://fav0.example/|0"}, L""},
      {"a new address left with Cancel", false, false, L"favor/ccbtn", {}, L""},
      {"a favourite removed wherever it is", true, false, nullptr, {}, L""},
      {"a favourite whose removal the store refuses",
       true,
       true,
       L"ensure_btn",
       {L"saved|http://fav3.example/|0", L"saved too|http://fav3.example/|" + folderId},
       LanguageManager::Instance()->GetString(L"favor/removefailed")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring url = L"http://fav" + std::to_wstring(n++) + L".example/";
    Control(L"AddressEdit")->SetText(url.c_str());
    if (c.stored) {
      StoreFavorite(0, L"saved", url);
      StoreFavorite(folder, L"saved too", url);
    }
    // The trigger makes every DELETE on favority abort with 'refused', so the removal fails and
    // both rows stay.
    if (c.refused) {
      ASSERT_GE(Database::Instance()->Exec(L"CREATE TRIGGER refuse BEFORE DELETE ON favority "
                                           L"BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                0);
    }
    // Brings the star into line with the store before the click, since the click's branch depends
    // on the star's state.
    star->Selected(c.stored, false);
    m_dialogs.clear();
    std::map<std::wstring, std::wstring> texts;
    // A removal that succeeds opens no window, so that case runs with an empty script.
    LoopScript script(c.close ? std::vector<LoopScript::Step>{CloseWith(c.close, {L"message"}, &texts)}
                              : std::vector<LoopScript::Step>{});
    Click(L"favor_btn");
    EXPECT_TRUE(script.Done());
    // Dropped before the checks, so a failing expectation cannot leave the trigger for later
    // cases. IF EXISTS because only the refused case creates it.
    Database::Instance()->Exec(L"DROP TRIGGER IF EXISTS refuse;");
    EXPECT_EQ(m_dialogs.size(), c.close ? 1u : 0u);
    if (!c.message.empty()) {
      EXPECT_EQ(texts[L"message"], c.message);
    }
    std::vector<std::wstring> storedAfter;
    // Keeps only the rows of this case's address, found by substring.
    for (const std::wstring& row : StoredFavorites()) {
      if (row.find(url) != std::wstring::npos) storedAfter.push_back(row);
    }
    EXPECT_EQ(storedAfter, c.storedAfter);
    // Lit exactly when the address is a favourite.
    EXPECT_EQ(star->IsSelected(), !c.storedAfter.empty());
  }
}

// The star's state is set once its box has closed: a page update while the
// "could not be removed" box is open leaves it lit, the favourite being
// still there.
TEST_F(MainWndDialogsTest, TheStarIsSetAfterItsBoxClosesWhateverAPageUpdateSetMeanwhile) {
  Page* page = OpenActivePage();
  ASSERT_NE(page, nullptr);
  auto* star = static_cast<COptionUI*>(Control(L"favor_btn"));
  const std::wstring url = Serve("active");
  StoreFavorite(0, L"active", url);
  // The address is a favourite, so updating the toolbar lights the star before the click.
  m_wnd->GetTabWnd()->UpdateToolbar(page);
  ASSERT_TRUE(star->IsSelected());
  ASSERT_GE(Database::Instance()->Exec(L"CREATE TRIGGER refuse BEFORE DELETE ON favority "
                                       L"BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
            0);
  bool litDuringTheBox = false;
  LoopScript script({[&] {
    if (!m_dialog.Shown(L"ensure_btn")) return false;
    // The page reports a change meanwhile.
    m_wnd->GetTabWnd()->UpdateToolbar(page);
    litDuringTheBox = star->IsSelected();
    return m_dialog.Click(L"ensure_btn");
  }});
  Click(L"favor_btn");
  Database::Instance()->Exec(L"DROP TRIGGER refuse;");
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(litDuringTheBox);
  // A non-zero id means the favourite is still in the store after the refused removal.
  EXPECT_NE(Database::Instance()->FavoriteIdByUrl(url), 0);
  EXPECT_TRUE(star->IsSelected());
}

// A favourite added from the page menu lights the star at once when it is
// the page's own address, and only then.
TEST_F(MainWndDialogsTest, ThePageMenusFavouriteOfThePagesOwnAddressLightsTheStarAtOnce) {
  Page* page = OpenActivePage();
  ASSERT_NE(page, nullptr);
  auto* star = static_cast<COptionUI*>(Control(L"favor_btn"));
  // With the topic timer stopped, bus topics are handled only when the test ticks, so each case's
  // window opens at a known point.
  KillTimer(Hwnd(), MainDuiWnd::kTopicTimerId);
  struct Case {
    const char* what;
    std::wstring link;
    bool lit;
  };
  const Case cases[] = {
      {"a link elsewhere", L"http://elsewhere.example/", false},
      {"a link to the page itself", Serve("active"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case must leave the star unlit for the second case's precondition to hold.
    ASSERT_FALSE(star->IsSelected());
    // Cleared so the previous case's dialog handle cannot make this case's step skip the new
    // window.
    m_lastLeft = nullptr;
    LoopScript script({CloseWith(L"favor/okbtn")});
    CefRefPtr<MenuParams> params = new MenuParams();
    params->flags = CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK;
    params->link = c.link;
    // The frame is the page's real address. Only a link equal to it should light the star.
    params->frame = page->GetCurrentRealUrl();
    WebClient::GetInstance()->OnContextMenuCommand(nullptr, nullptr, params.get(), MENU_ID_ADD_TO_FAVORITES,
                                                   EVENTFLAG_NONE);
    // The add window must open and be closed with OK within this tick, as the Done check right
    // after requires.
    Tick();
    EXPECT_TRUE(script.Done());
    EXPECT_NE(Database::Instance()->FavoriteIdByUrl(c.link), 0);
    EXPECT_EQ(star->IsSelected(), c.lit);
  }
}

TEST_F(MainWndDialogsTest, TheAddFavouriteWindowOverTheMainWindowIsKeptAsAPicture) {
  ASSERT_NE(OpenActivePage(), nullptr);
  // A folder nested in another fills the tree with folder icons, which the picture's yellow count
  // measures.
  StoreFolder(StoreFolder(0, L"News"), L"Local");
  WindowPicture picture;
  RECT dialog = {}, tree = {}, title = {};
  bool captured = false;
  LoopScript script({[&] {
    CControlUI* folders = m_dialog.Shown(L"favor_tree");
    CControlUI* name = m_dialog.Shown(L"name_edt");
    if (!folders || !name) return false;
    tree = folders->GetPos();
    title = name->GetPos();
    // Two points map the RECT from the dialog's client coordinates to the screen, the same
    // coordinates ScreenRect and the picture counts use.
    for (RECT* rc : {&tree, &title})
      MapWindowPoints(m_dialog.DialogHwnd(), nullptr, reinterpret_cast<POINT*>(rc), 2);
    GetWindowRect(m_dialog.DialogHwnd(), &dialog);
    // Paints the main window now, so its toolbar is drawn in the capture and not left pending.
    UpdateWindow(Hwnd());
    captured = CaptureWindows({Hwnd(), m_dialog.DialogHwnd()}, &picture);
    return m_dialog.Click(L"favor/ccbtn");
  }});
  Click(L"favor_btn");
  ASSERT_TRUE(script.Done());
  ASSERT_TRUE(captured);
  EXPECT_TRUE(SavePng(picture, ArtifactPath(L"mainwnd_add_favorite.png")));
  // Under the star, its right edge at the star's; the folders' icons and the
  // page's title in the window; the toolbar beside it.
  RECT star = ScreenRect(L"favor_btn");
  EXPECT_EQ(dialog.right, star.right);
  EXPECT_EQ(dialog.top, star.bottom + 10);
  // The tree must hold more than 2*60 folder-yellow pixels; the title box and the home button must
  // each show dark pixels.
  EXPECT_GT(picture.Count(tree, IsFolderYellow), 2 * 60);
  EXPECT_GT(picture.Count(title, IsDark), 20);
  EXPECT_GT(picture.Count(ScreenRect(L"home_go"), IsDark), 10);
}

TEST_F(MainWndDialogsTest, TheFavouriteWindowTopicOpensAWindowForEachAddressInTurn) {
  KillTimer(Hwnd(), MainDuiWnd::kTopicTimerId);
  std::map<std::wstring, std::wstring> first, second;
  LoopScript script({CloseWith(L"favor/okbtn", {L"name_edt", L"url_edt"}, &first),
                     CloseWith(L"favor/okbtn", {L"name_edt", L"url_edt"}, &second)});
  // Both topics are posted before one Tick. The two CloseWith steps then see two separate windows
  // in turn, the first with the address and the second with an empty one.
  PostBusText(kTopicShowFavorWnd, L"http://f.example/");
  PostBusText(kTopicShowFavorWnd, L"");
  Tick();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(m_dialogs.size(), 2u);
  EXPECT_EQ(first,
            (std::map<std::wstring, std::wstring>{{L"name_edt", L""}, {L"url_edt", L"http://f.example/"}}));
  EXPECT_EQ(second, (std::map<std::wstring, std::wstring>{{L"name_edt", L""}, {L"url_edt", L""}}));
  // OK stores the address at the top level; without an address it stores
  // nothing.
  EXPECT_EQ(StoredFavorites(), std::vector<std::wstring>{L"|http://f.example/|0"});
}

TEST_F(MainWndDialogsTest, ARenameIsStoredAndTheBarRefreshedOnTheNextTickOnlyWhenTheTitleChanges) {
  KillTimer(Hwnd(), MainDuiWnd::kTopicTimerId);
  struct Case {
    const char* what;
    std::vector<LoopScript::Step> steps;
    std::wstring stored;
  };
  const Case cases[] = {
      {"OK with a new title", TypeTitle(L"new title", false, L"rename/okbtn"), L"new title"},
      {"OK without editing", {CloseWith(L"rename/okbtn")}, L"old title"},
      {"Cancel after editing", TypeTitle(L"new title", false, L"rename/ccbtn"), L"old title"},
      {"Enter, then Cancel", TypeTitle(L"new title", true, L"rename/ccbtn"), L"old title"},
      {"OK with an empty title", TypeTitle(L"", false, L"rename/okbtn"), L"old title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int id = StoreFavorite(0, L"old title", L"http://rename.example/");
    // The bar must be on show for its refresh to be observed.
    m_wnd->ShowFavorBar();
    PumpPending();
    ASSERT_NE(Control(L"favor_bar"), nullptr);
    // A marker on the bar. A refresh resets or rebuilds it, so the marker being gone signals that
    // the bar refreshed.
    Control(L"favor_bar")->SetUserData(L"before");
    m_dialogs.clear();
    LoopScript script(c.steps);
    PostBusInt(kTopicShowRenameWnd, id);
    // The tick that runs the window; the refresh it asks for comes after.
    SendMessageW(Hwnd(), WM_TIMER, MainDuiWnd::kTopicTimerId, 0);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(StoredTitle(id), c.stored);
    EXPECT_EQ(Control(L"favor_bar")->GetUserData(), L"before");
    // This tick carries out the refresh; it changes the bar only in the cases that stored a new
    // title.
    Tick();
    bool changed = c.stored != L"old title";
    EXPECT_EQ(Control(L"favor_bar")->GetUserData() != L"before", changed);
    if (changed) {
      CControlUI* shown =
          m_wnd->GetPaintManager()->FindSubControlByName(Control(L"favor_bar"), L"favor_item_btn");
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->GetToolTip(), L"new title");
    }
    // Removed so the next case stores a fresh favourite with "old title" again.
    Database::Instance()->DeleteFavorite(id);
  }

  // A favourite that is gone opens nothing.
  m_dialogs.clear();
  // No favourite has this id, so the topic must open no window.
  PostBusInt(kTopicShowRenameWnd, 999);
  Tick();
  EXPECT_TRUE(m_dialogs.empty());
}

TEST_F(MainWndDialogsTest, OnlyAClickedEngineIsStoredWithItsIcon) {
  Database* db = Database::Instance();
  // The first step of the no-choice cases: it waits until the engine window shows its buttons
  // before the next step acts.
  auto shown = [this] { return m_dialog.Shown(L"baidu_btn") != nullptr; };
  auto click = [this](const wchar_t* button) {
    return std::vector<LoopScript::Step>{[this, button] { return m_dialog.Click(button); }};
  };
  struct Case {
    const char* what;
    std::vector<LoopScript::Step> steps;
    std::wstring engine;
    std::wstring icon;
  };
  const Case cases[] = {
      {"Baidu", click(L"baidu_btn"), L"baidu", L"Toolbar\\baidu_22px.png"},
      {"360", click(L"so_btn"), L"so", L"Toolbar\\360_22px.png"},
      {"Sogou", click(L"sogou_btn"), L"sogou", L"Toolbar\\sogou_22px.png"},
      {"Google", click(L"google_btn"), L"google", L"Toolbar\\google_22px.png"},
      {"Escape", {shown, [this] { return m_dialog.Key(VK_ESCAPE, true, true); }}, L"local", L"unchanged"},
      {"a WM_QUIT from elsewhere",
       {shown,
        [] {
          // A quit message from outside the window's loop: the window must close with the engine
          // and icon left unchanged.
          PostQuitMessage(0);
          return true;
        }},
       L"local",
       L"unchanged"},
      {"a click back in the main window",
       {shown,
        [this] {
          SetForegroundWindow(Hwnd());
          return true;
        }},
       L"local",
       L"unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the "local" engine, so a case that stores nothing must read "local"
    // afterwards.
    ASSERT_EQ(db->SetSearchEngine(L"local"), 0);
    // A marker icon. It changes only when a clicked engine sets its own icon.
    Control(L"searchmini_btn")->SetBkImage(L"unchanged");
    m_dialogs.clear();
    LoopScript script(c.steps);
    Click(L"se_btn");
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(m_dialogs.size(), 1u);
    std::wstring engine;
    db->GetInfo(L"search_engine", &engine);
    EXPECT_EQ(engine, c.engine);
    EXPECT_EQ(std::wstring(Control(L"searchmini_btn")->GetBkImage()), c.icon);
    LoopScript::DrainStallQuit();
    // Returns the foreground to the main window before the next case opens a window of its own.
    SetForegroundWindow(Hwnd());
  }
}

}  // namespace
