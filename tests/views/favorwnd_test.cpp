// The add-favourite window: the folder tree, adding into a chosen or a new
// folder, renaming folders in place, and what is stored for each way out.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "data/database.h"
#include "tests/support/components/window_capture.h"
#include "tests/support/data/stored_favorites.h"
#include "tests/views/dialog_fixture.h"
#include "views/dialogs.h"

namespace {

// Each test starts from the same four stored rows and drives the modal window with LoopScript
// steps. The helpers read the tree and the table from inside those steps. The expectations rely on
// the stored ids: News 1, Local 2, paper 3, Work 4, and 5 for the next folder added.
class FavorWndTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // No id is given, so the shipped language folder is used and whichever language is current
    // stays in effect.
    UseLanguages();
    // The order of these four calls fixes the ids that kBefore and the tests' expectations depend
    // on; Local and paper both get News as parent, which is stored as 1.
    news = StoreFolder(0, L"News");
    local = StoreFolder(news, L"Local \"town\"");
    StoreFavorite(news, L"paper", L"http://paper.example/");
    StoreFolder(0, L"Work");
  }

  CTreeViewUI* Tree() const {
    // Null until the dialog has built its tree, which lets a first step wait for the window to be
    // ready by returning Tree() != nullptr.
    CControlUI* tree = Shown(L"favor_tree");
    return tree ? static_cast<CTreeViewUI*>(tree->GetInterface(L"TreeView")) : nullptr;
  }
  // The tree's rows: each node's text, indented by two spaces a level.
  std::vector<std::wstring> TreeRows() const {
    std::vector<std::wstring> rows;
    CTreeViewUI* tree = Tree();
    // A missing tree gives no rows, so the result is an empty vector and nothing is dereferenced.
    for (int i = 0; tree && i < tree->GetCount(); ++i) {
      auto* node = static_cast<CTreeNodeUI*>(tree->GetItemAt(i)->GetInterface(L"TreeNode"));
      // For example, the root is at level 0 and gives its bare text, News at level 1 gives "
      // News", and Local at level 2 gives "    Local \"town\"".
      if (node) rows.push_back(std::wstring(node->GetTreeLevel() * 2, L' ') + node->GetText());
    }
    return rows;
  }
  // The node showing the folder |id| (0: the root).
  CTreeNodeUI* NodeOf(int id) const {
    CTreeViewUI* tree = Tree();
    for (int i = 0; tree && i < tree->GetCount(); ++i) {
      auto* node = static_cast<CTreeNodeUI*>(tree->GetItemAt(i)->GetInterface(L"TreeNode"));
      // Folders are matched on the node's tag; the tests treat the root as tagged 0, which is why
      // NodeOf(0) chooses it.
      if (node && static_cast<int>(node->GetTag()) == id) return node;
    }
    return nullptr;
  }
  // The in-place editor on show, focused and typed in; null otherwise.
  CEditUI* Editor() const {
    CControlUI* editor = Shown(L"favor_edt");
    auto* edit = editor ? static_cast<CEditUI*>(editor->GetInterface(L"Edit")) : nullptr;
    // The edit control counts as open only while it has a native window, the state in which typing
    // reaches it; otherwise this returns null so a step can keep waiting.
    return edit && edit->GetNativeWindow() ? edit : nullptr;
  }
  // True only while a dialog exists and the editor control has left its manager entirely, so once
  // the window is closed this is false.
  bool EditorGone() const { return Dialog() && !Dialog()->GetManager()->FindControl(L"favor_edt"); }
  // Every row of the table, "title|url|parent|folder", in id order.
  std::vector<std::wstring> Stored() const {
    std::vector<std::wstring> rows;
    // Ids 1 to 99 are probed one by one, and missing ids are skipped; the unique_ptr deletes each
    // returned row.
    for (int id = 1; id < 100; ++id) {
      std::unique_ptr<CUrlData> row(Database::Instance()->GetFavorite(id));
      if (!row) continue;
      rows.push_back(std::wstring(row->GetTitle()) + L"|" + row->GetUrl() + L"|" +
                     std::to_wstring(row->GetParentId()) + L"|" + (row->IsFolder() ? L"folder" : L"page"));
    }
    return rows;
  }
  std::wstring ClassName() const {
    wchar_t name[64] = {};
    ::GetClassNameW(DialogHwnd(), name, 64);
    return name;
  }
  // A click on the control |name| posted to the window: a step that opens
  // a message box returns at once, and that box's loop runs the next steps.
  bool PostClick(const wchar_t* name) const {
    CControlUI* control = Shown(name);
    if (!control) return false;
    const RECT& rc = control->GetPos();
    // The centre of the control, for example rc {10,20,50,40} gives the point (30,30).
    LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::PostMessageW(DialogHwnd(), WM_MOUSEMOVE, 0, at);
    ::PostMessageW(DialogHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(DialogHwnd(), WM_LBUTTONUP, 0, at);
    return true;
  }
  void Show(const std::wstring& title, const std::wstring& url) {
    // No owner; the window is placed so that its top-right corner lies at (900,80), which the
    // first test checks.
    ShowFavorWnd(nullptr, title, url, POINT{900, 80});
  }

  int news = 0, local = 0;
  // The table as SetUp leaves it, in id order; each test appends what it expects to be added.
  const std::vector<std::wstring> kBefore = {L"News||0|folder", L"Local \"town\"||1|folder",
                                             L"paper|http://paper.example/|1|page", L"Work||0|folder"};
};

