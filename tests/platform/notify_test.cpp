/*
 * Drives a SkinWnd built from kLayout with real window messages and checks the notifications it
 * sends, which the helper records in log as "type:name" strings and also passes to an optional
 * onNotify hook. The tests cover when windowinit arrives, button and right-button clicks, options
 * and option groups, the native edit window that exists only while the edit has focus, control
 * timers, and Tab and default-key handling. Several tests remove a control or a notifier from
 * inside a notification and check that the control lives until the outermost handler returns, even
 * across a nested modal loop. Most tests clear log first so that entries from creating and
 * painting the window are not counted.
 */
#include <gtest/gtest.h>

#include "tests/platform/test_windows.h"

namespace {

// The names are looked up by the tests: tab_a and tab_b share the group "tabs", and the "list" row
// is where the removal tests insert their own control at index 0.
const wchar_t kLayout[] =
    LR"(<Window size="400,300">
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <HorizontalLayout name="row" height="40">
      <Button name="btn" width="80" text="确定"/>
      <Option name="favor_btn" width="80"/>
      <Option name="tab_a" width="60" group="tabs" selected="true"/>
      <Option name="tab_b" width="60" group="tabs"/>
      <Button name="protect_btn" width="60"/>
    </HorizontalLayout>
    <Edit name="SearchEdit" height="30"/>
    <HorizontalLayout name="list" height="40">
      <Button name="victim" width="80"/>
      <Button name="other" width="80"/>
    </HorizontalLayout>
    <Control name="rest"/>
  </VerticalLayout>
</Window>)";

class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(nullptr, wnd.CreateShown()); }
  // Some tests may already have destroyed the window, so it is destroyed only if it still exists.
  void TearDown() override {
    if (::IsWindow(wnd.GetHWND())) ::DestroyWindow(wnd.GetHWND());
  }
  SkinWnd wnd{kLayout};
};

TEST_F(NotifyTest, WindowInitComesOnceOnTheFirstPaint) {
  // Exactly one windowinit is expected, and it must be the first log entry; a repaint and a
  // WM_SIZE must not bring another.
  EXPECT_EQ(1, CountOf(wnd.log, L"windowinit:root"));
  ::InvalidateRect(wnd.GetHWND(), nullptr, FALSE);
  ::UpdateWindow(wnd.GetHWND());
  ::SendMessageW(wnd.GetHWND(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));
  ::UpdateWindow(wnd.GetHWND());
  EXPECT_EQ(1, CountOf(wnd.log, L"windowinit:root"));
  EXPECT_EQ(L"windowinit:root", wnd.log.front());
}

TEST(WindowInit, DoesNotComeBeforeTheWindowIsPainted) {
  SkinWnd wnd{kLayout};
  // The window is created without WS_VISIBLE, so no windowinit may arrive until it is shown and
  // painted.
  ASSERT_NE(nullptr, wnd.Create(nullptr, L"hidden", WS_POPUP, 0, 10, 10, 200, 100));
  EXPECT_EQ(0, CountOf(wnd.log, L"windowinit:root"));
  ::ShowWindow(wnd.GetHWND(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(wnd.GetHWND());
  EXPECT_EQ(1, CountOf(wnd.log, L"windowinit:root"));
  ::DestroyWindow(wnd.GetHWND());
}

TEST_F(NotifyTest, ButtonClicksOnReleaseInsideAndRightClicksOnRightRelease) {
  CControlUI* btn = wnd.Find(L"btn");
  ASSERT_NE(nullptr, btn);
  const RECT& rc = btn->GetPos();
  LPARAM inside = MAKELPARAM(rc.left + 5, rc.top + 5);
  // A point 200 pixels right of and 100 below the button, so a release there is outside it.
  LPARAM outside = MAKELPARAM(rc.right + 200, rc.bottom + 100);
  wnd.log.clear();
  ::SendMessageW(wnd.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, inside);
  EXPECT_EQ(0, CountOf(wnd.log, L"click:btn"));
  ::SendMessageW(wnd.GetHWND(), WM_LBUTTONUP, 0, inside);
  EXPECT_EQ(1, CountOf(wnd.log, L"click:btn"));
  // Pressed inside, released elsewhere: no click.
  ::SendMessageW(wnd.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, inside);
  ::SendMessageW(wnd.GetHWND(), WM_LBUTTONUP, 0, outside);
  EXPECT_EQ(1, CountOf(wnd.log, L"click:btn"));
  // A disabled button sends nothing.
  btn->SetEnabled(false);
  // The click on the disabled button must add nothing to the count of 1.
  wnd.Click(btn);
  EXPECT_EQ(1, CountOf(wnd.log, L"click:btn"));

  CControlUI* protect = wnd.Find(L"protect_btn");
  POINT seen = {-1, -1};
  wnd.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == L"rightclick") seen = msg.ptMouse;
  };
  const RECT& prc = protect->GetPos();
  LPARAM at = MAKELPARAM(prc.left + 3, prc.top + 4);
  ::SendMessageW(wnd.GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, at);
  EXPECT_EQ(0, CountOf(wnd.log, L"rightclick:protect_btn"));
  ::SendMessageW(wnd.GetHWND(), WM_RBUTTONUP, 0, at);
  EXPECT_EQ(1, CountOf(wnd.log, L"rightclick:protect_btn"));
  // ptMouse of the rightclick carries the same client coordinates that were put in the message's
  // lParam.
  EXPECT_EQ(prc.left + 3, seen.x);
  EXPECT_EQ(prc.top + 4, seen.y);
  EXPECT_EQ(0, CountOf(wnd.log, L"click:protect_btn"));
}

