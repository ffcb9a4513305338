// The main window's private messages, command ids, accelerators and the
// Ctrl+wheel zoom, each sent to the real window.

#include <string>

#include "base/windowmessages.h"
#include "data/database.h"
#include "tests/views/mainwnd_fixture.h"
#include "tests/views/mainwnd_heapwatch.h"

namespace {

class MainWndMessagesTest : public MainWndTest {
 protected:
  void SetUp() override {
    CreateWindowAndWait();
    m_background = AddPage(L"background", L"http://b.example/");
    m_active = AddPage(L"active", L"http://a.example/");
  }

  // Posts |message| and lets the window's thread dispatch it.
  void Post(UINT message, WPARAM wParam, LPARAM lParam) {
    ASSERT_TRUE(PostMessageW(Hwnd(), message, wParam, lParam));
    PumpPending();
  }

  static std::wstring Number(UINT_PTR value) { return std::to_wstring(value); }

  FakePage* m_background = nullptr;
  FakePage* m_active = nullptr;
};

TEST_F(MainWndMessagesTest, EachPrivateMessageReachesItsAction) {
  RECT download = ScreenRect(L"download_btn");
  RECT empty = ScreenRect(L"empty_btn");
  POINT origin = {0, 0};
  ClientToScreen(Hwnd(), &origin);
  HWND closedBrowser = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  struct MessageCase {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    CallLog calls;
    POINT point;  // where the dialog goes, when one opens
  };
  const MessageCase cases[] = {
      {"move with equal indices re-activates", WM_MOVE_TAB, 1, 1, {L"Activate active"}, {}},
      {"move", WM_MOVE_TAB, 0, 1, {L"Move 0 1"}, {}},
      {"move from the end", WM_MOVE_TAB, static_cast<WPARAM>(-1), 0, {L"Move -1 0"}, {}},
      {"address edit changed", WM_ADDRESS_EDIT_CHANGED, 0, 0, {}, {}},
      {"search edit changed", WM_SEARCH_EDIT_CHANGED, 0, 0, {}, {}},
      {"downloads window", WM_SHOW_DOWNLOAD_WND, 0, 0, {L"DownloadWnd"}, {download.right, download.bottom}},
      {"history window", WM_SHOW_HISTORY_WND, 0, 0, {L"HistoryWnd"}, {empty.right, empty.bottom}},
      {"download started",
       WM_DOWNLOAD_STARTED,
       0,
       0,
       {L"DownloadWnd auto"},
       {download.right, download.bottom}},
      {"main menu", WM_SHOW_MAIN_MENU, 0, 0, {L"MainMenu"}, origin},
      {"login window", WM_SHOW_LOGIN_WND, 0, 0, {L"LoginWnd"}, {}},
      {"closed browser",
       WM_CEF_BODY_CLOSED,
       reinterpret_cast<WPARAM>(closedBrowser),
       0,
       {L"RemoveBodyWindow " + Number(0x1234)},
       {}},
      {"the body bar's own message", WM_USER + 29, 0, 0, {}, {}},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_log.clear();
    m_windows->points.clear();
    m_windows->owners.clear();
    Post(c.message, c.wParam, c.lParam);
    EXPECT_EQ(m_log, c.calls);
    if (!c.calls.empty() && !m_windows->points.empty() && (c.point.x || c.point.y)) {
      EXPECT_EQ(m_windows->points[0].x, c.point.x);
      EXPECT_EQ(m_windows->points[0].y, c.point.y);
    }
  }
}

TEST_F(MainWndMessagesTest, TheLoginWindowAndTheMenuRefreshTheProtectionButton) {
  for (UINT message : {WM_SHOW_LOGIN_WND, WM_SHOW_MAIN_MENU}) {
    auto* protect = static_cast<CButtonUI*>(Control(L"protect_btn"));
    protect->SetNormalImage(L"");
    // The dialog connected the user meanwhile.
    m_services->connected = true;
    m_services->proxied = true;
    Post(message, 0, 0);
    EXPECT_EQ(protect->GetNormalImage(), L"file='Toolbar\\btn_on.png'");
    EXPECT_EQ(m_windows->owners.back(), Hwnd());
    m_services->connected = m_services->proxied = false;
  }
}

TEST_F(MainWndMessagesTest, AnAddressIsNavigatedOnlyInAPageThatIsStillOpen) {
  FakePage closed;
  closed.name = L"closed";
  struct NavigateCase {
    const char* what;
    FakePage* page;  // null: the active page
    CallLog calls;
  };
  const NavigateCase cases[] = {
      {"the active page", nullptr, {L"Navigate active http://x.example/a b"}},
      {"a named page", m_background, {L"Navigate background http://x.example/a b"}},
      {"a page closed since the post", &closed, {}},
  };
  for (const NavigateCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_log.clear();
    auto* url = new std::wstring(L"http://x.example/a b");
    WatchHeapBlock(url);
    Post(WM_NAVIGATE_URL, reinterpret_cast<WPARAM>(c.page), reinterpret_cast<LPARAM>(url));
    EXPECT_EQ(m_log, c.calls);
    // The address is the window's from the post on: released exactly once,
    // also when it is dropped.
    EXPECT_EQ(HeapBlockDeletions(url), 1);
  }
  // Without any page an address has nowhere to go, and is released too.
  m_pages->pages.clear();
  m_pages->active = nullptr;
  m_log.clear();
  auto* url = new std::wstring(L"http://y.example/");
  WatchHeapBlock(url);
  Post(WM_NAVIGATE_URL, 0, reinterpret_cast<LPARAM>(url));
  EXPECT_TRUE(m_log.empty());
  EXPECT_EQ(HeapBlockDeletions(url), 1);
}

TEST_F(MainWndMessagesTest, HeapTextsOfSearchesAndIeAddressesAreReleasedOnce) {
  auto* search = new std::wstring(L"维洛 浏览器");
  WatchHeapBlock(search);
  Post(WM_DO_SEARCH, 0, reinterpret_cast<LPARAM>(search));
  EXPECT_EQ(HeapBlockDeletions(search), 1);
  EXPECT_EQ(m_log, CallLog{L"Open " + Database::Instance()->SearchUrl(L"维洛 浏览器")});

  m_log.clear();
  auto* ieUrl = new std::wstring(L"https://www.icbc.com.cn/");
  WatchHeapBlock(ieUrl);
  Post(WM_OPEN_IE_URL, reinterpret_cast<WPARAM>(ieUrl), 0);
  EXPECT_EQ(HeapBlockDeletions(ieUrl), 1);
  EXPECT_EQ(m_log, CallLog{L"OpenIeTab https://www.icbc.com.cn/"});
}

TEST_F(MainWndMessagesTest, AnIeBodySeesTheKeysOnlyWhileItsPageIsOpen) {
  MSG key = {Hwnd(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  CPaintManagerUI* manager = m_wnd->GetPaintManager();

  FakeIeBody open;
  Post(WM_ADD_IE_ACCELERATOR, reinterpret_cast<WPARAM>(AsIeBody(&open)), 0);
  manager->TranslateAccelerator(&key);
  EXPECT_EQ(open.accelerator.seen, 1);
  // Removal is sent while the tab closes.
  SendMessageW(Hwnd(), WM_REMOVE_IE_ACCELERATOR, reinterpret_cast<WPARAM>(AsIeBody(&open)), 0);
  manager->TranslateAccelerator(&key);
  EXPECT_EQ(open.accelerator.seen, 1);

  // A tab that closed before its registration arrived is never registered.
  FakeIeBody gone;
  gone.open = false;
  Post(WM_ADD_IE_ACCELERATOR, reinterpret_cast<WPARAM>(AsIeBody(&gone)), 0);
  manager->TranslateAccelerator(&key);
  EXPECT_EQ(gone.accelerator.seen, 0);
}

TEST_F(MainWndMessagesTest, EachCommandIdReachesItsActionOnlyWithCodeOne) {
  struct CommandCase {
    UINT id;
    CallLog calls;
  };
  const CommandCase cases[] = {
      {ID_CLOSE_TAB, {L"Close active"}},
      {ID_SHOW_HISTORY_WND, {L"HistoryWnd"}},
      {ID_KEY_CTRL_F, {}},
      {ID_TOGGLE_FULLSCREEN, {}},  // the active page has no body window
      {ID_NEW_INCOGNITO_WINDOW, {L"NewInstance []"}},
      {ID_NEW_WINDOW, {L"NewInstance []"}},
      {ID_KEY_CTRL_SHIFT_DELETE, {}},
      {ID_ZOOM_IN, {L"ZoomIn active"}},
      {ID_ZOOM_OUT, {L"ZoomOut active"}},
      {ID_RELOAD, {L"Reload active"}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.id);
    m_log.clear();
    Post(WM_COMMAND, MAKEWPARAM(c.id, COMMAND_NOTIFY_CODE), 0);
    EXPECT_EQ(m_log, c.calls);
    // A menu (0) or control notification is not a command.
    m_log.clear();
    Post(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    Post(WM_COMMAND, MAKEWPARAM(c.id, EN_CHANGE), 0);
    EXPECT_TRUE(m_log.empty());
  }
  EXPECT_FALSE(m_wnd->IsFullScreen());
}

TEST_F(MainWndMessagesTest, TheFavouritesBarCommandsShowAndHideANewBar) {
  auto* region = static_cast<CContainerUI*>(Control(L"client_region"));
  Post(WM_COMMAND, MAKEWPARAM(ID_SHOW_FAVOR_BAR, COMMAND_NOTIFY_CODE), 0);
  ASSERT_TRUE(m_wnd->IsFavorBarShown());
  CControlUI* bar = region->GetItemAt(0);
  EXPECT_EQ(bar->GetName(), L"favor_bar");
  EXPECT_EQ(bar->GetFixedHeight(), 31);
  EXPECT_EQ(bar->GetBkImage(), L"file='Toolbar\\favorbar_bg.png'");
  int items = region->GetCount();

  // Showing again replaces the bar.
  Post(WM_COMMAND, MAKEWPARAM(ID_SHOW_FAVOR_BAR, COMMAND_NOTIFY_CODE), 0);
  EXPECT_EQ(m_windows->favorBarsCreated, 2);
  EXPECT_EQ(region->GetCount(), items);

  Post(WM_COMMAND, MAKEWPARAM(ID_HIDE_FAVOR_BAR, COMMAND_NOTIFY_CODE), 0);
  EXPECT_FALSE(m_wnd->IsFavorBarShown());
  EXPECT_EQ(region->GetCount(), items - 1);
  EXPECT_EQ(
      region->FindControl(
          [](CControlUI* c, LPVOID) -> CControlUI* { return c->GetName() == L"favor_bar" ? c : nullptr; },
          nullptr, UIFIND_ALL),
      nullptr);
  // Hiding twice is harmless.
  Post(WM_COMMAND, MAKEWPARAM(ID_HIDE_FAVOR_BAR, COMMAND_NOTIFY_CODE), 0);
  EXPECT_EQ(region->GetCount(), items - 1);
}

TEST_F(MainWndMessagesTest, CtrlWheelZoomsTheActivePageByTheWheelsDirection) {
  struct WheelCase {
    WORD keys;
    short delta;
    CallLog calls;
  };
  const WheelCase cases[] = {
      {MK_CONTROL, WHEEL_DELTA, {L"ZoomIn active"}},
      {MK_CONTROL, -WHEEL_DELTA, {L"ZoomOut active"}},
      {MK_CONTROL, 0, {L"ZoomOut active"}},
      {MK_CONTROL | MK_SHIFT, 2 * WHEEL_DELTA, {L"ZoomIn active"}},
      {0, WHEEL_DELTA, {}},
      {MK_SHIFT, -WHEEL_DELTA, {}},
  };
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.delta);
    m_log.clear();
    SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(c.keys, static_cast<WORD>(c.delta)), MAKELPARAM(10, 10));
    EXPECT_EQ(m_log, c.calls);
  }
}

TEST_F(MainWndMessagesTest, TheShippedAcceleratorTableHasTheTwelveKeys) {
  HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_ACCEL));
  ASSERT_NE(table, nullptr);
  ACCEL entries[16] = {};
  ASSERT_EQ(CopyAcceleratorTableW(table, entries, 16), 12);
  struct Key {
    BYTE modifiers;
    WORD key;
    WORD command;
  };
  const Key expected[] = {
      {FCONTROL | FSHIFT, 'A', ID_SHOW_HISTORY_WND},
      {FCONTROL, 'W', ID_CLOSE_TAB},
      {FCONTROL, 'F', ID_KEY_CTRL_F},
      {0, VK_F11, ID_TOGGLE_FULLSCREEN},
      {FCONTROL, 'H', ID_HIDE_FAVOR_BAR},
      {FCONTROL | FSHIFT, 'N', ID_NEW_INCOGNITO_WINDOW},
      {FCONTROL, 'N', ID_NEW_WINDOW},
      {FCONTROL | FSHIFT, VK_DELETE, ID_KEY_CTRL_SHIFT_DELETE},
      {FALT, 'H', ID_SHOW_FAVOR_BAR},
      {FCONTROL | FSHIFT, VK_OEM_PLUS, ID_ZOOM_IN},
      {FCONTROL, VK_OEM_MINUS, ID_ZOOM_OUT},
      {0, VK_F5, ID_RELOAD},
  };
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].fVirt & ~FNOINVERT, FVIRTKEY | expected[i].modifiers);
    EXPECT_EQ(entries[i].key, expected[i].key);
    EXPECT_EQ(entries[i].cmd, expected[i].command);
  }
}

