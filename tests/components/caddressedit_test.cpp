/*
 * Tests the address bar control on a real skinned window built from kLayout, where the host makes
 * a CAddressEditUI for the AddressEdit tag and each test drives the control's native edit window
 * with sent keyboard and mouse messages. Navigations the control posts as WM_NAVIGATE_URL are
 * caught by host.onPosted and kept in navigations, while its commands are read back as WM_COMMAND
 * from host.posted. Posted messages only arrive once PumpPendingMessages runs, so tests pump
 * before checking either list. TearDown clears the keyboard state that HoldKeys sets, so modifiers
 * held in one test are not seen by the next.
 */
#include "components/caddressedit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/windowmessages.h"
#include "components/cautocompleditui.h"
#include "core/page.h"
#include "core/pages.h"
#include "tests/components/ui_host.h"

namespace {

// The edit sits between a 50-pixel and a 30-pixel control in a 40-pixel toolbar and uses font 1;
// the first test checks its position and font against these values.
const wchar_t kLayout[] =
    LR"(<Window size="600,200">
  <Font id="0" name="Arial" size="12" default="true"/>
  <Font id="1" name="Arial" size="17"/>
  <VerticalLayout name="root">
    <HorizontalLayout name="toolbar" height="40">
      <Control name="left" width="50"/>
      <AddressEdit name="AddressEdit" font="1"/>
      <Control name="right" width="30"/>
    </HorizontalLayout>
    <Control name="rest"/>
  </VerticalLayout>
</Window>)";

// Ends the context menu that the edit opens on a right-button release.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) {
  ::EndMenu();
}

// One WM_NAVIGATE_URL as received: page is the message's wParam, which the Enter test compares
// with the active Page pointer, and url is a copy of the posted text.
struct Navigation {
  WPARAM page;
  std::wstring url;
};

class AddressEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the AddressEdit tag gets a custom control; every other tag gets nullptr from this
    // factory.
    host.createControl = [](const std::wstring& tag) -> CControlUI* {
      return tag == L"AddressEdit" ? new CAddressEditUI() : nullptr;
    };
    // The main window owns the address it is posted and deletes it.
    host.onPosted = [this](const PostedMessage& m) {
      if (m.message != WM_NAVIGATE_URL) return false;
      // The unique_ptr takes the posted string, so each recorded navigation frees it after
      // copying, as the main window does.
      std::unique_ptr<std::wstring> url(reinterpret_cast<std::wstring*>(m.lParam));
      navigations.push_back(Navigation{m.wParam, *url});
      return true;
    };
    ASSERT_NE(nullptr, host.CreateShown(600, 200));
    // A null result means the layout did not build the edit, and the ASSERT ends SetUp before any
    // test touches it.
    control = static_cast<CAddressEditUI*>(host.Find(L"AddressEdit")->GetInterface(L"AutoComplEdit"));
    ASSERT_NE(nullptr, control);
    edit = control->GetEditWindow();
    ASSERT_TRUE(::IsWindow(edit));
  }

  void TearDown() override {
    // All-zero state releases every key the test may have held through HoldKeys.
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
  }

  // The modifier keys as GetKeyState will see them.
  void HoldKeys(bool ctrl, bool alt) {
    BYTE keys[256] = {};
    // 0x80 is the high bit GetKeyState reports for a key that is down; both the generic and the
    // left-hand code are set so either check sees the key held.
    if (ctrl) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    if (alt) keys[VK_MENU] = keys[VK_LMENU] = 0x80;
    ::SetKeyboardState(keys);
  }

  // lParam 1 is a repeat count of one; the release's 0xC0000001 also sets the previous-state and
  // transition bits a real key release carries.
  void KeyDown(UINT key) { ::SendMessageW(edit, WM_KEYDOWN, key, 1); }
  void KeyUp(UINT key) { ::SendMessageW(edit, WM_KEYUP, key, 0xC0000001); }

  std::vector<PostedMessage> Commands() {
    PumpPendingMessages();
    return MessagesOf(host.posted, WM_COMMAND);
  }

  // EM_POSFROMCHAR packs the character's client coordinates into one value, usable directly as a
  // mouse message's point.
  LPARAM PointOfChar(int index) { return ::SendMessageW(edit, EM_POSFROMCHAR, index, 0); }

  std::pair<DWORD, DWORD> Selection() {
    DWORD start = 0, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  UiHostWnd host{kLayout};
  CAddressEditUI* control = nullptr;
  HWND edit = nullptr;
  std::vector<Navigation> navigations;
};