TEST_F(FavorWndTest, TheWindowShowsItsTextsAndTheFolderTree) {
  std::vector<std::wstring> rows;
  std::wstring title, url;
  RECT place = {};
  // The first step waits for the tree; the second reads everything and cancels, so the window
  // closes without storing anything.
  LoopScript script({[this] { return Tree() != nullptr; },
                     [&] {
                       rows = TreeRows();
                       title = Shown(L"name_edt")->GetText();
                       url = Shown(L"url_edt")->GetText();
                       ::GetWindowRect(DialogHwnd(), &place);
                       return Click(L"favor/ccbtn");
                     }});
  // A non-ASCII title goes into the name field unchanged.
  Show(L"首页", L"http://home.example/");
  EXPECT_TRUE(script.Done());
  std::wstring root = LanguageManager::Instance()->GetString(L"favor/folder");
  // The root shows the language's folder text, and the stored folders are nested under it by
  // parent.
  EXPECT_EQ((std::vector<std::wstring>{root, L"  News", L"    Local \"town\"", L"  Work"}), rows);
  EXPECT_EQ(L"首页", title);
  EXPECT_EQ(L"http://home.example/", url);
  // GetWindowRect gives screen coordinates, so these check the placement at the point Show passes.
  EXPECT_EQ(900, place.right);
  EXPECT_EQ(80, place.top);
}

// The pictures carry their own words: the controls that show them get no
// text over them, while the label above the tree says where the favourite
// goes.
TEST_F(FavorWndTest, ControlsShowingAPictureGetNoTextOverIt) {
  std::vector<std::wstring> texts;
  std::wstring saveTo;
  LoopScript script(
      {[this] { return Tree() != nullptr; },
       [&] {
         for (const wchar_t* name : {L"favor/favor", L"favor/newfold", L"favor/okbtn", L"favor/ccbtn"})
           texts.push_back(Shown(name) ? std::wstring(Shown(name)->GetText()) : L"missing");
         // Only this label carries a language string as its text.
         saveTo = Shown(L"favor/titledef")->GetText();
         return Click(L"favor/ccbtn");
       }});
  Show(L"首页", L"http://home.example/");
  EXPECT_TRUE(script.Done());
  EXPECT_EQ((std::vector<std::wstring>{L"", L"", L"", L""}), texts);
  EXPECT_EQ(LanguageManager::Instance()->GetString(L"favor/titledef"), saveTo);
}

