// Popup menus: real menu windows over a real foreground owner, driven from
// inside their own loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/menuui.h"
#include "tests/components/menu_test_support.h"
#include "tests/support/components/loop_script.h"
#include "tests/support/platform/private_desktop.h"

namespace {

// A major menu with an item, a sub-menu opener, a separator and an item; the
// sub-menu with two items and an opener of a third level.
std::wstring MenuXml(bool keyEvent) {
  // keyevent decides whether the menu handles the keyboard itself: the keyboard test uses true,
  // and with false the keys reach the owner. Item heights add up to each menu's height: 30+30+4+26
  // = 90 for main and 3×30 for more.
  return std::wstring(L"<MenuContainer interval=\"2\" keyevent=\"") + (keyEvent ? L"true" : L"false") +
         LR"(">
  <Menu name="main" major="true" width="200" height="90">
    <MenuItem name="open" command="open" height="30"><Label text="Open"/></MenuItem>
    <MenuItem name="more" extendmenu="more" height="30"><Label text="More"/></MenuItem>
    <StaticMenuItem name="line" height="4"/>
    <MenuItem name="save" command="save" height="26"><Label text="Save"/></MenuItem>
  </Menu>
  <Menu name="more" width="180" height="90">
    <MenuItem name="about" command="about" height="30"><Label text="About"/></MenuItem>
    <MenuItem name="help" command="help" height="30"><Label text="Help"/></MenuItem>
    <MenuItem name="deeper" extendmenu="deep" height="30"><Label text="Deeper"/></MenuItem>
  </Menu>
  <Menu name="deep" width="160" height="30">
    <MenuItem name="bottom" command="bottom" height="30"><Label text="Bottom"/></MenuItem>
  </Menu>
</MenuContainer>)";
}

// Each test runs on a private desktop with the owner as the foreground window; SetUp stops the
// test if either cannot be had.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UsePrivateDesktop());
    ASSERT_NE(nullptr, owner.CreateForeground());
    ASSERT_EQ(owner.GetHWND(), ::GetForegroundWindow());
  }
  void TearDown() override { LoopScript::DrainStallQuit(); }

  // Tracks |menu| at (x, y) while |steps| run; the result text.
  std::wstring Track(CDuiMenu& menu, std::vector<LoopScript::Step> steps, int x = 150, int y = 150) {
    // The script has to exist before TrackPopupMenu, whose modal loop runs its steps; a step that
    // returns false is run again later, which is how MenuShown and the Hover/Click helpers act as
    // waits.
    LoopScript script(std::move(steps));
    std::wstring result = menu.TrackPopupMenu(owner.GetHWND(), x, y);
    // After the loop returns, the script must not have stalled and must have no steps left.
    EXPECT_FALSE(script.Stalled());
    EXPECT_TRUE(script.Done());
    return result;
  }

  MenuOwnerWnd owner;
};

