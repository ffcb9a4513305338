#include <gtest/gtest.h>

#include "base/windowmessages.h"
#include "tests/core/tabiebody_fixture.h"

// The IE body's key handling as the main window's paint manager calls it,
// with the real control and the real keyboard focus.

namespace {

// A command id no sender uses: once it has arrived, every command posted
// before it has arrived too.
const UINT kMarker = 0xFFF0;

class IeTabKeysTest : public IeTabTest {
 protected:
  void SetUp() override {
    IeTabTest::SetUp();
    body = OpenTab(L"");
    ASSERT_NE(nullptr, body);
    ASSERT_TRUE(Pump([&] { return !main.registrations.empty(); }));
  }

  // The commands the main window received up to now.
  std::vector<UINT> Commands() {
    PostMessageW(main.Handle(), WM_COMMAND, MAKEWPARAM(kMarker, COMMAND_NOTIFY_CODE), 0);
    EXPECT_TRUE(Pump([&] { return !main.commands.empty() && main.commands.back() == kMarker; }));
    std::vector<UINT> received(main.commands.begin(), main.commands.end() - 1);
    main.commands.clear();
    return received;
  }

  void FocusBody() {
    SetFocus(body->GetHWND());
    HWND focus = GetFocus();
    ASSERT_TRUE(focus == body->GetHWND() || IsChild(body->GetHWND(), focus));
  }

  static MSG Key(UINT message, WPARAM key) {
    MSG msg = {};
    msg.hwnd = GetFocus();
    msg.message = message;
    msg.wParam = key;
    msg.lParam = message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001) : 1;
    return msg;
  }

  TabIeBody* body = nullptr;
};

TEST_F(IeTabKeysTest, KeysReachTheControlOnlyFromItsOwnWindow) {
  const LRESULT kControls = -1;  // whatever the control answers
  struct Case {
    const char* name;
    UINT message;
    WPARAM key;
    bool focusInBody;
    LRESULT result;
    std::vector<UINT> commands;
  };
  // clang-format off
  const Case cases[] = {
      {"not a key",               WM_MOUSEMOVE, 0,      true,  S_FALSE,   {}},
      {"not a key either",        WM_TIMER,     0,      true,  S_FALSE,   {}},
      {"F5 up, focus elsewhere",  WM_KEYUP,     VK_F5,  false, S_FALSE,   {}},
      {"F11 up, focus elsewhere", WM_KEYUP,     VK_F11, false, S_FALSE,   {}},
      {"F5 down",                 WM_KEYDOWN,   VK_F5,  true,  S_OK,      {}},
      {"F5 up",                   WM_KEYUP,     VK_F5,  true,  S_OK,      {ID_RELOAD}},
      {"F11 down",                WM_KEYDOWN,   VK_F11, true,  kControls, {}},
      {"F11 up",                  WM_KEYUP,     VK_F11, true,  kControls, {ID_TOGGLE_FULLSCREEN}},
      {"a letter",                WM_KEYUP,     'A',    true,  kControls, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.focusInBody) {
      FocusBody();
    } else {
      SetFocus(main.Handle());
      ASSERT_EQ(main.Handle(), GetFocus());
    }
    MSG msg = Key(c.message, c.key);
    LRESULT result = body->TranslateAccelerator(&msg);
    if (c.result == kControls)
      EXPECT_TRUE(result == S_OK || result == S_FALSE) << result;
    else
      EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.commands, Commands());
  }
}

TEST_F(IeTabKeysTest, F5PressedInTheBodySendsTheMainWindowOneReloadCommand) {
  FocusBody();
  // The control never sees F5: both halves are used up here.
  EXPECT_TRUE(main.PressThroughManager(WM_KEYDOWN, VK_F5, GetFocus()));
  EXPECT_TRUE(main.PressThroughManager(WM_KEYUP, VK_F5, GetFocus()));
  EXPECT_EQ(std::vector<UINT>{ID_RELOAD}, Commands());
}

TEST_F(IeTabKeysTest, ABodyWithoutItsControlTakesNoKey) {
  FocusBody();
  DestroyWindow(body->GetHWND());
  MSG msg = Key(WM_KEYUP, VK_F5);
  EXPECT_EQ(E_NOTIMPL, body->TranslateAccelerator(&msg));
  EXPECT_EQ(S_FALSE, body->TranslateAccelerator(nullptr));
  EXPECT_TRUE(Commands().empty());
}

}  // namespace
