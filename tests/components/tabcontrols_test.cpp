/*
 * Drives the browser's tab strip through a real skinned window. Each test builds the caption row
 * from kStripLayout, fills the strip with tabs placed before its add button, and works them with
 * mouse messages sent through UiHostWnd. TabStripTest checks the tab's default text and favicon,
 * how tabs share the strip's width, where each tab's parts sit, and selection. TabDragTest starts
 * every test with three tabs, the middle one selected. It checks the floating ghost, the clamping
 * of the dragged tab, neighbours stepping aside and the WM_MOVE_TAB posted on release.
 * TabDragInterruptionTest cuts one drag short in three ways.
 */
#include "components/tabcontrols.h"

#include <gtest/gtest.h>

#include "base/languagemanager.h"
#include "base/windowmessages.h"
#include "components/taboption.h"
#include "tests/components/tab_strip_helpers.h"
#include "tests/components/ui_host.h"

namespace {

// The caption row of the main window in small: a logo, the tab strip with
// its add button, a window button.
const wchar_t kStripLayout[] =
    LR"(<Window size="800,300">
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <Control name="top" height="10"/>
    <HorizontalLayout name="caption" height="32">
      <Button name="logo" width="30"/>
      <HorizontalLayout name="browser_tabhead">
        <Button name="browser_tabadd" width="28"/>
      </HorizontalLayout>
      <Button name="sysbtn" width="30"/>
    </HorizontalLayout>
    <Control name="rest"/>
  </VerticalLayout>
</Window>)";