TEST_F(NotifyTest, OptionSendsClickBeforeItToggles) {
  auto* favor = static_cast<COptionUI*>(wnd.Find(L"favor_btn")->GetInterface(L"Option"));
  ASSERT_NE(nullptr, favor);
  std::vector<bool> selectedAtClick;
  wnd.onNotify = [&](TNotifyUI& msg) {
    // favor starts unselected; the handler selects it during the click, and the option's own
    // toggle then flips it back.
    if (msg.sType == L"click" && msg.pSender == favor) {
      selectedAtClick.push_back(favor->IsSelected());
      // The main window's favourite toggle: set the state it wants the
      // button to end in, reversed, since the click toggles afterwards.
      favor->Selected(true, true);
    }
  };
  wnd.log.clear();
  wnd.Click(favor);
  ASSERT_EQ(1u, selectedAtClick.size());
  // False here shows that the click notification comes before the option toggles.
  EXPECT_FALSE(selectedAtClick[0]);
  EXPECT_FALSE(favor->IsSelected());
  // The first selectchanged comes from the handler's Selected(true, true) and the second from the
  // toggle that follows, which leaves favor unselected.
  const std::vector<std::wstring> expected = {L"setfocus:favor_btn", L"click:favor_btn",
                                              L"selectchanged:favor_btn", L"selectchanged:favor_btn"};
  EXPECT_EQ(expected, wnd.log);
}

TEST_F(NotifyTest, OptionGroupKeepsOneSelected) {
  auto* a = static_cast<COptionUI*>(wnd.Find(L"tab_a"));
  auto* b = static_cast<COptionUI*>(wnd.Find(L"tab_b"));
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  wnd.log.clear();
  wnd.Click(b);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  ASSERT_GE(wnd.log.size(), 3u);
  // Index 1, because the clicked option's setfocus entry comes first.
  EXPECT_EQ(L"click:tab_b", wnd.log[1]);
  EXPECT_EQ(1, CountOf(wnd.log, L"selectchanged:tab_a"));
  EXPECT_EQ(1, CountOf(wnd.log, L"selectchanged:tab_b"));
  // Clicking the selected one of a group keeps it selected, quietly.
  wnd.log.clear();
  wnd.Click(b);
  EXPECT_TRUE(b->IsSelected());
  // Clicking the option that is already selected must send no selectchanged for it.
  EXPECT_EQ(0, CountOf(wnd.log, L"selectchanged:tab_b"));
  // The attribute form used by the tab strip.
  a->SetAttribute(L"selected", L"true");
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
}