TEST_F(AddressEditTest, TheEditWindowLiesOverTheControlInItsFont) {
  EXPECT_STREQ(L"AutoComplEditUI", control->GetClass());
  EXPECT_EQ(host.GetHWND(), ::GetParent(edit));
  wchar_t cls[32] = {};
  ::GetClassNameW(edit, cls, 32);
  EXPECT_STREQ(L"Address_Edit", cls);
  LONG_PTR style = ::GetWindowLongPtrW(edit, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_TRUE(style & ES_AUTOHSCROLL);

  RECT rc = {};
  ::GetWindowRect(edit, &rc);
  ::MapWindowPoints(nullptr, host.GetHWND(), reinterpret_cast<POINT*>(&rc), 2);
  const RECT& pos = control->GetPos();
  // The edit window lies one pixel right of the control and seven pixels below its top, with the
  // bottom unchanged; pos.left is 50 because of the 50-pixel "left" control.
  RECT expected = {pos.left + 1, pos.top + 7, pos.right + 1, pos.bottom};
  EXPECT_TRUE(EqualRect(&expected, &rc));
  EXPECT_EQ(50, pos.left);

  // WM_GETFONT must return the manager's font 1, the one the layout names for the AddressEdit.
  EXPECT_EQ(reinterpret_cast<LRESULT>(host.Manager().GetFont(1)), ::SendMessageW(edit, WM_GETFONT, 0, 0));

  control->SetVisible(false);
  EXPECT_FALSE(::IsWindowVisible(edit));
  control->SetVisible(true);
  EXPECT_TRUE(::IsWindowVisible(edit));
}

TEST_F(AddressEditTest, AnAddressWaitsOnlyWhileTheUserEditsTheText) {
  const wchar_t kFirst[] = L"http://first.test/";
  const wchar_t kSecond[] = L"http://second.test/";
  struct Case {
    const char* what;
    bool focus;                // the edit has the focus
    const wchar_t* typed;      // what the user types over the address; null: nothing
    bool enter;                // then presses Enter
    const wchar_t* shown;      // after the next address update
    const wchar_t* focusLeft;  // after the focus leaves
  } cases[] = {
      {"focus elsewhere", false, nullptr, false, kSecond, kSecond},
      {"focus, nothing typed", true, nullptr, false, kSecond, kSecond},
      {"focus, typed", true, L"typed", false, L"typed", kSecond},
      {"typed, then Enter", true, L"typed", true, kSecond, kSecond},
  };
  // A new address is held back only while the focused edit holds typed text; the table expects
  // that text to stay until the focus leaves, and kSecond to show at once in every other case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetFocus(host.GetHWND());
    control->SetText(kFirst);
    ASSERT_EQ(kFirst, control->GetText());
    if (c.focus) {
      ::SetFocus(edit);
      ASSERT_EQ(edit, ::GetFocus());
    }
    if (c.typed) {
      ::SendMessageW(edit, EM_SETSEL, 0, -1);
      for (const wchar_t* k = c.typed; *k; ++k) ::SendMessageW(edit, WM_CHAR, *k, 1);
      ASSERT_EQ(c.typed, control->GetText());
    }
    // Enter sends the typed text, after which the next address shows at once, as in the last case.
    if (c.enter) {
      KeyDown(VK_RETURN);
      KeyUp(VK_RETURN);
    }
    control->SetText(kSecond);
    EXPECT_EQ(c.shown, control->GetText());
    ::SetFocus(host.GetHWND());
    EXPECT_EQ(c.focusLeft, control->GetText());
  }
  // Enter sent the typed text.
  PumpPendingMessages();
  // Only the last case presses Enter, so exactly one navigation, carrying "typed", is expected
  // after the loop.
  ASSERT_EQ(1u, navigations.size());
  EXPECT_EQ(L"typed", navigations[0].url);
}

