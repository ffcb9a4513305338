// The skinned message box: every way of closing it and its answer, the
// cancel button, its width and its place.
#include <functional>
#include <string>
#include <vector>

#include "tests/views/dialog_fixture.h"
#include "views/dialogs.h"

namespace {

// Fixture for the message box: each test gets a visible popup parent at (50, 50), 400 by 300, and
// the languages loaded through UseLanguages() before that parent exists.
class MessageBoxTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Called here with no argument; the width tests below skip this SetUp and load one named
    // language instead, since the box's width depends on it.
    UseLanguages();
    // The window the box belongs to.
    ASSERT_TRUE(m_parent.Create(nullptr, L"parent", WS_POPUP, 0, 50, 50, 400, 300));
    ::ShowWindow(m_parent.GetHWND(), SW_SHOW);
  }

  // Owner passed to ShowMessageBox; the first test checks that it is disabled while the box runs
  // and enabled again once it returns.
  PlainTestWnd m_parent;
};

TEST_F(MessageBoxTest, EachWayOfClosingGivesItsAnswer) {
  PlainTestWnd other;
  // Placed at x 600, away from the parent, so that bringing it to the foreground takes the focus
  // from the box in the focus case.
  ASSERT_TRUE(other.Create(nullptr, L"other", WS_POPUP, 0, 600, 50, 200, 200));
  struct Case {
    const char* what;
    bool showCancel;
    std::function<std::vector<LoopScript::Step>()> steps;
    bool answer;
  };
  // Each case gives the steps run inside the box's modal loop and the answer ShowMessageBox must
  // return. Only clicking the confirm button gives true; in the release-only case it is the later
  // click that closes the box.
  const Case cases[] = {
      {"the confirm button", false,
       [this] { return std::vector<LoopScript::Step>{[this] { return Click(L"ensure_btn"); }}; }, true},
      {"the close button", false,
       [this] { return std::vector<LoopScript::Step>{[this] { return Click(L"cancel_btn"); }}; }, false},
      {"the cancel button", true,
       [this] { return std::vector<LoopScript::Step>{[this] { return Click(L"cancel_btn_btn"); }}; }, false},
      {"Escape", false,
       [this] { return std::vector<LoopScript::Step>{[this] { return Key(VK_ESCAPE, true, true); }}; },
       false},
      {"Enter pressed and released in the box", false,
       [this] { return std::vector<LoopScript::Step>{[this] { return Key(VK_RETURN, true, true); }}; },
       false},
      {"an Enter release without its press does not close it", false,
       [this] {
         // The release alone must leave the box open: the next step waits for the confirm button
         // to still be shown, and the click after it supplies the answer.
         return std::vector<LoopScript::Step>{[this] { return Key(VK_RETURN, false, true); },
                                              [this] { return Shown(L"ensure_btn") != nullptr; },
                                              [this] { return Click(L"ensure_btn"); }};
       },
       true},
      {"the focus goes elsewhere", false,
       [this, &other] {
         // Waits for the message text to be shown before moving the foreground, so the focus is
         // lost by a fully built box.
         return std::vector<LoopScript::Step>{[this] { return Shown(L"message") != nullptr; },
                                              [&other] {
                                                ::ShowWindow(other.GetHWND(), SW_SHOW);
                                                ::SetForegroundWindow(other.GetHWND());
                                                return true;
                                              }};
       },
       false},
      {"a WM_QUIT", false,
       [this] {
         // Waits for the message text, then posts a WM_QUIT into the box's loop, which must end it
         // with false.
         return std::vector<LoopScript::Step>{[this] { return Shown(L"message") != nullptr; },
                                              [] {
                                                ::PostQuitMessage(3);
                                                return true;
                                              }};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool parentDisabled = false;
    std::vector<LoopScript::Step> steps = c.steps();
    // Put in front of every case's steps, so it runs first inside the loop. It returns false until
    // the dialog exists, then records whether the parent is disabled while the box is up.
    steps.insert(steps.begin(), [this, &parentDisabled] {
      if (!Dialog()) return false;
      parentDisabled = !::IsWindowEnabled(m_parent.GetHWND());
      return true;
    });
    LoopScript script(steps);
    // Blocks in the box's modal loop while the script's steps act, and returns the answer when the
    // box closes.
    bool answer = ShowMessageBox(m_parent.GetHWND(), L"删除下载的文件？", c.showCancel);
    // Done() proves that every scripted step ran, so a box that closed before its steps fails
    // here.
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(c.answer, answer);
    EXPECT_TRUE(parentDisabled);
    EXPECT_TRUE(::IsWindowEnabled(m_parent.GetHWND()));
    // The box's window must be destroyed, not just hidden, once ShowMessageBox returns.
    EXPECT_FALSE(::IsWindow(DialogHwnd()));
    // A WM_QUIT left in the queue, as from the quit case, is drained so that the next case's modal
    // loop does not end on it.
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  // There are eight cases and each opens one box, so the fixture's count must be 8.
  EXPECT_EQ(8, m_dialogsRun);
}

TEST_F(MessageBoxTest, TheCancelButtonShowsOnlyOnRequest) {
  for (bool showCancel : {false, true}) {
    SCOPED_TRACE(showCancel);
    // Both start from the wrong value, so a step that never ran fails the comparisons below
    // instead of passing by default.
    bool cancelShown = !showCancel, spacerShown = !showCancel;
    LoopScript script({[this] { return Shown(L"ensure_btn") != nullptr; },
                       [&] {
                         // The cancel button and its spacer must both follow showCancel. They are
                         // read while the box is up, since the controls belong to its window.
                         cancelShown = Dialog()->GetManager()->FindControl(L"cancel_btn_btn")->IsVisible();
                         spacerShown = Dialog()->GetManager()->FindControl(L"cancel_btn_sp")->IsVisible();
                         return Click(L"ensure_btn");
                       }});
    EXPECT_TRUE(ShowMessageBox(m_parent.GetHWND(), L"已是最新版本", showCancel));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(showCancel, cancelShown);
    EXPECT_EQ(showCancel, spacerShown);
  }
}

TEST_F(MessageBoxTest, TheBoxIsCentredOnItsParentsMonitorAndShowsItsText) {
  // Runs once with the fixture's parent and once with none. Both runs are checked against the
  // monitor nearest m_parent, so a box without an owner must land on the same centre.
  for (HWND parent : {m_parent.GetHWND(), static_cast<HWND>(nullptr)}) {
    RECT box = {};
    std::wstring shown;
    LoopScript script({[this] { return Shown(L"message") != nullptr; },
                       [&] {
                         ::GetWindowRect(DialogHwnd(), &box);
                         shown = Dialog()->GetManager()->FindControl(L"message")->GetText();
                         return Click(L"ensure_btn");
                       }});
    // The return value is not checked here; the confirm click only serves to close the box.
    ShowMessageBox(parent, L"短", false);
    EXPECT_TRUE(script.Done());
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(m_parent.GetHWND(), MONITOR_DEFAULTTONEAREST), &mi));
    // Both halves use integer division: on a monitor from 0 to 1920, a 360-wide box gives 960 -
    // 180 = 780 as its left edge.
    EXPECT_EQ((mi.rcMonitor.left + mi.rcMonitor.right) / 2 - (box.right - box.left) / 2, box.left);
    EXPECT_EQ((mi.rcMonitor.top + mi.rcMonitor.bottom) / 2 - (box.bottom - box.top) / 2, box.top);
    EXPECT_EQ(L"短", shown);
  }
}

// The box's width for a text of |length| characters, in the only language
// loaded.
class MessageBoxWidthTest : public MessageBoxTest {
 protected:
  // Calls DialogTest::SetUp directly instead of MessageBoxTest::SetUp. No language is loaded until
  // the test names one, and the parent is created but not shown.
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(m_parent.Create(nullptr, L"parent", WS_POPUP, 0, 50, 50, 400, 300));
  }
  // Shows a box whose text is |length| copies of one character. Returns its window rectangle, read
  // while the box is up and before the confirm click closes it.
  RECT BoxFor(size_t length) {
    RECT box = {};
    LoopScript script({[this] { return Shown(L"message") != nullptr; },
                       [&] {
                         ::GetWindowRect(DialogHwnd(), &box);
                         return Click(L"ensure_btn");
                       }});
    ShowMessageBox(m_parent.GetHWND(), std::wstring(length, L'字'), false);
    EXPECT_TRUE(script.Done());
    return box;
  }
  // The work area of the parent's monitor, which bounds the box's width and position.
  RECT Work() {
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(m_parent.GetHWND(), MONITOR_DEFAULTTONEAREST), &mi);
    return mi.rcWork;
  }
  void Check(int perChar) {
    RECT work = Work();
    // The width of the box's own layout; a text that fits within it leaves the box at this width.
    const int layoutWidth = 360;
    struct Case {
      size_t length;
      int width;
    };
    // At 24 pixels a character: 360 / 24 + 3 = 18 characters, and 18 * 24 = 432 pixels. At 10: 39
    // characters and 390 pixels. The third text is 20 characters wider than the work area, so the
    // expected width is the work area's width.
    const Case cases[] = {
        {5, layoutWidth},  // a short text keeps the layout's width
        {static_cast<size_t>(layoutWidth / perChar + 3), (layoutWidth / perChar + 3) * perChar},
        {static_cast<size_t>((work.right - work.left) / perChar + 20), work.right - work.left},  // capped
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.length);
      RECT box = BoxFor(c.length);
      EXPECT_EQ(c.width, box.right - box.left);
      // Whatever its width, the box stays inside the work area horizontally.
      EXPECT_GE(box.left, work.left);
      EXPECT_LE(box.right, work.right);
    }
  }
};

TEST_F(MessageBoxWidthTest, ChineseTakes24PixelsACharacter) {
  // The language loaded here alone decides the per-character width that Check expects.
  UseLanguages(L"china");
  Check(24);
}

TEST_F(MessageBoxWidthTest, OtherLanguagesTake10PixelsACharacter) {
  UseLanguages(L"usa");
  Check(10);
}

}  // namespace