TEST_F(MenuTest, EveryWayOfEndingGivesItsResultAndDestroysEveryMenuWindow) {
  // A second window, used only by the lost-foreground case; it is destroyed at the end of every
  // pass.
  MenuOwnerWnd other;
  struct Case {
    const char* what;
    std::function<std::vector<LoopScript::Step>(CDuiMenu&)> steps;
    std::wstring result;
    UINT ownerGets;  // the button message the owner sees afterwards, 0 for none
  };
  HWND ownerHwnd = owner.GetHWND();
  const Case cases[] = {
      {"an item is clicked",
       [](CDuiMenu& m) {
         // A single step is enough: ClickMenuItem returns false until main is shown and laid out,
         // so it waits by itself.
         return std::vector<LoopScript::Step>{[&m] { return ClickMenuItem(m, L"main", L"save"); }};
       },
       L"save", 0},
      {"an item of a sub-menu is clicked",
       [](CDuiMenu& m) {
         // Hovering the opener opens more; the click step keeps failing until more is on show.
         return std::vector<LoopScript::Step>{[&m] { return HoverMenuItem(m, L"main", L"more"); },
                                              [&m] { return ClickMenuItem(m, L"more", L"help"); }};
       },
       L"help", 0},
      {"a press outside every menu",
       [ownerHwnd](CDuiMenu& m) {
         // The press is posted to the owner rather than sent, so it passes through the menu's
         // loop, which is expected to end the menu with "null" and still let the owner receive the
         // press.
         return std::vector<LoopScript::Step>{[&m] { return MenuShown(m, L"main"); },
                                              [ownerHwnd] {
                                                return ::PostMessageW(ownerHwnd, WM_LBUTTONDOWN, MK_LBUTTON,
                                                                      MAKELPARAM(5, 5)) != FALSE;
                                              }};
       },
       L"null", WM_LBUTTONDOWN},
      {"a release outside every menu",
       [ownerHwnd](CDuiMenu& m) {
         // A release outside is expected to end the menu the same way, and the owner still gets
         // WM_RBUTTONUP.
         return std::vector<LoopScript::Step>{
             [&m] { return MenuShown(m, L"main"); },
             [ownerHwnd] { return ::PostMessageW(ownerHwnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 5)) != FALSE; }};
       },
       L"null", WM_RBUTTONUP},
      {"the owner loses the foreground",
       [&other](CDuiMenu& m) {
         // Another window taking the foreground ends the menu; the owner gets no button message.
         return std::vector<LoopScript::Step>{
             [&m] { return MenuShown(m, L"main"); },
             [&other] { return other.CreateForeground(500, 100) != nullptr; }};
       },
       L"null", 0},
      {"the code that opened it ends it with a result",
       [](CDuiMenu& m) {
         return std::vector<LoopScript::Step>{[&m] { return MenuShown(m, L"main"); },
                                              [&m] {
                                                // SetCommand from inside the loop ends tracking with
                                                // that text as the result.
                                                m.SetCommand(L"menu");
                                                return true;
                                              }};
       },
       L"menu", 0},
      {"a click on a sub-menu opener chooses nothing",
       [ownerHwnd](CDuiMenu& m) {
         // The click only opens more; the menu stays up until the release posted to the owner ends
         // it with "null".
         return std::vector<LoopScript::Step>{
             [&m] { return ClickMenuItem(m, L"main", L"more"); }, [&m] { return MenuShown(m, L"more"); },
             [ownerHwnd] { return ::PostMessageW(ownerHwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)) != FALSE; }};
       },
       L"null", WM_LBUTTONUP},
      {"a click on a disabled item chooses nothing",
       [ownerHwnd](CDuiMenu& m) {
         return std::vector<LoopScript::Step>{
             [&m] {
               // The step can run more than once while ClickMenuItem waits for main to show;
               // disabling again changes nothing, and the click then chooses nothing.
               MenuItemNamed(m, L"main", L"save")->SetEnabled(false);
               return ClickMenuItem(m, L"main", L"save");
             },
             [ownerHwnd] { return ::PostMessageW(ownerHwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)) != FALSE; }};
       },
       L"null", WM_LBUTTONUP},
      {"a click on a separator chooses nothing",
       [ownerHwnd](CDuiMenu& m) {
         // line is a StaticMenuItem 4 pixels tall; a click at its centre must not end the menu.
         return std::vector<LoopScript::Step>{
             [&m] { return ClickMenuItem(m, L"main", L"line"); },
             [ownerHwnd] { return ::PostMessageW(ownerHwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)) != FALSE; }};
       },
       L"null", WM_LBUTTONUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetForegroundWindow(ownerHwnd);
    PumpQueued();
    owner.buttons.clear();
    CDuiMenu menu(MenuXml(false));
    ASSERT_TRUE(menu.Init());
    // Recorded before tracking because the root is gone afterwards; three windows, one per Menu in
    // the layout, exist right after Init.
    std::vector<HWND> windows = MenuWindows(menu);
    ASSERT_EQ(3u, windows.size());
    EXPECT_EQ(c.result, Track(menu, c.steps(menu)));
    // However tracking ends, every menu window is destroyed and the root is dropped.
    EXPECT_EQ(0, LiveWindows(windows));
    EXPECT_EQ(nullptr, menu.GetRoot());
    // Presses posted to the owner reach its button log only once the queue is pumped after
    // tracking.
    PumpQueued();
    if (c.ownerGets) {
      ASSERT_EQ(1u, owner.buttons.size());
      EXPECT_EQ(c.ownerGets, owner.buttons[0]);
    } else {
      EXPECT_TRUE(owner.buttons.empty());
    }
    // other is destroyed so the next pass does not start with it in front.
    if (::IsWindow(other.GetHWND())) ::DestroyWindow(other.GetHWND());
  }
}