// A page's load ending reports the address it already shows: what the user
// has selected in the bar, before typing, stays selected, so the typed text
// replaces the address instead of going in front of it.
TEST_F(AddressEditTest, TheSameAddressShownAgainKeepsTheUsersSelection) {
  const std::wstring shown = L"http://one.test/a.html";
  control->SetText(shown.c_str());
  ::SetFocus(edit);
  // A click at character 4 lies inside the text, which selects the whole address; the assertion
  // confirms this before the same address is set again.
  const LPARAM inside = PointOfChar(4);
  ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  ::SendMessageW(edit, WM_LBUTTONUP, 0, inside);
  ASSERT_EQ(std::make_pair(DWORD(0), static_cast<DWORD>(shown.size())), Selection());

  // Setting the address already shown must not reset the selection, so the typed characters
  // replace all of it.
  control->SetText(shown.c_str());
  EXPECT_EQ(std::make_pair(DWORD(0), static_cast<DWORD>(shown.size())), Selection());
  for (wchar_t c : std::wstring(L"two.test")) ::SendMessageW(edit, WM_CHAR, c, 1);
  EXPECT_EQ(L"two.test", control->GetText());

  // Another address, with the focus elsewhere, is shown in its place.
  ::SetFocus(host.GetHWND());
  // With the focus gone the typed text is dropped and the address returns, and a different address
  // then shows at once.
  EXPECT_EQ(shown, control->GetText());
  control->SetText(L"http://three.test/");
  EXPECT_EQ(L"http://three.test/", control->GetText());
}

TEST_F(AddressEditTest, ShortcutKeysBecomeTheMainWindowsCommands) {
  struct Case {
    UINT key;
    bool ctrl, alt;
    int command;  // 0: none
  } cases[] = {
      {'W', true, false, ID_CLOSE_TAB},
      {'H', true, false, ID_HIDE_FAVOR_BAR},
      {'H', false, true, ID_SHOW_FAVOR_BAR},
      {'H', true, true, ID_HIDE_FAVOR_BAR},
      {VK_F11, false, false, ID_TOGGLE_FULLSCREEN},
      {VK_F11, true, false, ID_TOGGLE_FULLSCREEN},
      {'W', false, false, 0},
      {'H', false, false, 0},
      {'A', true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " ctrl " << c.ctrl << " alt " << c.alt);
    host.posted.clear();
    // The shortcuts are acted on at the key's release and read the modifiers then, so they are
    // held only around KeyUp and released before Commands pumps.
    HoldKeys(c.ctrl, c.alt);
    KeyUp(c.key);
    HoldKeys(false, false);
    std::vector<PostedMessage> commands = Commands();
    if (c.command == 0) {
      EXPECT_TRUE(commands.empty());
      continue;
    }
    ASSERT_EQ(1u, commands.size());
    // Each command packs its id in the low word and COMMAND_NOTIFY_CODE in the high word, and
    // names the edit window as lParam; Ctrl+Alt+H gives the hide command and F11 toggles with or
    // without Ctrl.
    EXPECT_EQ(static_cast<WPARAM>(MAKEWPARAM(c.command, COMMAND_NOTIFY_CODE)), commands[0].wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(edit), commands[0].lParam);
  }
  EXPECT_TRUE(navigations.empty());
}

TEST_F(AddressEditTest, EnterAsksToNavigateTheActivePageToTheTextAsTyped) {
  Pages pages;
  // Added to pages, it becomes the active page, whose pointer every navigation below is expected
  // to carry as wParam.
  Page* page = new Page(nullptr, static_cast<TabCefBody*>(nullptr));
  pages.Add(page, -1);
  ASSERT_EQ(page, pages.GetActive());

  // The text goes out exactly as typed: a space, quotes and even an empty text each still produce
  // a navigation.
  for (const wchar_t* text : {L"example.com/a b", L"", L"http://192.168.0.1:8080/?q='x'"}) {
    ::SetWindowTextW(edit, text);
    KeyDown(VK_RETURN);
    KeyUp(VK_RETURN);
  }
  PumpPendingMessages();
  ASSERT_EQ(3u, navigations.size());
  EXPECT_EQ(L"example.com/a b", navigations[0].url);
  EXPECT_EQ(L"", navigations[1].url);
  EXPECT_EQ(L"http://192.168.0.1:8080/?q='x'", navigations[2].url);
  for (const Navigation& n : navigations) EXPECT_EQ(reinterpret_cast<WPARAM>(page), n.page);
}

