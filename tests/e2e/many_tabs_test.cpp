// Many tabs opened with the add button, in the program's main window: the
// active tab stays in view and answers the mouse, the add button stays
// reachable, a tab out of view is reached with the wheel and selected with
// a click, and the address bar still draws as an edit.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "components/tabcontrols.h"
#include "core/page.h"
#include "core/pages.h"
#include "tests/e2e/main_window_fixture.h"
#include "tests/support/components/window_capture.h"
#include "views/mainduiwnd.h"
#include "views/tabwnd.h"

namespace {

const int kTabs = 50;

class ManyTabsTest : public MainWindowTest {
 protected:
  static TabOption* OptionOf(Page* page) {
    Tab* tab = static_cast<Tab*>(page->GetTab()->GetControl()->GetInterface(L"Tab"));
    return tab ? tab->GetOption() : nullptr;
  }

  // Laid out and painted as the window shows now.
  void Show() {
    InvalidateRect(wnd->GetHWND(), nullptr, FALSE);
    UpdateWindow(wnd->GetHWND());
  }

  // A point of the control that a click would reach: its left part (the
  // close button of a narrow tab lies at its right).
  static POINT PointIn(CControlUI* control) {
    const RECT& rc = control->GetPos();
    return POINT{rc.left + std::min(8L, (rc.right - rc.left) / 2), (rc.top + rc.bottom) / 2};
  }

  // Shown within the tab strip, wide enough to see, and what the mouse
  // finds there.
  testing::AssertionResult Reachable(CControlUI* control) {
    Show();
    if (!control) return testing::AssertionFailure() << "no control";
    const RECT& rc = control->GetPos();
    const RECT& bar = strip->GetTabBar()->GetPos();
    if (!control->IsVisible()) return testing::AssertionFailure() << "hidden";
    if (rc.right - rc.left < 16)
      return testing::AssertionFailure() << "only " << rc.right - rc.left << " wide";
    if (rc.left < bar.left || rc.right > bar.right)
      return testing::AssertionFailure() << "at " << rc.left << ".." << rc.right << ", outside the strip at "
                                         << bar.left << ".." << bar.right;
    if (wnd->GetPaintManager()->FindControl(PointIn(control)) != control)
      return testing::AssertionFailure() << "covered";
    return testing::AssertionSuccess();
  }

  // The share of the edit window's pixels on screen that are near black.
  double DarkShareOfAddressBar() {
    UpdateWindow(edit);
    RECT rc = {};
    GetWindowRect(edit, &rc);
    WindowPicture shot;
    if (!CaptureScreen(rc, &shot)) return 1.0;
    int dark =
        shot.Count(rc, [](uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 120; });
    return static_cast<double>(dark) / (shot.w * shot.h);
  }
};

TEST_F(ManyTabsTest, FiftyTabsOpenedWithTheAddButtonStayUsable) {
  wnd->OpenStartPages();
  ASSERT_TRUE(Run([&] { return pages->Count() == 1 && pages->GetActive(); }));
  Page* first = pages->GetActive();
  CControlUI* add = strip->GetAddBtn();

  for (int i = 2; i <= kTabs + 1; ++i) {
    ASSERT_TRUE(Reachable(add)) << "before tab " << i;
    Page* before = pages->GetActive();
    ClickAt(PointIn(add));
    ASSERT_TRUE(Run([&] { return pages->Count() == i && pages->GetActive() != before; })) << "tab " << i;
    ASSERT_TRUE(Reachable(OptionOf(pages->GetActive()))) << "tab " << i;
  }
  // Not every tab fits: the first one went out of view.
  EXPECT_FALSE(OptionOf(first)->IsVisible());
  Page* last = pages->GetActive();
  EXPECT_TRUE(Run([&] { return !last->IsLoading(); }));
  // On a loaded machine the display may show what the window painted a
  // moment later.
  EXPECT_TRUE(Run([&] { return DarkShareOfAddressBar() < 0.2; })) << DarkShareOfAddressBar();

  // The wheel over the strip brings the first tab back; a click selects it.
  POINT over = PointIn(OptionOf(last));
  ClientToScreen(wnd->GetHWND(), &over);
  for (int notch = 0; notch < kTabs && !OptionOf(first)->IsVisible(); ++notch) {
    PostMessageW(wnd->GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(over.x, over.y));
    PumpPending();
    Show();
  }
  ASSERT_TRUE(Reachable(OptionOf(first)));
  ClickAt(PointIn(OptionOf(first)));
  ASSERT_TRUE(Run([&] { return pages->GetActive() == first; }));
  EXPECT_TRUE(OptionOf(first)->IsSelected());
  EXPECT_TRUE(Reachable(OptionOf(first)));
  EXPECT_TRUE(Reachable(add));
  EXPECT_TRUE(Run([&] { return DarkShareOfAddressBar() < 0.2; })) << DarkShareOfAddressBar();
}

}  // namespace