TEST_F(MenuTest, AQuitEndsTheMenuAndIsPostedAgain) {
  CDuiMenu menu(MenuXml(false));
  ASSERT_TRUE(menu.Init());
  std::vector<HWND> windows = MenuWindows(menu);
  std::wstring result = Track(menu, {[&menu] { return MenuShown(menu, L"main"); },
                                     [] {
                                       ::PostQuitMessage(42);
                                       return true;
                                     }});
  EXPECT_EQ(L"null", result);
  EXPECT_EQ(0, LiveWindows(windows));
  MSG msg;
  // The loop must post the quit again with its exit code; removing it here keeps it from ending a
  // later loop.
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(42u, msg.wParam);
}

TEST_F(MenuTest, TheKeyboardMovesThroughItemsAndSubMenus) {
  struct Case {
    const char* what;
    std::vector<WPARAM> keys;
    std::wstring result;
    // An item of the major menu shown disabled.
    const wchar_t* disabled = nullptr;
  };
  // Traces over main: up from nothing gives save; down three times goes open, more, save, skipping
  // line; a fourth down wraps to open. In more, right makes about hot; up from about wraps to
  // deeper, and right opens deep with bottom hot. With save disabled, up still makes it hot, enter
  // chooses nothing, and down wraps to open.
  const Case cases[] = {
      {"first item", {VK_DOWN, VK_RETURN}, L"open"},
      {"up from nothing is the last item", {VK_UP, VK_RETURN}, L"save"},
      {"the separator is skipped", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, L"save"},
      {"down from the last wraps round", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, L"open"},
      {"right opens the sub-menu", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, L"help"},
      {"enter on an opener opens it", {VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, L"about"},
      {"left goes back", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, L"save"},
      {"two levels down", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_UP, VK_RIGHT, VK_RETURN}, L"bottom"},
      {"enter without a hot item does nothing", {VK_RETURN, VK_DOWN, VK_RETURN}, L"open"},
      {"enter on a disabled item chooses nothing", {VK_UP, VK_RETURN, VK_DOWN, VK_RETURN}, L"open", L"save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDuiMenu menu(MenuXml(true));
    ASSERT_TRUE(menu.Init());
    // Disabled before tracking, since the case's keys are all queued before the loop starts.
    if (c.disabled) MenuItemNamed(menu, L"main", c.disabled)->SetEnabled(false);
    std::vector<HWND> windows = MenuWindows(menu);
    // The keys reach the focused window; the loop hands them to the menu.
    for (WPARAM key : c.keys) ::PostMessageW(owner.GetHWND(), WM_KEYDOWN, key, 1);
    // With no steps the loop alone drains the queued keys, and the last enter ends it.
    EXPECT_EQ(c.result, Track(menu, {}));
    EXPECT_EQ(0, LiveWindows(windows));
  }
  // With keyevent true the menu takes every key of every case, so none reaches the owner.
  EXPECT_TRUE(owner.keys.empty());
}

TEST_F(MenuTest, WithoutKeyEventTheKeysGoToTheOwner) {
  CDuiMenu menu(MenuXml(false));
  ASSERT_TRUE(menu.Init());
  HWND ownerHwnd = owner.GetHWND();
  // The keys are posted while the menu is open; the second step waits until the owner has logged
  // both, and only then does SetCommand end the menu.
  std::wstring result = Track(menu, {[ownerHwnd] {
                                       ::PostMessageW(ownerHwnd, WM_KEYDOWN, VK_DOWN, 1);
                                       ::PostMessageW(ownerHwnd, WM_KEYDOWN, VK_RETURN, 1);
                                       return true;
                                     },
                                     [this] { return owner.keys.size() == 2; },
                                     [&menu] {
                                       menu.SetCommand(L"done");
                                       return true;
                                     }});
  EXPECT_EQ(L"done", result);
  EXPECT_EQ((std::vector<WPARAM>{VK_DOWN, VK_RETURN}), owner.keys);
}

TEST_F(MenuTest, HoveringASiblingClosesTheOpenSubMenusBelowIt) {
  CDuiMenu menu(MenuXml(false));
  ASSERT_TRUE(menu.Init());
  bool bothOpen = false, bothClosed = false;
  std::wstring result = Track(menu, {[&] { return HoverMenuItem(menu, L"main", L"more"); },
                                     [&] { return HoverMenuItem(menu, L"more", L"deeper"); },
                                     [&] { return MenuShown(menu, L"deep"); },
                                     [&] {
                                       // Checked inside the loop, before the hover over open,
                                       // since every menu window is gone after tracking.
                                       bothOpen = MenuShown(menu, L"more") && MenuShown(menu, L"deep");
                                       return HoverMenuItem(menu, L"main", L"open");
                                     },
                                     [&] {
                                       // Hovering a sibling in main is expected to close more and,
                                       // below it, deep.
                                       bothClosed = !MenuShown(menu, L"more") && !MenuShown(menu, L"deep");
                                       menu.SetCommand(L"done");
                                       return true;
                                     }});
  EXPECT_EQ(L"done", result);
  EXPECT_TRUE(bothOpen);
  EXPECT_TRUE(bothClosed);
}

TEST_F(MenuTest, SubMenusStayInsideTheWorkAreaNearEveryEdge) {
  // The work area of the monitor nearest the screen origin; every case is placed relative to it.
  RECT work = WorkAreaOf(POINT{0, 0});
  struct Case {
    const char* what;
    POINT at;
    bool subOnTheLeft;
  };
  // At the right edge main starts 210 pixels from the right, so its 200 pixels fit but more's 180
  // cannot go on its right and must open on the left. The top-edge case starts 50 pixels above the
  // work area, so the menu has to be moved in.
  const Case cases[] = {
      {"right edge", {work.right - 210, work.top + 200}, true},
      {"left edge", {work.left, work.top + 200}, false},
      {"bottom edge", {work.left + 300, work.bottom - 40}, false},
      {"top edge", {work.left + 300, work.top - 50}, false},
      {"bottom right corner", {work.right - 5, work.bottom - 5}, true},
  };
  auto inside = [&work](RECT rc) {
    return rc.left >= work.left && rc.top >= work.top && rc.right <= work.right && rc.bottom <= work.bottom;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDuiMenu menu(MenuXml(false));
    ASSERT_TRUE(menu.Init());
    RECT major = {}, sub = {}, deep = {};
    std::wstring result = Track(
        menu,
        {[&] { return HoverMenuItem(menu, L"main", L"more"); },
         [&] { return HoverMenuItem(menu, L"more", L"deeper"); }, [&] { return MenuShown(menu, L"deep"); },
         [&] {
           major = WindowRectOf(menu.FindMenu(L"main")->GetMenuHwnd());
           sub = WindowRectOf(menu.FindMenu(L"more")->GetMenuHwnd());
           deep = WindowRectOf(menu.FindMenu(L"deep")->GetMenuHwnd());
           menu.SetCommand(L"done");
           return true;
         }},
        c.at.x, c.at.y);
    EXPECT_EQ(L"done", result);
    EXPECT_TRUE(inside(major));
    EXPECT_TRUE(inside(sub));
    EXPECT_TRUE(inside(deep));
    // Menus are moved to stay inside, not narrowed: the widths from the layout still hold.
    EXPECT_EQ(200, major.right - major.left);
    EXPECT_EQ(180, sub.right - sub.left);
    if (c.subOnTheLeft) {
      EXPECT_LE(sub.right, major.left);
    } else {
      EXPECT_GE(sub.left, major.right);
    }
  }
}

TEST_F(MenuTest, AMenuTallerThanTheWorkAreaScrollsToItsHotItem) {
  RECT work = WorkAreaOf(POINT{0, 0});
  // Ten items more than fit; a 1040-pixel work area, for example, gives 1040 / 30 + 10 = 44 items,
  // 1320 pixels tall.
  const int count = (work.bottom - work.top) / 30 + 10;
  std::wstring xml =
      LR"(<MenuContainer keyevent="true"><Menu name="main" major="true" width="200" height=")" +
      std::to_wstring(count * 30) + L"\">";
  for (int i = 0; i < count; ++i) {
    xml += L"<MenuItem name=\"i" + std::to_wstring(i) + L"\" command=\"" + std::to_wstring(i) +
           L"\" height=\"30\"/>";
  }
  xml += L"</Menu></MenuContainer>";
  CDuiMenu menu(xml);
  ASSERT_TRUE(menu.Init());
  RECT window = {};
  bool lastInView = false;
  const std::wstring lastName = L"i" + std::to_wstring(count - 1);
  HWND ownerHwnd = owner.GetHWND();
  std::wstring result = Track(menu,
                              {[&] { return MenuShown(menu, L"main"); },
                               [&] {
                                 // Recorded once main is shown; the up key from no hot item makes
                                 // the last item hot, as in the keyboard test.
                                 window = WindowRectOf(menu.FindMenu(L"main")->GetMenuHwnd());
                                 ::UpdateWindow(menu.FindMenu(L"main")->GetMenuHwnd());
                                 ::PostMessageW(ownerHwnd, WM_KEYDOWN, VK_UP, 1);
                                 return true;
                               },
                               [&] {
                                 CControlUI* last = MenuItemNamed(menu, L"main", lastName.c_str());
                                 CMenuUI* popup = menu.FindMenu(L"main");
                                 // Waits until the up key has made an item hot.
                                 if (!last || popup->GetHotItem() == nullptr) return false;
                                 RECT client = {};
                                 ::GetClientRect(popup->GetMenuHwnd(), &client);
                                 RECT rc = last->GetPos();
                                 // The last item must lie inside the client area, so the menu has
                                 // scrolled to it.
                                 lastInView = rc.top >= client.top && rc.bottom <= client.bottom;
                                 ::PostMessageW(ownerHwnd, WM_KEYDOWN, VK_RETURN, 1);
                                 return true;
                               }},
                              300, 0);
  // Each item's command is its index, so choosing the last gives count - 1.
  EXPECT_EQ(std::to_wstring(count - 1), result);
  // The window is clamped to exactly the work area's height, even though it is tracked at y = 0.
  EXPECT_EQ(work.top, window.top);
  EXPECT_EQ(work.bottom, window.bottom);
  EXPECT_TRUE(lastInView);
}

TEST_F(MenuTest, MenusThatAreNeverTrackedGoWithTheirController) {
  std::vector<HWND> windows;
  {
    CDuiMenu menu(MenuXml(false));
    ASSERT_TRUE(menu.Init());
    std::vector<HWND> first = MenuWindows(menu);
    // Building again replaces the first menus.
    ASSERT_TRUE(menu.Init());
    EXPECT_EQ(0, LiveWindows(first));
    windows = MenuWindows(menu);
    EXPECT_EQ(3, LiveWindows(windows));
  }
  // Leaving the scope destroys the CDuiMenu, and with it the menu windows that were never tracked.
  EXPECT_EQ(0, LiveWindows(windows));
}

TEST_F(MenuTest, ALayoutThatIsNotAMenuBuildsNothingAndTracksToNull) {
  for (const wchar_t* xml :
       {L"<Menu name=\"main\" major=\"true\"/>", L"<MenuContainer", L"missing-file.xml"}) {
    CDuiMenu menu(xml);
    EXPECT_FALSE(menu.Init());
    EXPECT_EQ(nullptr, menu.GetRoot());
    EXPECT_EQ(std::wstring(L"null"), menu.TrackPopupMenu(owner.GetHWND(), 10, 10));
  }
}

}  // namespace