TEST_F(FavorWndTest, WhatIsStoredForEachWayOut) {
  struct Case {
    const char* what;
    std::wstring url;
    std::vector<LoopScript::Step> steps;
    std::vector<std::wstring> added;
  };
  // All cases run in one database, and expected grows by each case's added rows, so a case that
  // wrongly stored something fails every later comparison too.
  const Case cases[] = {
      {"OK stores it at the top level",
       L"http://a.example/",
       {[this] { return Click(L"favor/okbtn"); }},
       {L"标题|http://a.example/|0|page"}},
      {"OK stores it in the chosen folder",
       L"http://b.example/",
       {[this] { return ClickControl(NodeOf(local)); }, [this] { return Click(L"favor/okbtn"); }},
       {L"标题|http://b.example/|2|page"}},
      {"cancel stores nothing", L"http://c.example/", {[this] { return Click(L"favor/ccbtn"); }}, {}},
      {"OK without an address stores nothing", L"", {[this] { return Click(L"favor/okbtn"); }}, {}},
      {"a WM_QUIT stores nothing",
       L"http://d.example/",
       {[this] { return Tree() != nullptr; },
        [] {
          ::PostQuitMessage(0);
          return true;
        }},
       {}},
  };
  std::vector<std::wstring> expected = kBefore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopScript script(c.steps);
    Show(L"标题", c.url);
    EXPECT_TRUE(script.Done());
    // Every way out, including the quit, must leave the window destroyed.
    EXPECT_FALSE(::IsWindow(DialogHwnd()));
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(expected, Stored());
    // Called between cases as TearDown does, before the next case's script runs its dialog.
    LoopScript::DrainStallQuit();
  }
}

TEST_F(FavorWndTest, ANewFolderIsStoredAtOnceAndNamedInPlace) {
  std::wstring newName = LanguageManager::Instance()->GetString(L"favor/newfold");
  std::vector<std::wstring> rows;
  // News is chosen first, so the new folder is made inside it and its editor opens; typing Sport
  // with Enter names it.
  LoopScript script({[this] { return ClickControl(NodeOf(news)); },
                     [this] { return Click(L"favor/newfold"); },
                     [this] { return Type(Editor(), L"Sport", true); }, [this] { return EditorGone(); },
                     [&] {
                       rows = TreeRows();
                       // The new folder, then OK: the favourite goes into it.
                       return ClickControl(NodeOf(5));
                     },
                     [this] { return Click(L"favor/okbtn"); }});
  Show(L"比分", L"http://score.example/");
  EXPECT_TRUE(script.Done());
  std::wstring root = LanguageManager::Instance()->GetString(L"favor/folder");
  EXPECT_EQ((std::vector<std::wstring>{root, L"  News", L"    Local \"town\"", L"    Sport", L"  Work"}),
            rows);
  std::vector<std::wstring> expected = kBefore;
  expected.push_back(L"Sport||1|folder");
  // The page's parent is 5, the folder created in this same run of the window.
  expected.push_back(L"比分|http://score.example/|5|page");
  EXPECT_EQ(expected, Stored());
  // Checks that the language string exists, since the test above does not compare against it.
  EXPECT_FALSE(newName.empty());
}

TEST_F(FavorWndTest, ANewFolderStaysWhenTheWindowIsCancelled) {
  LoopScript script({[this] { return Click(L"favor/newfold"); }, [this] { return Editor() != nullptr; },
                     [this] { return Click(L"favor/ccbtn"); }});
  Show(L"", L"");
  EXPECT_TRUE(script.Done());
  std::vector<std::wstring> expected = kBefore;
  // No node was chosen, so the folder lands at the top level (parent 0) under the language's
  // default name, and cancelling does not remove it.
  expected.push_back(LanguageManager::Instance()->GetString(L"favor/newfold") + L"||0|folder");
  EXPECT_EQ(expected, Stored());
}