TEST_F(AddressEditTest, EnterReleasedWithoutItsPressNavigatesNothing) {
  ::SetWindowTextW(edit, L"http://example.com/");
  // Enter pressed in a dialog over the window closes it; its release comes
  // to the edit.
  KeyUp(VK_RETURN);
  // A press that came before the focus did is not the edit's either.
  KeyDown(VK_RETURN);
  ::SendMessageW(edit, WM_SETFOCUS, 0, 0);
  // The press came before WM_SETFOCUS, so this release is not paired with a press of the edit's
  // own and navigates nothing.
  KeyUp(VK_RETURN);
  PumpPendingMessages();
  EXPECT_TRUE(navigations.empty());
  // Without pages the active page is none.
  KeyDown(VK_RETURN);
  // A press and release both after the focus make one navigation, and its page wParam is 0.
  KeyUp(VK_RETURN);
  PumpPendingMessages();
  ASSERT_EQ(1u, navigations.size());
  EXPECT_EQ(0u, navigations[0].page);
}

TEST_F(AddressEditTest, AClickInsideTheAddressSelectsAllOfIt) {
  const std::wstring text = L"http://example.com/some/path";
  const int len = static_cast<int>(text.size());
  struct Case {
    const char* what;
    int pressAt, releaseAt;  // character positions
    DWORD start, end;        // expected selection
  } cases[] = {
      {"click in the middle", 10, 10, 0, static_cast<DWORD>(len)},
      {"click before the first character", 0, 0, 0, 0},
      {"click after the last character", len, len, static_cast<DWORD>(len), static_cast<DWORD>(len)},
      {"drag-selection", 3, 9, 3, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetWindowTextW(edit, text.c_str());
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    // Positions at or past the text's end have no character, so a point at x 2000, beyond the
    // text, is used instead.
    LPARAM press = c.pressAt < len ? PointOfChar(c.pressAt) : MAKELPARAM(2000, 5);
    LPARAM release = c.releaseAt < len ? PointOfChar(c.releaseAt) : MAKELPARAM(2000, 5);
    // For position 0 the press moves to x 0 at the first character's height, so it lands before
    // the text rather than on its first character.
    if (c.pressAt == 0) press = MAKELPARAM(0, HIWORD(PointOfChar(0)));
    ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, press);
    // Only a drag sends a move with the button down, letting the edit extend the selection to the
    // release point; a plain click inside selects everything, a click at either end leaves just
    // the caret there.
    if (release != press) ::SendMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON, release);
    ::SendMessageW(edit, WM_LBUTTONUP, 0, release);
    std::pair<DWORD, DWORD> sel = Selection();
    EXPECT_EQ(c.start, sel.first);
    EXPECT_EQ(c.end, sel.second);
  }
  // The right button selects the same way, before the edit's own context
  // menu opens (closed here as soon as it runs).
  ::SendMessageW(edit, EM_SETSEL, 5, 5);
  // The context menu runs its own modal loop inside WM_RBUTTONUP; this 50 ms thread timer fires
  // within that loop and CloseMenu ends it, so SendMessageW can return.
  UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &CloseMenu);
  ::SendMessageW(edit, WM_RBUTTONUP, 0, PointOfChar(5));
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(std::make_pair(DWORD(0), static_cast<DWORD>(len)), Selection());
}

TEST_F(AddressEditTest, TheEditWindowGoesBeforeItsObject) {
  CContainerUI* toolbar = static_cast<CContainerUI*>(host.Find(L"toolbar")->GetInterface(L"Container"));
  // Remove returns true only when the toolbar held the control.
  ASSERT_TRUE(toolbar->Remove(control));
  // Removed outside any message handling: destroyed at once, window first.
  EXPECT_FALSE(::IsWindow(edit));
  // The handle no longer reaches anything.
  EXPECT_EQ(0, ::SendMessageW(edit, WM_KEYUP, VK_RETURN, 0));
  // Pumping shows that the key-up sent to the dead handle posted no navigation.
  PumpPendingMessages();
  EXPECT_TRUE(navigations.empty());
}

}  // namespace
