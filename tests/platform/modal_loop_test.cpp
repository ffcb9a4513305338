/*
 * Checks the modal loop and the centring of windows built by the LoopWnd test helper. Each case
 * creates popups with CreatePopup, installs an onIdle hook that acts from inside the loop, then
 * runs ShowModal and checks what the helper recorded: the result value, idle calls, dispatched app
 * messages and commands. The cases cover where the result comes from, the owner being disabled
 * only while the loop runs, WM_QUIT in nested loops, when the idle hook runs, and accelerator
 * routing. The last two tests check CenterWindow against the work area of the nearest monitor.
 */
#include <gtest/gtest.h>

#include "tests/platform/test_windows.h"

namespace {

// Each case's act runs on every idle of the dialog's loop, and expected is the value ShowModal
// must return, so a WM_CLOSE aimed at any other window must never become the result.
TEST(ModalLoop, ResultComesFromThisWindowsCloseOnly) {
  struct Case {
    const char* what;
    std::function<void(LoopWnd& self, HWND other)> act;
    UINT expected;
  };
  const Case cases[] = {
      {"WM_CLOSE for this window", [](LoopWnd& w, HWND) { ::PostMessageW(w.GetHWND(), WM_CLOSE, 7, 0); }, 7},
      {"Close() with a result", [](LoopWnd& w, HWND) { w.Close(3); }, 3},
      {"no-choice result", [](LoopWnd& w, HWND) { w.Close(DUI_NOCHOICE); }, DUI_NOCHOICE},
      {"another window's WM_CLOSE, then destroyed",
       [](LoopWnd& w, HWND other) {
         ::PostMessageW(other, WM_CLOSE, 9, 0);
         ::PostMessageW(w.GetHWND(), WM_APP + 1, 0, 0);
         // Destruction waits until the WM_APP + 1 posted after the other window's WM_CLOSE has
         // been dispatched, so the loop has already seen that foreign WM_CLOSE carrying 9 and the
         // result must still be 0.
         if (w.appMessages > 0) ::DestroyWindow(w.GetHWND());
       },
       0},
      {"destroyed without WM_CLOSE", [](LoopWnd& w, HWND) { ::DestroyWindow(w.GetHWND()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopWnd owner;
    ASSERT_NE(nullptr, owner.CreatePopup(nullptr, 10, 10, 300, 300, WS_POPUP | WS_VISIBLE));
    LoopWnd other;
    ASSERT_NE(nullptr, other.CreatePopup(nullptr, 400, 10));
    LoopWnd dialog;
    // The dialog is owned by owner, and this ownership is what makes the test expect the owner to
    // be disabled during the loop.
    ASSERT_NE(nullptr, dialog.CreatePopup(owner.GetHWND()));
    bool ownerDisabledDuringLoop = false;
    // Records the owner's state before acting, because some acts end or destroy the dialog and no
    // later idle would come.
    dialog.onIdle = [&](LoopWnd& self) {
      ownerDisabledDuringLoop = !::IsWindowEnabled(owner.GetHWND());
      c.act(self, other.GetHWND());
    };
    UINT result = dialog.ShowModal(false);
    EXPECT_FALSE(dialog.guardTripped);
    EXPECT_EQ(c.expected, result);
    EXPECT_TRUE(ownerDisabledDuringLoop);
    // Whichever way the loop ended, including the dialog being destroyed, the owner must be
    // enabled again afterwards.
    EXPECT_TRUE(::IsWindowEnabled(owner.GetHWND()));
    ::DestroyWindow(owner.GetHWND());
    // The other window may already be gone by now, so it is destroyed only if it still exists.
    if (::IsWindow(other.GetHWND())) ::DestroyWindow(other.GetHWND());
  }
}

// The outer loop's first idle opens an inner modal loop whose own idle posts WM_QUIT with 42; the
// test expects both loops to end and the quit message to remain in the queue.
TEST(ModalLoop, QuitEndsTheNestedLoopAndIsPostedAgainForTheOuterOne) {
  LoopWnd outer;
  ASSERT_NE(nullptr, outer.CreatePopup(nullptr));
  LoopWnd inner;
  bool innerReturned = false;
  bool innerWindowSurvived = false;
  int outerIdleAfterInner = 0;
  outer.onIdle = [&](LoopWnd& self) {
    // Without this guard every later outer idle would open another inner dialog.
    if (innerReturned) {
      ++outerIdleAfterInner;
      return;
    }
    inner.CreatePopup(self.GetHWND(), 150, 150);
    inner.onIdle = [](LoopWnd&) { ::PostQuitMessage(42); };
    inner.ShowModal(false);
    innerReturned = true;
    innerWindowSurvived = ::IsWindow(inner.GetHWND()) != FALSE;
  };
  outer.ShowModal(false);
  EXPECT_FALSE(outer.guardTripped);
  EXPECT_TRUE(innerReturned);
  EXPECT_TRUE(innerWindowSurvived);  // WM_QUIT ended the loop, not the window
  // Zero means the outer loop ended at once when the inner one returned, without running another
  // idle.
  EXPECT_EQ(0, outerIdleAfterInner);
  // A single inner idle shows that the quit ended the inner loop before its queue went empty
  // again.
  EXPECT_EQ(1, inner.idleCalls);
  // The outer loop posted it again for whoever runs outside it.
  MSG msg;
  // PM_REMOVE takes the quit message off the queue so that loops in later tests do not end on it.
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(42u, msg.wParam);
  ::DestroyWindow(inner.GetHWND());
  ::DestroyWindow(outer.GetHWND());
}

// The 20 messages are posted before the loop starts, so the first idle should see all 20
// dispatched; the 3 it posts itself must be dispatched before the second idle, giving 23.
TEST(ModalLoop, IdleHookRunsOnlyWhenTheQueueIsEmpty) {
  LoopWnd wnd;
  ASSERT_NE(nullptr, wnd.CreatePopup(nullptr));
  for (int i = 0; i < 20; ++i) ::PostMessageW(wnd.GetHWND(), WM_APP + 1, 0, 0);
  std::vector<int> seenAtIdle;
  wnd.onIdle = [&](LoopWnd& self) {
    seenAtIdle.push_back(self.appMessages);
    if (seenAtIdle.size() == 1) {
      for (int i = 0; i < 3; ++i) ::PostMessageW(self.GetHWND(), WM_APP + 1, 0, 0);
    } else {
      self.Close(1);
    }
  };
  wnd.ShowModal(false);
  // Guards the indexing below if the loop ended after fewer than two idles.
  ASSERT_GE(seenAtIdle.size(), 2u);
  EXPECT_EQ(20, seenAtIdle[0]);
  EXPECT_EQ(23, seenAtIdle[1]);
}

TEST(ModalLoop, AcceleratorIsTranslatedAgainstTheMessagesOwnTarget) {
  // Each key maps to its own command id, so the id that arrives shows which entry fired: F5 gives
  // 40011 and F11 gives 40003.
  ACCEL accel[] = {{FVIRTKEY, VK_F5, 40011}, {FVIRTKEY, VK_F11, 40003}};
  HACCEL table = ::CreateAcceleratorTableW(accel, 2);
  ASSERT_NE(nullptr, table);
  struct Case {
    const char* what;
    bool withTable;
    bool toChild;
    UINT key;
    int mainCommands;
    int childCommands;
  };
  const Case cases[] = {
      {"key in a child window", true, true, VK_F5, 0, 1},
      {"key in the main window", true, false, VK_F11, 1, 0},
      {"key that is not in the table", true, true, VK_F6, 0, 0},
      {"window without a table", false, true, VK_F5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopWnd main;
    ASSERT_NE(nullptr, main.CreatePopup(nullptr, 100, 100, 300, 200));
    LoopWnd child;
    ASSERT_NE(nullptr, child.CreatePopup(main.GetHWND(), 10, 10, 50, 50, WS_CHILD | WS_VISIBLE));
    // The table is set only on main, so the child case expects main's table to translate a key
    // whose message targets the child.
    if (c.withTable) main.SetAccelerator(table);
    HWND target = c.toChild ? child.GetHWND() : main.GetHWND();
    ::PostMessageW(target, WM_KEYDOWN, c.key, 1);
    // The close waits for the first idle, by which time the posted WM_KEYDOWN has been dispatched
    // and translated.
    main.onIdle = [](LoopWnd& self) { self.Close(1); };
    main.ShowModal(false);
    EXPECT_EQ(c.mainCommands, static_cast<int>(main.commands.size()));
    EXPECT_EQ(c.childCommands, static_cast<int>(child.commands.size()));
    if (!child.commands.empty()) {
      EXPECT_EQ(40011u, child.commands[0]);
    }
    if (!main.commands.empty()) {
      EXPECT_EQ(40003u, main.commands[0]);
    }
    ::DestroyWindow(main.GetHWND());
  }
  ::DestroyAcceleratorTable(table);
}

TEST(CenterWindow, PlacesByOwnerOrWorkArea) {
  LoopWnd probe;
  ASSERT_NE(nullptr, probe.CreatePopup(nullptr, 0, 0, 10, 10));
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  // A throwaway window at the origin finds the monitor whose work area all expected positions are
  // computed from.
  ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(probe.GetHWND(), MONITOR_DEFAULTTONEAREST), &mi));
  ::DestroyWindow(probe.GetHWND());
  const RECT work = mi.rcWork;
  const int workW = work.right - work.left, workH = work.bottom - work.top;
  struct Case {
    const char* what;
    bool owner;
    bool iconicOwner;
    bool ignoreOwner;
    RECT ownerRect;
    SIZE size;
    POINT expected;
  };
  // The owner is 400 by 300 at offset 100,100, so its centre is work.left + 300, work.top + 250; a
  // 200 by 100 window centred on it lands at offset 200,200.
  const RECT ownerRc = {work.left + 100, work.top + 100, work.left + 500, work.top + 400};
  // Worked example for the last case: centring 400 by 300 on a 100 by 60 owner in the corner gives
  // left = right - 250 and top = bottom - 180, which overflows the work area by 150 and 120, so
  // the window is expected pushed back to right - 400, bottom - 300.
  const Case cases[] = {
      {"no owner",
       false,
       false,
       false,
       {},
       {300, 200},
       {(work.left + work.right) / 2 - 150, (work.top + work.bottom) / 2 - 100}},
      {"owner", true, false, false, ownerRc, {200, 100}, {work.left + 300 - 100, work.top + 250 - 50}},
      {"owner ignored",
       true,
       false,
       true,
       ownerRc,
       {200, 100},
       {(work.left + work.right) / 2 - 100, (work.top + work.bottom) / 2 - 50}},
      {"iconic owner",
       true,
       true,
       false,
       ownerRc,
       {200, 100},
       {(work.left + work.right) / 2 - 100, (work.top + work.bottom) / 2 - 50}},
      {"window larger than the work area",
       false,
       false,
       false,
       {},
       {workW + 400, workH + 300},
       {work.left, work.top}},
      {"owner at the bottom right edge",
       true,
       false,
       false,
       {work.right - 100, work.bottom - 60, work.right, work.bottom},
       {400, 300},
       {work.right - 400, work.bottom - 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopWnd owner;
    if (c.owner) {
      ASSERT_NE(nullptr, owner.CreatePopup(nullptr, c.ownerRect.left, c.ownerRect.top,
                                           c.ownerRect.right - c.ownerRect.left,
                                           c.ownerRect.bottom - c.ownerRect.top, WS_POPUP | WS_VISIBLE));
      if (c.iconicOwner) ::ShowWindow(owner.GetHWND(), SW_MINIMIZE);
      // Confirms the minimize took effect, because the iconic case depends on it.
      ASSERT_EQ(c.iconicOwner, ::IsIconic(owner.GetHWND()) != FALSE);
    }
    LoopWnd wnd;
    // Starting at 3,3 means any position that matches expected was set by CenterWindow.
    ASSERT_NE(nullptr, wnd.CreatePopup(c.owner ? owner.GetHWND() : nullptr, 3, 3, c.size.cx, c.size.cy));
    wnd.CenterWindow(c.ignoreOwner);
    RECT rc = {};
    ::GetWindowRect(wnd.GetHWND(), &rc);
    EXPECT_EQ(c.expected.x, rc.left);
    EXPECT_EQ(c.expected.y, rc.top);
    EXPECT_EQ(c.size.cx, rc.right - rc.left);  // the size never changes
    ::DestroyWindow(wnd.GetHWND());
    if (c.owner) ::DestroyWindow(owner.GetHWND());
  }
}

TEST(CenterWindow, LeavesChildWindowsAndNonWindowsAlone) {
  LoopWnd parent;
  ASSERT_NE(nullptr, parent.CreatePopup(nullptr, 100, 100, 400, 300));
  LoopWnd child;
  ASSERT_NE(nullptr, child.CreatePopup(parent.GetHWND(), 7, 9, 50, 40, WS_CHILD));
  child.CenterWindow(false);
  RECT rc = {};
  ::GetWindowRect(child.GetHWND(), &rc);
  // 107,109 is the parent's 100,100 plus the child's own 7,9, so the child was not moved.
  EXPECT_EQ(107, rc.left);
  EXPECT_EQ(109, rc.top);
  LoopWnd never;
  never.CenterWindow(true);  // no window: nothing happens, nothing crashes
  // ShowModal on a helper that has no window is expected to return 0 at once.
  EXPECT_EQ(0u, never.ShowModal(true));
  ::DestroyWindow(parent.GetHWND());
}

}  // namespace