TEST_F(FavorWndTest, AFolderThatCannotBeStoredAddsNothingAndIsReported) {
  struct Case {
    const char* what;
    int chosen;  // the folder the new one goes into
    std::function<void()> refuse;
  };
  const Case cases[] = {
      {"the chosen folder went behind the window's back", local,
       [this] { Database::Instance()->DeleteFavoriteFolder(local); }},
      {"the store refuses every new row", news,
       [] {
         // The trigger aborts every insert into favority, so adding a folder fails whatever folder
         // is chosen.
         ASSERT_GE(Database::Instance()->Exec(L"CREATE TRIGGER refuse BEFORE INSERT ON favority "
                                              L"BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                   0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t rowsBefore = 0, rowsAfter = 0;
    std::wstring message;
    bool openAfter = false;
    LoopScript script({[&] { return ClickControl(NodeOf(c.chosen)); },
                       [&] {
                         // The refusal is set up only after the node is chosen, inside the
                         // window's loop, so the tree still shows the folder.
                         c.refuse();
                         rowsBefore = TreeRows().size();
                         // Posted: the message box's loop runs the next steps.
                         return PostClick(L"favor/newfold");
                       },
                       [&] {
                         // Keeps returning false until the message box is the current dialog and
                         // its button is found, so the step waits for the box.
                         if (ClassName() != L"ZRMessageBox" || !Shown(L"ensure_btn")) return false;
                         message = Shown(L"message")->GetText();
                         return Click(L"ensure_btn");
                       },
                       [&] {
                         // Waits until the box has closed and the favourite window is current
                         // again.
                         if (ClassName() != L"ZRFavorWnd") return false;
                         openAfter = ::IsWindowVisible(DialogHwnd()) != FALSE;
                         rowsAfter = TreeRows().size();
                         return Click(L"favor/ccbtn");
                       }});
    Show(L"", L"");
    EXPECT_TRUE(script.Done());
    // The script finished because every step ran, not because it gave up waiting.
    EXPECT_FALSE(script.Stalled());
    EXPECT_EQ(LanguageManager::Instance()->GetString(L"favor/newfoldfailed"), message);
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(openAfter);
    // The tree has the same number of rows as before the failed attempt: no node was added for the
    // refused folder.
    EXPECT_EQ(rowsBefore, rowsAfter);
    // IF EXISTS because only the second case creates the trigger.
    Database::Instance()->Exec(L"DROP TRIGGER IF EXISTS refuse;");
  }
  // What is stored: the first case's folder is gone, nothing was added.
  EXPECT_EQ((std::vector<std::wstring>{L"News||0|folder", L"paper|http://paper.example/|1|page",
                                       L"Work||0|folder"}),
            Stored());
}

TEST_F(FavorWndTest, AFavouriteTheStoreRefusesIsReportedAndTheWindowStays) {
  std::wstring message, classAfter;
  bool openAfter = false;
  std::vector<std::wstring> storedWhileOpen;
  // The same lookup as ClassName().
  auto className = [this] {
    wchar_t name[64] = {};
    ::GetClassNameW(DialogHwnd(), name, 64);
    return std::wstring(name);
  };
  LoopScript script({[this] { return ClickControl(NodeOf(local)); },
                     [this] {
                       // The chosen folder goes meanwhile (another window on the
                       // same profile deletes it).
                       Database::Instance()->DeleteFavoriteFolder(local);
                       // Posted: the message box's loop runs the next steps.
                       CControlUI* ok = Shown(L"favor/okbtn");
                       if (!ok) return false;
                       const RECT& rc = ok->GetPos();
                       LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
                       ::PostMessageW(DialogHwnd(), WM_MOUSEMOVE, 0, at);
                       ::PostMessageW(DialogHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
                       ::PostMessageW(DialogHwnd(), WM_LBUTTONUP, 0, at);
                       return true;
                     },
                     [&] {
                       // Waits for the message box before reading its text and closing it.
                       if (className() != L"ZRMessageBox" || !Shown(L"ensure_btn")) return false;
                       message = Shown(L"message")->GetText();
                       return Click(L"ensure_btn");
                     },
                     [&] {
                       if (className() != L"ZRFavorWnd") return false;
                       openAfter = ::IsWindowVisible(DialogHwnd()) != FALSE;
                       // Read after the first OK, to show that the refused attempt stored nothing.
                       storedWhileOpen = Stored();
                       // Another folder, and OK again.
                       return ClickControl(NodeOf(0));
                     },
                     [this] { return Click(L"favor/okbtn"); }});
  Show(L"标题", L"http://refused.example/");
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.Stalled());
  EXPECT_EQ(LanguageManager::Instance()->GetString(L"favor/savefailed"), message);
  EXPECT_FALSE(message.empty());
  EXPECT_TRUE(openAfter);
  // The folder went with its contents; nothing was stored on the first OK.
  const std::vector<std::wstring> left = {L"News||0|folder", L"paper|http://paper.example/|1|page",
                                          L"Work||0|folder"};
  EXPECT_EQ(left, storedWhileOpen);
  std::vector<std::wstring> expected = left;
  // Parent 0: the page the second OK stored at the root.
  expected.push_back(L"标题|http://refused.example/|0|page");
  EXPECT_EQ(expected, Stored());
  // The successful OK closes and destroys the window.
  EXPECT_FALSE(::IsWindow(DialogHwnd()));
}

TEST_F(FavorWndTest, FoldersAreRenamedInPlace) {
  struct Case {
    const char* what;
    std::vector<LoopScript::Step> finish;  // after typing into the editor
    std::wstring shown;
    std::wstring stored;
  };
  const Case cases[] = {
      {"Enter stores the name", {[this] { return Type(Editor(), L"Press", true); }}, L"Press", L"Press"},
      {"leaving the editor stores the name",
       {[this] { return Type(Editor(), L"Media", false); }, [this] { return ClickControl(NodeOf(0)); }},
       L"Media",
       L"Media"},
      {"an emptied name keeps the old one", {[this] { return Type(Editor(), L"", true); }}, L"News", L"News"},
      {"an emptied name, then leaving the editor, keeps the old one",
       {[this] { return Type(Editor(), L"", false); }, [this] { return ClickControl(NodeOf(0)); }},
       L"News",
       L"News"},
      {"a name of spaces only keeps the old one",
       {[this] { return Type(Editor(), L"   ", true); }},
       L"News",
       L"News"},
      {"a name of spaces only, then leaving the editor, keeps the old one",
       {[this] { return Type(Editor(), L" \u3000 ", false); }, [this] { return ClickControl(NodeOf(0)); }},
       L"News",
       L"News"},
      {"a name with spaces around words is a name",
       {[this] { return Type(Editor(), L" Daily news ", true); }},
       L" Daily news ",
       L" Daily news "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a folder named News again, whatever the case before left stored.
    CUrlData reset;
    reset.SetFolder(true);
    reset.SetId(news);
    reset.SetTitle(L"News");
    ASSERT_EQ(0, Database::Instance()->SaveFavorite(&reset));
    std::wstring shown;
    bool editorGone = false;
    // One click chooses News, a double click on the chosen node opens the editor, and the third
    // step waits for it to open.
    std::vector<LoopScript::Step> steps = {[this] { return ClickControl(NodeOf(news)); },
                                           [this] { return DoubleClickControl(NodeOf(news)); },
                                           [this] { return Editor() != nullptr; }};
    steps.insert(steps.end(), c.finish.begin(), c.finish.end());
    // Every case, whether it ends with Enter or with a click elsewhere, must close the editor
    // before the result is read.
    steps.push_back([this] { return EditorGone(); });
    steps.push_back([&] {
      // The shown text is read after the editor has gone, so it is the name the node kept.
      shown = NodeOf(news)->GetText();
      editorGone = EditorGone();
      return Click(L"favor/ccbtn");
    });
    LoopScript script(steps);
    Show(L"", L"");
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(editorGone);
    EXPECT_EQ(c.shown, shown);
    std::unique_ptr<CUrlData> row(Database::Instance()->GetFavorite(news));
    ASSERT_TRUE(row);
    // The stored title must match what the node shows, including an unchanged old name.
    EXPECT_EQ(c.stored, row->GetTitle());
  }
}

// A folder name the store refuses: the skinned box says so, over the
// window, and the name stays in the editor, where Enter stores it once the
// store takes it.
TEST_F(FavorWndTest, AFolderNameTheStoreRefusesIsSaidAndStaysInTheEditor) {
  struct Case {
    const char* what;
    // False means the rename is ended by clicking the root instead of pressing Enter.
    bool enter;  // Enter, else a click elsewhere
  };
  const Case cases[] = {{"Enter", true}, {"leaving the editor", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The trigger aborts every update to favority, so renaming the folder fails.
    ASSERT_GE(Database::Instance()->Exec(L"CREATE TRIGGER refuse BEFORE UPDATE ON favority "
                                         L"BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              0);
    HWND window = nullptr, boxOwner = nullptr;
    std::wstring said, kept, shownWhileRefused, shown;
    int boxes = 0;
    LoopScript script(
        {[this] { return ClickControl(NodeOf(news)); }, [this] { return DoubleClickControl(NodeOf(news)); },
         [&] {
           if (!Editor()) return false;
           window = DialogHwnd();
           // The key and the click are posted: the box runs its loop once
           // the step is over.
           return Type(Editor(), L"Refused", c.enter) && (c.enter || PostClickControl(NodeOf(0)));
         },
         [&] {
           // The box is a different window, so this step waits until the current dialog handle has
           // changed and a message is shown.
           if (DialogHwnd() == window || !Shown(L"message")) return false;
           ++boxes;
           // Checked below to be the favourite window, so the box sits over it.
           boxOwner = ::GetWindow(DialogHwnd(), GW_OWNER);
           said = Shown(L"message")->GetText();
           return Click(L"ensure_btn");
         },
         [&] {
           // Only once the favourite window is current again, and its editor is still there, can
           // this step go on.
           CControlUI* editor = DialogHwnd() == window ? Shown(L"favor_edt") : nullptr;
           if (!editor) return false;
           kept = editor->GetText();
           shownWhileRefused = NodeOf(news)->GetText();
           // The trigger is dropped before Enter is pressed again, so this second attempt is
           // stored.
           Database::Instance()->Exec(L"DROP TRIGGER refuse;");
           // Focus returns to the editor so that Editor() finds it ready for typing.
           editor->SetFocus();
           return Editor() && Type(Editor(), L"Refused", true);
         },
         [this] { return EditorGone(); },
         [&] {
           shown = NodeOf(news)->GetText();
           return Click(L"favor/ccbtn");
         }});
    Show(L"", L"");
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(1, boxes);
    EXPECT_EQ(window, boxOwner);
    EXPECT_EQ(LanguageManager::Instance()->GetString(L"favor/renamefailed"), said);
    EXPECT_FALSE(said.empty());
    // The refused text stayed in the editor, while the node still showed News.
    EXPECT_EQ(L"Refused", kept);
    EXPECT_EQ(L"News", shownWhileRefused);
    EXPECT_EQ(L"Refused", shown);
    std::unique_ptr<CUrlData> row(Database::Instance()->GetFavorite(news));
    ASSERT_TRUE(row);
    EXPECT_EQ(std::wstring(L"Refused"), row->GetTitle());
    // Back to the old name for the next case.
    CUrlData reset;
    reset.SetFolder(true);
    reset.SetId(news);
    reset.SetTitle(L"News");
    // The rename was stored, so News is restored before the next case runs.
    ASSERT_EQ(0, Database::Instance()->SaveFavorite(&reset));
  }
}

TEST_F(FavorWndTest, TheRootAndUnchosenNodesAreNotRenamed) {
  int editorsSeen = 0;
  auto countEditor = [&] {
    // Counts an editor whenever the control exists at all, open or not, and always lets the script
    // go on.
    if (Dialog()->GetManager()->FindControl(L"favor_edt")) ++editorsSeen;
    return true;
  };
  // The root is double-clicked without first being chosen; the expectation is that no editor
  // opens.
  LoopScript script({[this] { return DoubleClickControl(NodeOf(0)); }, countEditor,
                     // A double click that lands on a node other than the one chosen.
                     [this] { return ClickControl(NodeOf(news)); },
                     [this] {
                       // News is chosen, but the double click lands in the middle of Local.
                       const RECT& rc = NodeOf(local)->GetPos();
                       LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
                       ::SendMessageW(DialogHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
                       ::SendMessageW(DialogHwnd(), WM_LBUTTONUP, 0, at);
                       return true;
                     },
                     countEditor, [this] { return Click(L"favor/ccbtn"); }});
  Show(L"", L"");
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(0, editorsSeen);
}

TEST_F(FavorWndTest, ANewFolderIsScrolledIntoView) {
  // Thirty more top-level folders make the tree longer than its view, so it has to scroll.
  for (int i = 0; i < 30; ++i) StoreFolder(0, L"Folder " + std::to_wstring(i));
  bool visible = false;
  LoopScript script({[this] { return ClickControl(NodeOf(0)); }, [this] { return Click(L"favor/newfold"); },
                     [&] {
                       CTreeViewUI* tree = Tree();
                       // The root is chosen, so the new folder is appended after every other
                       // top-level folder and is the tree's last row.
                       CControlUI* last = tree ? tree->GetItemAt(tree->GetCount() - 1) : nullptr;
                       if (!last) return false;
                       ::UpdateWindow(DialogHwnd());
                       RECT view = tree->GetPos(), row = last->GetPos();
                       // The tree must have scrolled down, and the last row must lie fully within
                       // the tree's rectangle.
                       visible =
                           tree->GetScrollPos().cy > 0 && row.top >= view.top && row.bottom <= view.bottom;
                       return visible;
                     },
                     [this] { return Click(L"favor/ccbtn"); }});
  Show(L"", L"");
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(visible);
}

TEST_F(FavorWndTest, TheWindowIsKeptAsAPicture) {
  // The shipped files are loaded already: the language is chosen here, not
  // left to the registry that tests running beside this one write.
  ASSERT_EQ(0, LanguageManager::Instance()->SetLanguage(L"china"));
  WindowPicture picture;
  RECT tree = {}, ok = {}, title = {}, heading = {};
  std::wstring headingImage;
  bool captured = false;
  LoopScript script({[this] { return ClickControl(NodeOf(local)); },
                     [&] {
                       ::UpdateWindow(DialogHwnd());
                       tree = Tree()->GetPos();
                       ok = Shown(L"favor/okbtn")->GetPos();
                       title = Shown(L"name_edt")->GetPos();
                       heading = Shown(L"favor/favor")->GetPos();
                       headingImage = Shown(L"favor/favor")->GetBkImage();
                       for (RECT* rc : {&tree, &ok, &title, &heading})
                         ::MapWindowPoints(DialogHwnd(), nullptr, reinterpret_cast<POINT*>(rc), 2);
                       captured = CaptureWindows({DialogHwnd()}, &picture);
                       return Click(L"favor/ccbtn");
                     }});
  Show(L"维洛浏览器首页", L"http://home.example/");
  ASSERT_TRUE(script.Done());
  ASSERT_TRUE(captured);
  // Saved as an artifact, so a failure can be looked at.
  EXPECT_TRUE(SavePng(picture, ArtifactPath(L"add_favorite.png")));
  // The folder tree's icons, the title's text, the heading's words and the
  // OK button's picture.
  EXPECT_GT(picture.Count(tree, IsFolderYellow), 3 * 60);
  EXPECT_GT(picture.Count(title, IsDark), 40);
  // The heading's picture is the one for the chosen language, as the test above says the pictures
  // carry their own words.
  EXPECT_EQ(L"LangPic\\CN\\bookmark_title.png", headingImage);
  EXPECT_GT(picture.Count(heading, IsDark), 60);
  EXPECT_GT(picture.Count(ok,
                          [](uint32_t p) {
                            // Red comes from bits 16 to 23 and blue from the low byte of each
                            // pixel.
                            int r = (p >> 16) & 0xFF, b = p & 0xFF;
                            return b > 150 && r < 120;
                          }),
            (ok.right - ok.left) * (ok.bottom - ok.top) / 3);
}

}  // namespace