TEST_F(NotifyTest, EditTypesInANativeWindowWhileFocused) {
  auto* edit = static_cast<CEditUI*>(wnd.Find(L"SearchEdit"));
  ASSERT_NE(nullptr, edit);
  // No native window exists until the edit has focus.
  EXPECT_EQ(nullptr, edit->GetNativeWindow());
  wnd.log.clear();
  wnd.Click(edit);
  EXPECT_EQ(1, CountOf(wnd.log, L"setfocus:SearchEdit"));
  HWND native = edit->GetNativeWindow();
  ASSERT_NE(nullptr, native);
  EXPECT_TRUE(::IsWindowVisible(native));
  EXPECT_EQ(wnd.GetHWND(), ::GetParent(native));
  ::SendMessageW(native, WM_CHAR, L'搜', 1);
  ::SendMessageW(native, WM_CHAR, L'a', 1);
  // Each typed character gives one textchanged: two characters, two notifications.
  EXPECT_EQ(2, CountOf(wnd.log, L"textchanged:SearchEdit"));
  EXPECT_EQ(L"搜a", edit->GetText());
  ::SendMessageW(native, WM_CHAR, VK_RETURN, 1);
  // Enter sends return, and the following check shows that it does not add to the text.
  EXPECT_EQ(1, CountOf(wnd.log, L"return:SearchEdit"));
  EXPECT_EQ(L"搜a", edit->GetText());
  // Text set by the program is shown but is not a user change.
  edit->SetText(L"\"quoted\" <text>");
  EXPECT_EQ(2, CountOf(wnd.log, L"textchanged:SearchEdit"));
  wchar_t buf[64] = {};
  ::GetWindowTextW(native, buf, 64);
  // The text reaches the native window without escaping of its quotes or angle brackets.
  EXPECT_STREQ(L"\"quoted\" <text>", buf);
  // Focus moving to another control ends the editing.
  wnd.Click(wnd.Find(L"btn"));
  // Clicking the button moves focus away, which must give one killfocus, destroy the native window
  // and keep the text.
  EXPECT_EQ(1, CountOf(wnd.log, L"killfocus:SearchEdit"));
  EXPECT_EQ(nullptr, edit->GetNativeWindow());
  EXPECT_FALSE(::IsWindow(native));
  EXPECT_EQ(L"\"quoted\" <text>", edit->GetText());
}

TEST_F(NotifyTest, TimersOfControlsSendTimerNotifications) {
  CControlUI* rest = wnd.Find(L"rest");
  std::vector<WPARAM> ids;
  wnd.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == L"timer") ids.push_back(msg.wParam);
  };
  // Timer id 7 on the control, every 10 ms; the timer notification carries that id in wParam.
  ASSERT_TRUE(wnd.Manager().SetTimer(rest, 7, 10));
  EXPECT_TRUE(PumpUntil([&] { return ids.size() >= 2; }));
  EXPECT_EQ(7u, ids[0]);
  EXPECT_TRUE(wnd.Manager().KillTimer(rest, 7));
  ids.clear();
  ::Sleep(50);
  // Pumps for a while after the 50 ms wait, about five intervals, so that any tick still queued is
  // dispatched; the result is ignored because the predicate never holds.
  PumpUntil([] { return false; });
  EXPECT_TRUE(ids.empty());
  // The timer is already gone, so a second kill reports failure.
  EXPECT_FALSE(wnd.Manager().KillTimer(rest, 7));
}

// A button that sets a caller's flag when it is deleted, so a test can see exactly when a removed
// control is freed.
class Tracked : public CButtonUI {
 public:
  explicit Tracked(bool* destroyed) : m_destroyed(destroyed) {}
  ~Tracked() override { *m_destroyed = true; }

 private:
  // Points to a flag owned by the test, which must outlive the control.
  bool* m_destroyed;
};

TEST_F(NotifyTest, AControlRemovedInItsOwnClickLivesUntilTheHandlerIsDone) {
  auto* list = static_cast<CContainerUI*>(wnd.Find(L"list"));
  bool destroyed = false;
  auto* victim = new Tracked(&destroyed);
  victim->SetName(L"tracked");
  victim->SetFixedWidth(80);
  // Painting after the insert gives the new control a position, which Click needs to aim at it.
  list->AddAt(victim, 0);
  ::UpdateWindow(wnd.GetHWND());
  ::InvalidateRect(wnd.GetHWND(), nullptr, FALSE);
  ::UpdateWindow(wnd.GetHWND());
  bool aliveAfterRemove = false;
  wnd.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender == victim) {
      list->Remove(victim);
      // The name is read through the sender after removal, so the control must still exist at this
      // point.
      aliveAfterRemove = !destroyed && msg.pSender->GetName() == L"tracked";
    }
  };
  wnd.Click(victim);
  EXPECT_TRUE(aliveAfterRemove);
  EXPECT_TRUE(destroyed);  // freed once the outermost handler returned
  // Once the handler has returned, the control must be deleted and no longer findable by name.
  EXPECT_EQ(nullptr, wnd.Find(L"tracked"));
  EXPECT_EQ(-1, list->GetItemIndex(victim));
}