// Centre of the control's current layout rectangle, in the client coordinates the host's mouse
// messages use; a rectangle from 30,10 to 60,42 gives 45,26.
POINT CenterOf(CControlUI* control) {
  const RECT& rc = control->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Shifts a point along x only, as a horizontal drag does.
POINT Offset(POINT pt, int dx) {
  return POINT{pt.x + dx, pt.y};
}

// Marks all four parts of a tab selected, as a click on the tab would; the selection test below
// shows this clears the parts of the tab selected before.
void SelectParts(Tab* tab) {
  tab->GetOption()->SetAttribute(L"selected", L"true");
  tab->GetIcon()->SetAttribute(L"selected", L"true");
  tab->GetLabel()->SetAttribute(L"selected", L"true");
  tab->GetCloseBtn()->SetAttribute(L"selected", L"true");
}

class TabStripTest : public ::testing::Test {
 protected:
  // The language files are set before the window is built, since the new tab's text comes from
  // them; bar is the strip seen through its Container interface, so it is null when the strip is
  // no container, which the assert catches.
  void SetUp() override {
    UseShippedLanguages();
    ASSERT_NE(nullptr, host.CreateShown());
    bar = static_cast<CContainerUI*>(host.Find(L"browser_tabhead")->GetInterface(L"Container"));
    add = host.Find(L"browser_tabadd");
    ASSERT_NE(nullptr, bar);
  }

  // Tabs go in front of the add button, as the strip's controller puts them.
  std::vector<Tab*> AddTabs(int n) { return AddTabsToStrip(&host, bar, n); }
  // Rectangles of the strip's items in order; the add button's comes after the tabs', so with
  // three tabs it is index 3.
  std::vector<RECT> Positions() { return StripPositions(bar); }

  // Counts floating tabs in the strip, which here are only drag ghosts, so 0 means no ghost is
  // showing.
  int Ghosts() {
    int n = 0;
    for (int i = 0; i < bar->GetCount(); ++i) {
      if (bar->GetItemAt(i)->GetInterface(L"Tab") && bar->GetItemAt(i)->IsFloat()) ++n;
    }
    return n;
  }

  // WM_MOVE_TAB is posted, not sent, so it reaches HandleCustomMessage and host.posted only once
  // the queue is pumped; reading posted before that would show none.
  std::vector<PostedMessage> MoveMessages() {
    PumpPendingMessages();
    return MessagesOf(host.posted, WM_MOVE_TAB);
  }

  // Only holds the layout; the window itself is created in SetUp.
  UiHostWnd host{kStripLayout};
  CContainerUI* bar = nullptr;
  CControlUI* add = nullptr;
};

TEST_F(TabStripTest, ANewTabShowsTheNewTabTextAndTheDefaultFavicon) {
  Tab tab;
  std::wstring newTab = LanguageManager::Instance()->GetString(L"tab/new");
  ASSERT_FALSE(newTab.empty());
  EXPECT_EQ(newTab, tab.GetLabel()->GetText());
  EXPECT_EQ(L"TabOption", tab.GetOption()->GetName());
  EXPECT_EQ(L"TabClose", tab.GetCloseBtn()->GetName());
  const std::wstring normal = L"file='Tabbar\\favicon_tab.png'";
  const std::wstring selected = L"file='Tabbar\\favicon_selectedtab.png'";
  EXPECT_EQ(normal, tab.GetIcon()->GetNormalImage());
  EXPECT_EQ(selected, tab.GetIcon()->GetSelectedImage());

  // A favicon arrives, then the next navigation puts the default back.
  tab.GetIcon()->SetNormalImage(L"C:\\icons\\site.png");
  tab.GetIcon()->SetSelectedImage(L"C:\\icons\\site.png");
  // Restoring the default must put back both the normal and the selected image, not only the one
  // being shown.
  tab.GetIcon()->SetDefaultImage();
  EXPECT_EQ(normal, tab.GetIcon()->GetNormalImage());
  EXPECT_EQ(selected, tab.GetIcon()->GetSelectedImage());
}

TEST_F(TabStripTest, TabsShareTheStripUpToTheirMaximumWidth) {
  const int stripWidth = bar->GetWidth();
  const int room = stripWidth - add->GetFixedWidth();
  for (int n : {1, 2, 3, 5, 8}) {
    SCOPED_TRACE(n);
    // Each pass starts from an empty strip with a new add button, so no tabs of the previous count
    // remain, and add points at the button now in the strip.
    bar->RemoveAll();
    bar->Add(add = new CButtonUI());
    add->ApplyAttributeList(L"name=\"browser_tabadd\" width=\"28\"");
    std::vector<Tab*> tabs = AddTabs(n);
    // The room left of the add button is split evenly and capped at 240: a room of 712 gives 240
    // for one tab and 712 / 3 = 237 for three; the tolerance of 1 absorbs the rounding remainder.
    const int expected = std::min(240, room / n);
    int x = bar->GetX();
    for (Tab* tab : tabs) {
      const RECT& rc = tab->GetPos();
      // Tabs sit edge to edge from the strip's left edge; x carries each right edge on to the next
      // tab.
      EXPECT_EQ(x, rc.left);
      EXPECT_NEAR(expected, rc.right - rc.left, 1);
      x = rc.right;
      // The parts: icon at the left, close button at the right, the title
      // between; the option fills the tab but for its bottom padding.
      const int h = rc.bottom - rc.top;
      const RECT& close = tab->GetCloseBtn()->GetPos();
      // For a tab 32 high, the 16-pixel close button ends 5 in from the right edge with its top
      // (32 - 16) / 2 - 2 = 6 below the tab's top; the label runs from 24 in to 2 short of it, and
      // the icon spans 5 to 21 in and sits one pixel higher.
      EXPECT_EQ(rc.right - 5 - 16, close.left);
      EXPECT_EQ(16, close.right - close.left);
      EXPECT_EQ(rc.top + (h - 16) / 2 - 2, close.top);
      const RECT& label = tab->GetLabel()->GetPos();
      EXPECT_EQ(rc.left + 24, label.left);
      EXPECT_EQ(close.left - 2, label.right);
      EXPECT_EQ(rc.top + (h - 20) / 2 - 2, label.top);
      const RECT& icon = tab->GetIcon()->GetPos();
      EXPECT_EQ(rc.left + 5, icon.left);
      EXPECT_EQ(rc.left + 21, icon.right);
      EXPECT_EQ(rc.top + (h - 16) / 2 - 3, icon.top);
      const RECT& option = tab->GetOption()->GetPos();
      EXPECT_EQ(rc.left, option.left);
      EXPECT_EQ(rc.right, option.right);
      EXPECT_EQ(rc.bottom - 4, option.bottom);
    }
    // The add button follows straight after the last tab.
    EXPECT_EQ(x, add->GetX());
  }
}

TEST_F(TabStripTest, SelectingATabsPartsDeselectsThoseOfThePreviousTab) {
  std::vector<Tab*> tabs = AddTabs(3);
  // Selecting the third tab's parts after the first's must clear all four of the first's, not only
  // its option; the middle tab was never selected and stays clear.
  SelectParts(tabs[0]);
  SelectParts(tabs[2]);
  for (COptionUI* part :
       {static_cast<COptionUI*>(tabs[0]->GetOption()), static_cast<COptionUI*>(tabs[0]->GetIcon()),
        static_cast<COptionUI*>(tabs[0]->GetLabel()), static_cast<COptionUI*>(tabs[0]->GetCloseBtn())}) {
    EXPECT_FALSE(part->IsSelected()) << part->GetName();
  }
  EXPECT_TRUE(tabs[2]->GetOption()->IsSelected());
  EXPECT_TRUE(tabs[2]->GetIcon()->IsSelected());
  EXPECT_TRUE(tabs[2]->GetLabel()->IsSelected());
  EXPECT_TRUE(tabs[2]->GetCloseBtn()->IsSelected());
  EXPECT_FALSE(tabs[1]->GetOption()->IsSelected());
}

TEST_F(TabStripTest, TheCloseButtonClicksWithoutChangingItsSelection) {
  std::vector<Tab*> tabs = AddTabs(2);
  POINT at = CenterOf(tabs[1]->GetCloseBtn());
  // A full click on the close button sends click:TabClose once, leaves the button unselected and
  // does not fire the option's click.
  host.Press(at);
  host.Release(at);
  EXPECT_EQ(1, CountLog(host.log, L"click:TabClose"));
  EXPECT_FALSE(tabs[1]->GetCloseBtn()->IsSelected());
  EXPECT_EQ(0, CountLog(host.log, L"click:TabOption"));

  // A click on the background of a tab that is not selected selects it
  // through the ordinary click and starts no drag.
  at = CenterOf(tabs[0]->GetLabel());
  host.Press(at);
  EXPECT_FALSE(tabs[0]->GetOption()->IsDragging());
  host.Release(at);
  EXPECT_EQ(1, CountLog(host.log, L"click:TabOption"));
  EXPECT_TRUE(tabs[0]->GetOption()->IsSelected());
  // No drag began, so no WM_MOVE_TAB follows.
  EXPECT_TRUE(MoveMessages().empty());
}

// Three tabs with the middle one active, as the user drags it.
class TabDragTest : public TabStripTest {
 protected:
  void SetUp() override {
    TabStripTest::SetUp();
    // A failed assert in the base SetUp only leaves that function, so this stops before adding
    // tabs to a strip that is missing.
    if (HasFatalFailure()) return;
    tabs = AddTabs(3);
    SelectParts(tabs[1]);
    // saved is the layout before any drag: 0 to 2 are the tabs, 3 is the add button; press is the
    // dragged tab's centre, and width is the step a neighbour moves by.
    saved = Positions();
    press = CenterOf(tabs[1]->GetOption());
    width = saved[1].right - saved[1].left;
  }

  TabOption* Dragged() { return tabs[1]->GetOption(); }

  std::vector<Tab*> tabs;
  std::vector<RECT> saved;
  POINT press = {0, 0};
  int width = 0;
};

TEST_F(TabDragTest, APressAndReleaseInPlacePostsEqualIndexesAndLeavesTheTab) {
  host.Press(press);
  EXPECT_TRUE(Dragged()->IsDragging());
  host.Release(press);
  EXPECT_FALSE(Dragged()->IsDragging());
  EXPECT_TRUE(EqualRect(&saved[1], &tabs[1]->GetPos()));
  EXPECT_EQ(0, Ghosts());
  // Even a release in place posts WM_MOVE_TAB, with wParam the dragged tab's index and lParam the
  // index it lands at, here both 1.
  std::vector<PostedMessage> moves = MoveMessages();
  ASSERT_EQ(1u, moves.size());
  EXPECT_EQ(1u, moves[0].wParam);
  EXPECT_EQ(1, moves[0].lParam);
}

TEST_F(TabDragTest, APressOnATabThatIsNotSelectedNeverDrags) {
  POINT at = CenterOf(tabs[0]->GetOption());
  // Only the selected tab drags on press; moving another tab 300 pixels shifts nothing, and its
  // release posts no move.
  host.Press(at);
  EXPECT_FALSE(tabs[0]->GetOption()->IsDragging());
  EXPECT_EQ(0, Ghosts());
  host.MoveTo(Offset(at, 300));
  EXPECT_TRUE(EqualRect(&saved[0], &tabs[0]->GetPos()));
  host.Release(Offset(at, 300));
  EXPECT_TRUE(MoveMessages().empty());
}

TEST_F(TabDragTest, TheGhostIsAFloatingCopyOverTheDraggedTab) {
  host.Press(press);
  // The ghost appears on the first move. It is the strip's last item, floats, and lies exactly
  // over the dragged tab, so a move 7 pixels left puts both left edges 7 left of the saved one.
  host.MoveTo(Offset(press, -7));
  Tab* ghost = Dragged()->GetGhost();
  ASSERT_NE(nullptr, ghost);
  EXPECT_EQ(ghost, bar->GetItemAt(bar->GetCount() - 1));
  EXPECT_TRUE(ghost->IsFloat());
  EXPECT_TRUE(EqualRect(&tabs[1]->GetPos(), &ghost->GetPos()));
  EXPECT_EQ(saved[1].left - 7, ghost->GetPos().left);
  EXPECT_EQ(tabs[1]->GetLabel()->GetText(), ghost->GetLabel()->GetText());
  EXPECT_TRUE(ghost->GetOption()->IsSelected());
  host.Release(Offset(press, -7));
  EXPECT_EQ(0, Ghosts());
  // The release is a click on the tab, which selects it again.
  EXPECT_TRUE(Dragged()->IsSelected());
}

TEST_F(TabDragTest, TheTabStaysBetweenTheWindowEdgeAndTheAddButton) {
  // Drags far past either end. Going 2000 left stops the tab's left edge at the window edge, x 0,
  // and lands it at index 0. Going 2000 right stops its right edge on the add button's left edge,
  // saved[3].left, at index 2. Width, top and the add button stay the same.
  struct Case {
    int dx;
    int left;   // expected left edge, -1: computed from the right
    int right;  // expected right edge, -1: computed from the left
    int target;
  } cases[] = {
      {-2000, 0, -1, 0},
      {2000, -1, static_cast<int>(saved[3].left), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    // Cleared so each case sees only the move of its own release.
    host.posted.clear();
    host.Press(press);
    host.MoveTo(Offset(press, c.dx));
    const RECT& rc = tabs[1]->GetPos();
    if (c.left >= 0) {
      EXPECT_EQ(c.left, rc.left);
    }
    if (c.right >= 0) {
      EXPECT_EQ(c.right, rc.right);
    }
    EXPECT_EQ(width, rc.right - rc.left);
    EXPECT_EQ(saved[1].top, rc.top);
    EXPECT_TRUE(EqualRect(&saved[3], &add->GetPos()));
    host.Release(Offset(press, c.dx));
    std::vector<PostedMessage> moves = MoveMessages();
    ASSERT_EQ(1u, moves.size());
    EXPECT_EQ(1u, moves[0].wParam);
    EXPECT_EQ(c.target, moves[0].lParam);
    // Laying out again puts the tabs back in their row, and tab 1 is selected again, so the next
    // case starts as SetUp left it.
    host.Layout();
    SelectParts(tabs[1]);
  }
}

TEST_F(TabDragTest, NeighboursStepAsideOnceTheTabReachesTheirMiddle) {
  // A neighbour steps aside by one tab width once the dragged tab's near edge reaches its middle,
  // and the target index changes with it. With tab 0 at 30..267 and tab 1 at 267..504, the middle
  // is 148, so dx = 148 - 267 = -119 shifts tab 0 to 267..504; at -118 it stays.
  const int midLeft = (saved[0].left + saved[0].right) / 2;
  const int midRight = (saved[2].left + saved[2].right) / 2;
  struct Case {
    int dx;
    int shifted;  // index of the neighbour that stepped aside, -1: none
    int target;
  } cases[] = {
      {midLeft - saved[1].left, 0, 0},       // left edge on the neighbour's middle
      {midLeft - saved[1].left + 1, -1, 1},  // one short of it
      {midRight - saved[1].right, 2, 2},     // right edge on the neighbour's middle
      {midRight - saved[1].right - 1, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    host.posted.clear();
    host.Press(press);
    host.MoveTo(Offset(press, c.dx));
    for (int i : {0, 2}) {
      RECT expected = saved[i];
      if (i == c.shifted) OffsetRect(&expected, i == 0 ? width : -width, 0);
      EXPECT_TRUE(EqualRect(&expected, &tabs[i]->GetPos())) << "tab " << i;
    }
    host.Release(Offset(press, c.dx));
    std::vector<PostedMessage> moves = MoveMessages();
    ASSERT_EQ(1u, moves.size());
    EXPECT_EQ(c.target, moves[0].lParam);
    if (c.target == 1) {
      // Landing where it was, the tab goes back to its own slot on release.
      EXPECT_TRUE(EqualRect(&saved[1], &tabs[1]->GetPos()));
    }
    host.Layout();
    SelectParts(tabs[1]);
  }
}

TEST_F(TabDragTest, MovingBackPutsPassedNeighboursBack) {
  host.Press(press);
  // A whole width to the left passes neighbour 0, which steps right by that width; moving back to
  // 3 pixels left of the press is short of its middle again, so it returns and the target stays 1.
  host.MoveTo(Offset(press, -width));
  RECT shifted = saved[0];
  OffsetRect(&shifted, width, 0);
  EXPECT_TRUE(EqualRect(&shifted, &tabs[0]->GetPos()));
  host.MoveTo(Offset(press, -3));
  EXPECT_TRUE(EqualRect(&saved[0], &tabs[0]->GetPos()));
  host.Release(Offset(press, -3));
  std::vector<PostedMessage> moves = MoveMessages();
  ASSERT_EQ(1u, moves.size());
  EXPECT_EQ(1, moves[0].lParam);
}

// How a drag can end before the button is released.
enum class Interruption { kCaptureTaken, kFocusLost, kCancelledByCode };

class TabDragInterruptionTest : public TabDragTest, public ::testing::WithParamInterface<Interruption> {};

TEST_P(TabDragInterruptionTest, CancelsTheDragAndRestoresTheTabs) {
  host.Press(press);
  host.MoveTo(Offset(press, -width));
  // The drag is under way, with one ghost and neighbour 0 stepped aside, when it is cut short.
  ASSERT_EQ(1, Ghosts());
  HWND other = nullptr;
  switch (GetParam()) {
    case Interruption::kCaptureTaken:
      // A parentless popup whose only use is to take the mouse capture away from the host.
      other =
          ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      ::SetCapture(other);
      break;
    case Interruption::kFocusLost:
      ::SendMessageW(host.GetHWND(), WM_KILLFOCUS, 0, 0);
      break;
    case Interruption::kCancelledByCode:
      Dragged()->CancelDrag();
      break;
  }
  // However it was cut short, the drag ends with no ghost, three tabs and the add button back at
  // their saved places, and the tab still selected.
  EXPECT_FALSE(Dragged()->IsDragging());
  EXPECT_EQ(0, Ghosts());
  EXPECT_EQ(4, bar->GetCount());
  std::vector<RECT> now = Positions();
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(EqualRect(&saved[i], &now[i])) << "item " << i;
  EXPECT_TRUE(Dragged()->IsSelected());
  // The release that follows (if the window still gets it) moves nothing.
  host.MoveTo(Offset(press, -2 * width));
  host.Release(Offset(press, -2 * width));
  // Only the capture case made a window to clean up.
  if (other) {
    ::ReleaseCapture();
    ::DestroyWindow(other);
  }
  EXPECT_TRUE(MoveMessages().empty());
  now = Positions();
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(EqualRect(&saved[i], &now[i])) << "item " << i;
}

INSTANTIATE_TEST_SUITE_P(Interruptions, TabDragInterruptionTest,
                         ::testing::Values(Interruption::kCaptureTaken, Interruption::kFocusLost,
                                           Interruption::kCancelledByCode),
                         [](const ::testing::TestParamInfo<Interruption>& info) {
                           // Gives each instance a readable suffix, as in
                           // CancelsTheDragAndRestoresTheTabs/FocusLost.
                           switch (info.param) {
                             case Interruption::kCaptureTaken:
                               return "CaptureTaken";
                             case Interruption::kFocusLost:
                               return "FocusLost";
                             default:
                               return "CancelledByCode";
                           }
                         });

TEST_F(TabDragTest, ASecondPressDuringADragAddsNoSecondGhost) {
  host.Press(press);
  host.MoveTo(Offset(press, 20));
  // A press during the drag, with the button still down, starts no second drag: the strip keeps
  // five items (three tabs, the add button and one ghost), and the release posts a single move.
  host.Press(Offset(press, 20));
  host.MoveTo(Offset(press, 25));
  EXPECT_EQ(1, Ghosts());
  EXPECT_EQ(5, bar->GetCount());
  host.Release(Offset(press, 25));
  EXPECT_EQ(0, Ghosts());
  EXPECT_EQ(1u, MoveMessages().size());
}

}  // namespace