// Keyboard states set while the loop removes marker messages, so that the
// accelerator of the key after a marker is translated with these keys held.
BYTE g_ctrlHeld[256];
BYTE g_released[256];

LRESULT CALLBACK KeyStateHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    if (msg->message == WM_APP + 1) SetKeyboardState(g_ctrlHeld);
    if (msg->message == WM_APP + 2) SetKeyboardState(g_released);
    // The window is still there after every key: closing it ends the loop.
    if (msg->message == WM_APP + 3) PostMessageW(msg->hwnd, WM_CLOSE, 0, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(MainWndMessagesTest, KeysBecomeCommandsInTheWindowsModalLoop) {
  m_wnd->SetAccelerator(LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_ACCEL)));
  ASSERT_TRUE(GetKeyboardState(g_released));
  memcpy(g_ctrlHeld, g_released, sizeof(g_released));
  g_ctrlHeld[VK_CONTROL] = g_ctrlHeld[VK_LCONTROL] = 0x80;

  PostMessageW(Hwnd(), WM_KEYDOWN, VK_F5, 0);
  PostMessageW(Hwnd(), WM_APP + 1, 0, 0);
  PostMessageW(Hwnd(), WM_KEYDOWN, 'W', 0);
  PostMessageW(Hwnd(), WM_APP + 2, 0, 0);
  PostMessageW(Hwnd(), WM_APP + 3, 0, 0);
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, KeyStateHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  m_wnd->ShowModal(true);
  UnhookWindowsHookEx(hook);
  SetKeyboardState(g_released);

  EXPECT_EQ(m_log, (CallLog{L"Reload active", L"Close active", L"CloseAll"}));
  EXPECT_FALSE(IsWindow(Hwnd()));
}

}  // namespace