TEST_F(NotifyTest, DestructionWaitsForTheOutermostLoop) {
  auto* list = static_cast<CContainerUI*>(wnd.Find(L"list"));
  bool destroyed = false;
  auto* victim = new Tracked(&destroyed);
  victim->SetName(L"tracked");
  victim->SetFixedWidth(80);
  list->AddAt(victim, 0);
  ::InvalidateRect(wnd.GetHWND(), nullptr, FALSE);
  ::UpdateWindow(wnd.GetHWND());
  // The removal arrives as a posted message that a nested dialog loop,
  // opened from the click, dispatches.
  wnd.onCustomMessage = [&](UINT) { list->Remove(victim); };
  bool aliveInNestedLoop = false, aliveAfterNestedLoop = false;
  wnd.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType != L"click" || msg.pSender != victim) return;
    LoopWnd dialog;
    dialog.CreatePopup(wnd.GetHWND(), 60, 60, 100, 80);
    ::PostMessageW(wnd.GetHWND(), WM_APP + 10, 0, 0);
    dialog.onIdle = [&](LoopWnd& self) {
      // A negative index means the posted removal has been dispatched by the nested loop.
      if (list->GetItemIndex(victim) < 0) {
        aliveInNestedLoop = !destroyed;
        self.Close(1);
      }
    };
    dialog.ShowModal(false);
    ::DestroyWindow(dialog.GetHWND());
    // Checked after the nested loop ends but still inside the click handler, where deletion must
    // not yet have happened.
    aliveAfterNestedLoop = !destroyed;
  };
  wnd.Click(victim);
  EXPECT_TRUE(aliveInNestedLoop);
  EXPECT_TRUE(aliveAfterNestedLoop);
  EXPECT_TRUE(destroyed);
}

TEST_F(NotifyTest, NotifiersMayLeaveDuringANotification) {
  struct Listener : INotifyUI {
    int calls = 0;
    void Notify(TNotifyUI&) override { ++calls; }
  } late;
  wnd.Manager().AddNotifier(&late);
  wnd.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == L"click") wnd.Manager().RemoveNotifier(&late);
  };
  wnd.Click(wnd.Find(L"btn"));
  // Whether the listener was called during the click that removed it is not checked; after removal
  // it must get no more calls.
  int afterRemoval = late.calls;
  wnd.Click(wnd.Find(L"btn"));
  EXPECT_EQ(afterRemoval, late.calls);
}

TEST_F(NotifyTest, TabMovesTheFocusOverTabStopsOnly) {
  auto* edit = static_cast<CEditUI*>(wnd.Find(L"SearchEdit"));
  // With victim taken out of the tab order, Tab from the edit is expected to land on "other".
  static_cast<CButtonUI*>(wnd.Find(L"victim"))->SetTabStop(false);
  wnd.Click(edit);
  ASSERT_NE(nullptr, edit->GetNativeWindow());
  ::PostMessageW(edit->GetNativeWindow(), WM_KEYDOWN, VK_TAB, 1);
  EXPECT_TRUE(PumpUntil([&] { return wnd.Manager().GetFocus() != edit; }));
  ASSERT_NE(nullptr, wnd.Manager().GetFocus());
  EXPECT_EQ(L"other", wnd.Manager().GetFocus()->GetName());  // "victim" is skipped
  // Focus leaving the edit through Tab must also destroy its native window.
  EXPECT_EQ(nullptr, edit->GetNativeWindow());
  // From the last stop it wraps to the first.
  ::PostMessageW(wnd.GetHWND(), WM_KEYDOWN, VK_TAB, 1);
  // After "other", the next Tab is expected to wrap around to "btn".
  EXPECT_TRUE(PumpUntil([&] { return wnd.Manager().GetFocus()->GetName() == L"btn"; }));
}

TEST(DefaultKeys, EscapeEndsADialogWithNoChoiceAndEnterDoesNot) {
  struct Case {
    const char* what;
    WPARAM key;
    bool inEdit;
    UINT expected;
  };
  // Escape must end the loop with DUI_NOCHOICE, both in the window and in the edit's native
  // window; Enter must not end it, so the idle close with 5 decides.
  const Case cases[] = {
      {"Escape in the window", VK_ESCAPE, false, DUI_NOCHOICE},
      {"Escape in an edit", VK_ESCAPE, true, DUI_NOCHOICE},
      {"Enter", VK_RETURN, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkinWnd wnd{kLayout};
    ASSERT_NE(nullptr, wnd.CreateShown());
    if (c.inEdit) wnd.Click(wnd.Find(L"SearchEdit"));
    HWND target =
        c.inEdit ? static_cast<CEditUI*>(wnd.Find(L"SearchEdit"))->GetNativeWindow() : wnd.GetHWND();
    ASSERT_NE(nullptr, target);
    ::PostMessageW(target, WM_KEYDOWN, c.key, 1);
    wnd.onIdle = [](SkinWnd& self) {
      // Closes with 5 only after several idles, giving the posted key time to end the loop first.
      if (self.idleCalls > 3) self.Close(5);
    };
    EXPECT_EQ(c.expected, wnd.ShowModal(false));
    // Escape may already have destroyed the window.
    if (::IsWindow(wnd.GetHWND())) ::DestroyWindow(wnd.GetHWND());
  }
}

}  // namespace
