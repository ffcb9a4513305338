// The clear-data window that the main window's empty button opens, in its
// real modal loop over the real main window and its profile: owned by the
// main window, which it disables while it runs, so that a run that fails
// after the focus went elsewhere leaves it in front of the main window; its
// "cached files" box empties the engine's cache; opened in full screen it
// lies on the monitor, in front, with the keyboard.

#include <windows.h>

#include <string>
#include <vector>

#include "base/config.h"
#include "base/windowmessages.h"
#include "tests/support/components/loop_script.h"
#include "tests/views/mainwnd_fixture.h"
#include "tests/views/timer_ticks.h"
#include "views/historywnd.h"

namespace {

const wchar_t* const kBoxes[] = {L"cb_rec", L"cb_dl", L"cb_file", L"cb_cookie", L"cb_pwd", L"cb_form"};

class MainWndClearDataTest : public MainWndDialogTest {
 protected:
  COptionUI* Box(const wchar_t* name) {
    CControlUI* control = m_dialog.Shown(name);
    return control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
  }
  // Ticks exactly the box |only|.
  bool TickOnly(const wchar_t* only) {
    for (const wchar_t* name : kBoxes) {
      COptionUI* box = Box(name);
      if (!box) return false;
      if (box->IsEnabled() && box->IsSelected() != (std::wstring(name) == only) &&
          !m_dialog.ClickControl(box))
        return false;
    }
    return true;
  }
};

TEST_F(MainWndClearDataTest, AFailedRunStaysInFrontOfTheDisabledMainWindowWhereverTheFocusWent) {
  PlainTestWnd other;
  ASSERT_TRUE(other.Create(nullptr, L"other", WS_POPUP, 0, 600, 300, 200, 200));
  // The engine's cache in the profile, one file of it held open by another
  // program.
  std::wstring cache = Config::Instance()->Get(L"appdata/cache");
  ASSERT_TRUE(WriteFileBytes(cache + L"data_0", "cached"));
  ASSERT_TRUE(WriteFileBytes(cache + L"data_1", "cached"));
  HANDLE held = ::CreateFileW((cache + L"data_1").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  TimerTicks ticks(L"ZRHistoryWnd", HistoryWnd::kClearTimerId);
  HWND history = nullptr;
  HWND owner = nullptr;
  bool disabledWhileOpen = false, inFront = false, visible = false, ticked = true;
  LoopScript script({
      [&] { return m_dialog.Shown(L"history/clearbtn") != nullptr && TickOnly(L"cb_pwd"); },
      [&] {
        history = m_dialog.DialogHwnd();
        // A timer of someone else's, before the run: nothing to clear, and
        // the window stays.
        ::PostMessageW(history, WM_TIMER, HistoryWnd::kClearTimerId + 1, 0);
        return m_dialog.Click(L"history/clearbtn");
      },
      [&] {
        // Another one during the run: the run keeps to its own timer (a
        // step taken early would end the run before its second tick).
        ::PostMessageW(history, WM_TIMER, HistoryWnd::kClearTimerId + 7, 0);
        // The user turns to another window meanwhile.
        ::ShowWindow(other.GetHWND(), SW_SHOW);
        ::SetForegroundWindow(other.GetHWND());
        return true;
      },
      // The cache's step, then the end of the run, which failed.
      [&] { return ticks.Count() == 2; },
      [&] {
        // The user comes back to the main window; a tick of the window's
        // own timer id after the run changes nothing either.
        ::SetForegroundWindow(Hwnd());
        ::PostMessageW(history, WM_TIMER, HistoryWnd::kClearTimerId, 0);
        return true;
      },
      [&] {
        MSG msg;
        if (::PeekMessageW(&msg, history, WM_TIMER, WM_TIMER, PM_NOREMOVE)) return false;
        owner = ::GetWindow(history, GW_OWNER);
        disabledWhileOpen = !::IsWindowEnabled(Hwnd());
        visible = ::IsWindowVisible(history) != FALSE;
        inFront = Above(history, Hwnd());
        COptionUI* box = Box(L"cb_pwd");
        ticked = box && box->IsSelected();
        return m_dialog.Click(L"cancel_btn");
      },
  });

  Click(L"empty_btn");

  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.Stalled());
  EXPECT_EQ(owner, Hwnd());
  EXPECT_TRUE(disabledWhileOpen);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(inFront);
  // The cache was not wholly cleared: its box stays unticked.
  EXPECT_FALSE(ticked);
  // The run's two ticks and the one posted after it.
  EXPECT_EQ(ticks.Count(), 3);
  EXPECT_FALSE(FileExists(cache + L"data_0"));
  EXPECT_TRUE(FileExists(cache + L"data_1"));
  // Closed, it gives the main window back.
  EXPECT_FALSE(::IsWindow(history));
  EXPECT_TRUE(::IsWindowEnabled(Hwnd()));
  ::CloseHandle(held);
}

TEST_F(MainWndClearDataTest, CachedFilesEmptiesTheEnginesCache) {
  std::wstring cache = Config::Instance()->Get(L"appdata/cache");
  std::wstring index = cache + L"index\\";
  ASSERT_TRUE(::CreateDirectoryW(index.c_str(), nullptr));
  for (const std::wstring& file : {cache + L"data_0", cache + L"data_1", index + L"f_000001"})
    ASSERT_TRUE(WriteFileBytes(file, "cached"));
  std::wstring cookie = Config::Instance()->Get(L"appdata/cookie") + L"Cookies";
  ASSERT_TRUE(WriteFileBytes(cookie, "kept"));
  HWND history = nullptr;
  bool enabled = false;
  LoopScript script({[&] {
                       COptionUI* box = Box(L"cb_file");
                       if (!m_dialog.Shown(L"history/clearbtn") || !box) return false;
                       history = m_dialog.DialogHwnd();
                       enabled = box->IsEnabled();
                       return TickOnly(L"cb_file");
                     },
                     [&] { return m_dialog.Click(L"history/clearbtn"); }});
  Click(L"empty_btn");
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(enabled);
  // Done, the window closed by itself.
  EXPECT_FALSE(::IsWindow(history));
  for (const std::wstring& file : {cache + L"data_0", cache + L"data_1", index + L"f_000001"})
    EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(FileExists(index));
  EXPECT_TRUE(FileExists(cookie));
}

// Ctrl+Shift+A in full screen, where the empty button lies above the
// monitor: the window lies wholly on the monitor, in front of the main
// window, with the keyboard.
TEST_F(MainWndClearDataTest, OpenedInFullScreenItLiesOnTheMonitorInFrontWithTheKeyboard) {
  Page* page = OpenPage("page");
  ASSERT_NE(page, nullptr);
  SendMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(ID_TOGGLE_FULLSCREEN, COMMAND_NOTIFY_CODE), 0);
  PumpPending();
  ASSERT_TRUE(m_wnd->IsFullScreen());
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(Hwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
  ASSERT_LE(ScreenRect(L"empty_btn").bottom, monitor.rcMonitor.top);
  RECT place = {};
  bool inFront = false, active = false;
  LoopScript script({[&] {
    if (!m_dialog.Shown(L"cancel_btn")) return false;
    HWND history = m_dialog.DialogHwnd();
    ::GetWindowRect(history, &place);
    inFront = Above(history, Hwnd());
    active = ::GetActiveWindow() == history;
    return m_dialog.Click(L"cancel_btn");
  }});
  SendMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(ID_SHOW_HISTORY_WND, COMMAND_NOTIFY_CODE), 0);
  EXPECT_TRUE(script.Done());
  EXPECT_GE(place.top, monitor.rcMonitor.top);
  EXPECT_LE(place.bottom, monitor.rcMonitor.bottom);
  EXPECT_GE(place.left, monitor.rcMonitor.left);
  EXPECT_LE(place.right, monitor.rcMonitor.right);
  // Under the button as far as the monitor allows: at its right edge.
  EXPECT_EQ(place.right, ScreenRect(L"empty_btn").right);
  EXPECT_TRUE(inFront);
  EXPECT_TRUE(active);
}

}  // namespace
