// Full screen, the maximised size and its tab-strip spacer, and the window's
// size limits.

#include "base/windowmessages.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/wb2base.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

class MainWndFullScreenTest : public MainWndTest {
 protected:
  void SetUp() override {
    MainWndTest::SetUp();
    if (HasFatalFailure()) return;
    CreateWindowAndWait();
    if (HasFatalFailure()) return;
    // The page's body: the engine's window in the body bar, below the
    // caption and toolbar.
    m_page = OpenPage("page");
    ASSERT_NE(m_page, nullptr);
    ASSERT_NE(m_page->GetBodyHwnd(), nullptr);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(Hwnd(), MONITOR_DEFAULTTONEAREST), &mi));
    m_monitor = mi.rcMonitor;
  }

  void Toggle() {
    SendMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(ID_TOGGLE_FULLSCREEN, COMMAND_NOTIFY_CODE), 0);
    PumpPending();
  }
  RECT WindowRect() {
    RECT rc = {};
    GetWindowRect(Hwnd(), &rc);
    return rc;
  }
  bool IsTopmost() { return (GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
  int SpacerHeight() { return Control(L"browser_tabhead_top")->GetFixedHeight(); }

  // The body covers the monitor; caption, tab strip and toolbar lie above it.
  void ExpectFullScreen(const RECT& before, const RECT& bodyBefore) {
    int d = bodyBefore.top - before.top;
    RECT rc = WindowRect();
    EXPECT_EQ(rc.left, m_monitor.left);
    EXPECT_EQ(rc.top, m_monitor.top - d);
    EXPECT_EQ(rc.right - rc.left, m_monitor.right - m_monitor.left);
    EXPECT_EQ(rc.bottom - rc.top, m_monitor.bottom - m_monitor.top + d);
    RECT body = {};
    GetWindowRect(m_page->GetBodyHwnd(), &body);
    EXPECT_EQ(body.top, m_monitor.top);
    EXPECT_TRUE(IsTopmost());
    EXPECT_TRUE(m_wnd->IsFullScreen());
    // No caption to drag, no frame to size.
    EXPECT_EQ(SendMessageW(Hwnd(), WM_NCHITTEST, 0, MAKELPARAM(rc.left + 10, rc.top + 10)), 0);
  }

  Page* m_page = nullptr;
  RECT m_monitor = {};
};

TEST_F(MainWndFullScreenTest, FromANormalWindowAndBack) {
  RECT before = WindowRect();
  RECT body = {};
  GetWindowRect(m_page->GetBodyHwnd(), &body);
  Toggle();
  ExpectFullScreen(before, body);

  Toggle();
  RECT after = WindowRect();
  EXPECT_TRUE(EqualRect(&after, &before));
  EXPECT_FALSE(IsTopmost());
  EXPECT_FALSE(m_wnd->IsFullScreen());
  EXPECT_FALSE(IsZoomed(Hwnd()));
  EXPECT_NE(SendMessageW(Hwnd(), WM_NCHITTEST, 0, MAKELPARAM(after.left + 200, after.top + 60)), 0);
}

TEST_F(MainWndFullScreenTest, FromAMaximisedWindowAndBackToMaximised) {
  SendMessageW(Hwnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  PumpPending();
  ASSERT_TRUE(IsZoomed(Hwnd()));

  // Full screen starts from the restored window.
  Toggle();
  EXPECT_FALSE(IsZoomed(Hwnd()));
  EXPECT_TRUE(m_wnd->IsFullScreen());
  EXPECT_TRUE(IsTopmost());

  Toggle();
  EXPECT_FALSE(m_wnd->IsFullScreen());
  EXPECT_TRUE(IsZoomed(Hwnd()));
}

TEST_F(MainWndFullScreenTest, APageWithoutABodyWindowStaysAsItIs) {
  // An IE page whose body has no window.
  ASSERT_NE(AllPages()->CreateIePage(new TabIeBody()), nullptr);
  ASSERT_EQ(AllPages()->GetActive()->GetBodyHwnd(), nullptr);
  RECT before = WindowRect();
  Toggle();
  RECT after = WindowRect();
  EXPECT_FALSE(m_wnd->IsFullScreen());
  EXPECT_TRUE(EqualRect(&after, &before));
  EXPECT_FALSE(IsTopmost());
}

TEST_F(MainWndFullScreenTest, MaximisingMovesTheWindowOnceAndNarrowsTheSpacer) {
  int cx = GetSystemMetrics(SM_CXMAXIMIZED), cy = GetSystemMetrics(SM_CYMAXIMIZED);
  for (bool displayAdjusts : {false, true}) {
    SCOPED_TRACE(displayAdjusts ? "the display adjusts the maximised window" : "plain");
    EXPECT_EQ(SpacerHeight(), 10);
    m_wnd->displayAdjustsMaximized = displayAdjusts;
    m_wnd->displayRect = RECT{0, 0, cx - 20, cy - 20};
    m_wnd->sizeMessages = 0;
    SendMessageW(Hwnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // The maximise, the one move and the display's answers; then the window
    // is at rest instead of chasing the display.
    PumpUntil([] { return false; }, 500);
    ASSERT_TRUE(IsZoomed(Hwnd()));
    EXPECT_GE(m_wnd->sizeMessages, 2);
    EXPECT_LE(m_wnd->sizeMessages, 6);
    int settled = m_wnd->sizeMessages;
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(m_wnd->sizeMessages, settled);
    // At the top left; the size is the display's to settle.
    RECT rc = WindowRect();
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(SpacerHeight(), 1);

    // Another report of the maximised window does not move it.
    m_wnd->displayAdjustsMaximized = false;
    m_wnd->sizeMessages = 0;
    SendMessageW(Hwnd(), WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
    EXPECT_EQ(m_wnd->sizeMessages, 1);

    SendMessageW(Hwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    PumpPending();
    EXPECT_FALSE(IsZoomed(Hwnd()));
    EXPECT_EQ(SpacerHeight(), 10);
  }
}

TEST_F(MainWndFullScreenTest, TheWindowMayGrowTallerThanItsMonitor) {
  MINMAXINFO info = {};
  EXPECT_EQ(SendMessageW(Hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 1);
  int width = m_monitor.right - m_monitor.left, height = m_monitor.bottom - m_monitor.top;
  EXPECT_EQ(info.ptMaxSize.x, width);
  EXPECT_EQ(info.ptMaxSize.y, 3 * height + 180);
  EXPECT_EQ(info.ptMaxTrackSize.x, width);
  EXPECT_EQ(info.ptMaxTrackSize.y, 3 * height + 180);
}

}  // namespace
