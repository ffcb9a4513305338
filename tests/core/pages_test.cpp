#include <map>
#include <string>
#include <vector>

#include "core/browserurl.h"
#include "core/page.h"
#include "core/pages.h"
#include "tests/core/pages_fixture.h"
#include "tests/support/base/fake_system.h"

namespace {

// Takes a quit message out of this thread's queue: true when there was one.
bool QuitPosted() {
  MSG msg;
  return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

class PagesTest : public PageModelTest {
 protected:
  void SetUp() override {
    PageModelTest::SetUp();
    if (HasFatalFailure()) return;
    pages.SetTabWnd(&strip);
  }

  // Opens Chromium pages named by the letters of |names|, as the engine
  // client does when their browsers exist.
  void OpenPages(const std::wstring& names) {
    for (wchar_t name : names) {
      FakeCefBody* body = new FakeCefBody();
      bodies.emplace_back(body);
      Page* page = pages.CreateCefPage(body);
      body->SetPage(page);
      byName[name] = page;
      nameOf[page] = name;
    }
  }
  Page* P(wchar_t name) { return byName[name]; }
  std::wstring Names(const std::vector<Page*>& list) {
    std::wstring out;
    for (Page* page : list) out += nameOf.count(page) ? nameOf[page] : L'?';
    return out;
  }
  std::wstring Tabs() {
    std::vector<Page*> list;
    for (int i = 0; i < pages.Count(); ++i) list.push_back(pages.GetAt(i));
    return Names(list);
  }
  std::wstring Bar() { return Names(strip.BarPages()); }
  std::wstring History() { return Names(pages.GetActivationHistory()); }
  std::wstring Active() { return pages.GetActive() ? std::wstring(1, nameOf[pages.GetActive()]) : L"-"; }
  // What the strip was asked since the last call: "+a" insert, "*a" select,
  // "-a" remove, "*-" select nothing.
  std::wstring StripCalls() {
    std::wstring out;
    for (auto& call : strip.calls) {
      wchar_t kind = call.first == L"insert" ? L'+' : call.first == L"select" ? L'*' : L'-';
      out += kind;
      out += call.second ? nameOf[call.second] : L'-';
    }
    strip.calls.clear();
    return out;
  }
  // Whose navigation list the strip follows.
  std::wstring Followed() {
    for (auto& entry : byName) {
      if (pages.Contains(entry.second) && strip.GetPublisher() == entry.second->GetNavigationList())
        return std::wstring(1, entry.first);
    }
    return strip.GetPublisher() ? L"?" : L"-";
  }
  bool IsSelected(wchar_t name) { return P(name)->GetTab()->GetOption()->IsSelected(); }

  FakeTabStrip strip;
  Pages pages;
  std::vector<std::unique_ptr<FakeCefBody>> bodies;
  std::map<wchar_t, Page*> byName;
  std::map<Page*, wchar_t> nameOf;
};

TEST_F(PagesTest, NewPagesGoLastAndBecomeActive) {
  EXPECT_EQ(nullptr, pages.GetActive());
  EXPECT_EQ(nullptr, pages.GetAt(0));
  OpenPages(L"abc");
  EXPECT_EQ(L"abc", Tabs());
  EXPECT_EQ(L"abc", Bar());
  EXPECT_EQ(strip.AddButton(), strip.GetTabBar()->GetItemAt(3));
  EXPECT_EQ(L"c", Active());
  EXPECT_EQ(L"+a*a+b*b+c*c", StripCalls());
  EXPECT_EQ(L"c", Followed());
  EXPECT_TRUE(IsSelected('c'));
  EXPECT_FALSE(IsSelected('a'));
  EXPECT_EQ(&pages, Pages::GetInstance());

  for (wchar_t name : std::wstring(L"abc")) {
    EXPECT_EQ(P(name), pages.FindByOption(P(name)->GetTab()->GetOption()));
    EXPECT_EQ(P(name), pages.FindByCloseButton(P(name)->GetTab()->GetCloseBtn()));
    EXPECT_EQ(nullptr, pages.FindByOption(P(name)->GetTab()->GetCloseBtn()));
  }
  EXPECT_EQ(nullptr, pages.FindByOption(strip.AddButton()));

  // Only the active page's list reaches the toolbar.
  for (wchar_t name : std::wstring(L"abc")) {
    P(name)->SetAddress(L"http://one.test/", false);
    P(name)->SetAddress(L"http://two.test/", false);
  }
  ASSERT_EQ(1u, strip.heard.size());
  EXPECT_EQ(L"http://two.test/", strip.heard[0].url);

  int deletions = 0;
  Page* ie = pages.CreateIePage(new FakeIeBody(&deletions));
  nameOf[ie] = 'i';
  byName['i'] = ie;
  EXPECT_EQ(ENGINE_IE, ie->GetEngineKind());
  EXPECT_EQ(L"abci", Tabs());
  EXPECT_EQ(L"i", Active());
  pages.Close(ie);
  EXPECT_EQ(1, deletions);
}

TEST_F(PagesTest, IndexesWrapRoundThePages) {
  OpenPages(L"abc");
  struct Case {
    int index;
    wchar_t page;
  } cases[] = {{0, 'a'}, {2, 'c'}, {3, 'a'}, {-1, 'c'}, {-3, 'a'}, {-4, 'c'}, {7, 'b'}, {-8, 'b'}};
  for (const Case& c : cases) {
    EXPECT_EQ(P(c.page), pages.GetAt(c.index)) << c.index;
  }
  EXPECT_EQ(P('c'), pages.GetLast());
  Pages empty;
  EXPECT_EQ(-1, empty.WrapIndex(0));
  EXPECT_EQ(-1, empty.WrapIndex(-1));
  EXPECT_EQ(nullptr, empty.GetAt(5));
  EXPECT_EQ(nullptr, empty.GetLast());
}

TEST_F(PagesTest, ClosingReturnsToThePageActiveBefore) {
  OpenPages(L"abc");
  pages.Activate(P('a'));
  pages.Activate(P('c'));
  EXPECT_EQ(L"abcac", History());
  StripCalls();

  pages.Close(P('c'));
  EXPECT_EQ(L"aba", History());
  EXPECT_EQ(L"a", Active());
  EXPECT_EQ(L"ab", Tabs());
  EXPECT_EQ(L"ab", Bar());
  EXPECT_EQ(L"-c*a", StripCalls());
  EXPECT_EQ(L"a", Followed());
  EXPECT_TRUE(IsSelected('a'));
  EXPECT_FALSE(pages.Contains(P('c')));
  // The engine's report of the closing browser finds no page.
  EXPECT_EQ(nullptr, bodies[2]->GetPage());

  // A background page closes: the active one stays and is shown again.
  pages.Close(P('b'));
  EXPECT_EQ(L"aa", History());
  EXPECT_EQ(L"a", Active());
  EXPECT_EQ(L"-b*a", StripCalls());
  EXPECT_FALSE(QuitPosted());

  // The last page: the engine (not running here) is shut down and the main
  // loop is told to end; the toolbar follows no list.
  pages.Close(P('a'));
  EXPECT_EQ(0, pages.Count());
  EXPECT_EQ(nullptr, pages.GetActive());
  EXPECT_EQ(L"-a*-", StripCalls());
  EXPECT_EQ(L"-", Followed());
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(L"", Bar());
  EXPECT_EQ(1, strip.GetTabBar()->GetCount());
}

TEST_F(PagesTest, PagesThatAreNotOpenAreLeftAlone) {
  OpenPages(L"ab");
  Page* closed = P('a');
  pages.Close(closed);
  StripCalls();
  // A pointer that travelled in a posted message after its page closed.
  EXPECT_FALSE(pages.Contains(closed));
  EXPECT_EQ(0, pages.Close(closed));
  pages.Activate(closed);
  pages.Activate(nullptr);
  EXPECT_EQ(0, pages.Close(nullptr));
  EXPECT_EQ(L"", StripCalls());
  EXPECT_EQ(L"b", History());
  EXPECT_FALSE(QuitPosted());
  // Adding a page twice keeps one.
  pages.Add(P('b'), -1);
  EXPECT_EQ(1, pages.Count());
}

TEST_F(PagesTest, MovesReorderTheTabsAndTheBar) {
  OpenPages(L"abcd");
  pages.Activate(P('b'));
  std::wstring history = History();

  struct Case {
    int from;
    int to;
    const wchar_t* tabs;
  } cases[] = {
      {0, -1, L"bcda"},                                     // the first to the end, before the add button
      {3, 0, L"abcd"},                                      // back
      {1, 2, L"acbd"},  {2, 1, L"abcd"}, {5, -4, L"bacd"},  // indexes taken round the pages
      {1, 1, L"bacd"},
  };
  for (const Case& c : cases) {
    Page* moved = pages.GetAt(c.from);
    pages.Move(c.from, c.to);
    EXPECT_EQ(c.tabs, Tabs()) << c.from << "->" << c.to;
    EXPECT_EQ(c.tabs, Bar()) << c.from << "->" << c.to;
    EXPECT_EQ(strip.AddButton(), strip.GetTabBar()->GetItemAt(4));
    EXPECT_TRUE(moved->GetTab()->GetOption()->IsSelected());
  }
  // A move changes neither the active page nor the activation order.
  EXPECT_EQ(history, History());
  EXPECT_EQ(L"b", Active());

  Pages empty;
  empty.Move(0, 1);
  EXPECT_EQ(0, empty.Count());
}

TEST_F(PagesTest, MoveAfterADragFindsTheTabByIdentity) {
  OpenPages(L"abc");
  // While a tab is dragged the bar also holds its floating copy, after the
  // add button; a tab opened meanwhile goes in front of the add button.
  CHorizontalLayoutUI* ghost = new CHorizontalLayoutUI;
  ASSERT_TRUE(strip.GetTabBar()->Add(ghost));
  OpenPages(L"d");
  EXPECT_EQ(L"abcd", Bar());
  ASSERT_EQ(strip.AddButton(), strip.GetTabBar()->GetItemAt(4));

  pages.Move(2, 0);
  EXPECT_EQ(L"cabd", Tabs());
  EXPECT_EQ(L"cabd", Bar());
  EXPECT_EQ(strip.AddButton(), strip.GetTabBar()->GetItemAt(4));
  EXPECT_EQ(ghost, strip.GetTabBar()->GetItemAt(5));
}

TEST_F(PagesTest, CloseAllClosesEveryPageAndEndsTheProcess) {
  OpenPages(L"abc");
  StripCalls();
  {
    FakeSystem system;
    EXPECT_EQ(0, pages.CloseAll());
    // The end that runs nothing more of the process.
    EXPECT_EQ(1, system.Terminations());
    EXPECT_EQ(0, system.Exits());
  }
  EXPECT_EQ(0, pages.Count());
  EXPECT_EQ(nullptr, pages.GetActive());
  // No page is selected on the way.
  EXPECT_EQ(L"-a-b-c", StripCalls());
  for (auto& body : bodies) EXPECT_EQ(nullptr, body->GetPage());
  // The process ends instead of the main loop.
  EXPECT_FALSE(QuitPosted());
  EXPECT_EQ(L"-", Followed());
}

}  // namespace
