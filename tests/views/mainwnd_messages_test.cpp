// The main window's private messages, command ids, accelerators and the
// Ctrl+wheel zoom, each sent to the real window with real pages behind it.

#include <cstring>
#include <string>
#include <vector>

#include "base/windowmessages.h"
#include "components/cautocompleditui.h"
#include "components/cbodybar.h"
#include "core/browserevent.h"
#include "core/browserurl.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/wb2base.h"
#include "data/database.h"
#include "net/accountsession.h"
#include "tests/views/mainwnd_fixture.h"
#include "tests/views/mainwnd_heapwatch.h"
#include "views/tabwnd.h"

namespace {

class MainWndMessagesTest : public MainWndTest {
 protected:
  void SetUp() override {
    MainWndTest::SetUp();
    if (HasFatalFailure()) return;
    CreateWindowAndWait();
  }

  // Posts |message| and lets the window's thread dispatch it.
  void Post(UINT message, WPARAM wParam, LPARAM lParam) {
    ASSERT_TRUE(PostMessageW(Hwnd(), message, wParam, lParam));
    PumpPending();
  }
  void Command(UINT id, WORD code = COMMAND_NOTIFY_CODE) { Post(WM_COMMAND, MAKEWPARAM(id, code), 0); }
};

TEST_F(MainWndMessagesTest, EachPrivateMessageReachesItsAction) {
  ASSERT_NE(OpenPage("b"), nullptr);
  ASSERT_NE(OpenPage("a"), nullptr);
  struct MessageCase {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const wchar_t* pages;  // the tabs afterwards, the active one marked
    const char* dialog;    // the window it opens; null: none
    bool takesFocus;       // the window it opens takes the focus as it shows
  };
  // No message changes anything else.
  // clang-format off
  const MessageCase cases[] = {
      {"move with equal indices re-activates", WM_MOVE_TAB,             1, 1, L"b *a", nullptr,       false},
      {"move",                                 WM_MOVE_TAB,             0, 1, L"*a b", nullptr,       false},
      {"move from the end",                    WM_MOVE_TAB,             static_cast<WPARAM>(-1), 0, L"b *a", nullptr, false},
      {"address edit changed",                 WM_ADDRESS_EDIT_CHANGED, 0, 0, L"b *a", nullptr,       false},
      {"search edit changed",                  WM_SEARCH_EDIT_CHANGED,  0, 0, L"b *a", nullptr,       false},
      {"downloads window",                     WM_SHOW_DOWNLOAD_WND,    0, 0, L"b *a", "DownloadWnd", true},
      {"history window",                       WM_SHOW_HISTORY_WND,     0, 0, L"b *a", "HistoryWnd",  true},
      // Opened by itself: it leaves the keyboard where it is.
      {"download started",                     WM_DOWNLOAD_STARTED,     0, 0, L"b *a", "DownloadWnd", false},
      {"main menu",                            WM_SHOW_MAIN_MENU,       0, 0, L"b *a", "MenuWnd",     true},
      {"login window",                         WM_SHOW_LOGIN_WND,       0, 0, L"b *a", "LoginWnd",    true},
      {"the body bar's own message",           WM_USER + 29,            0, 0, L"b *a", nullptr,       false},
      {"posted work without work",             WM_RUN_POSTED_WORK,      0, 0, L"b *a", nullptr,       false},
  };
  // clang-format on
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_dialogs.clear();
    Post(c.message, c.wParam, c.lParam);
    EXPECT_EQ(PageList(), c.pages);
    if (c.dialog) {
      ASSERT_EQ(m_dialogs.size(), 1u);
      EXPECT_EQ(m_dialogs[0].type, c.dialog);
      EXPECT_EQ(m_dialogs[0].takeFocus, c.takesFocus);
    } else {
      EXPECT_TRUE(m_dialogs.empty());
    }
    EXPECT_TRUE(m_newInstances.empty());
  }
  // The tab strip shows the same order.
  CContainerUI* bar = m_wnd->GetTabWnd()->GetTabBar();
  EXPECT_EQ(bar->GetItemIndex(AllPages()->GetAt(0)->GetTab()->GetControl()), 0);
  EXPECT_EQ(bar->GetItemIndex(AllPages()->GetAt(1)->GetTab()->GetControl()), 1);
}

TEST_F(MainWndMessagesTest, AClosedBrowsersWindowLeavesTheBodyBar) {
  CBodyBar* bodyBar = CBodyBar::GetInstance();
  HWND browser =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, m_wnd->GetTabWnd()->GetBodyBarWindow(),
                      nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(browser, nullptr);
  bodyBar->AttachWindow(browser);
  auto held = [&] {
    for (HWND window : bodyBar->GetWindows()) {
      if (window == browser) return true;
    }
    return false;
  };
  ASSERT_TRUE(held());
  Post(WM_CEF_BODY_CLOSED, reinterpret_cast<WPARAM>(browser), 0);
  EXPECT_FALSE(held());
  DestroyWindow(browser);
}

TEST_F(MainWndMessagesTest, TheLoginWindowAndTheMenuRefreshTheProtectionButton) {
  AccountSession* session = AccountSession::Instance();
  for (UINT message : {WM_SHOW_LOGIN_WND, WM_SHOW_MAIN_MENU}) {
    SCOPED_TRACE(message);
    auto* protect = static_cast<CButtonUI*>(Control(L"protect_btn"));
    protect->SetNormalImage(L"");
    // Connected meanwhile.
    ASSERT_EQ(session->ConnectAnonymous(), 0);
    ASSERT_EQ(session->ApplyProxy(), 0);
    Post(message, 0, 0);
    EXPECT_EQ(protect->GetNormalImage(), L"file='Toolbar\\btn_on.png'");
    session->CancelAnonymousConnection();
  }
}

TEST_F(MainWndMessagesTest, AnAddressIsNavigatedOnlyInAPageThatIsStillOpen) {
  // Without any page an address has nowhere to go, and is released too.
  auto* nowhere = new std::wstring(Serve("nowhere"));
  WatchHeapBlock(nowhere);
  Post(WM_NAVIGATE_URL, 0, reinterpret_cast<LPARAM>(nowhere));
  EXPECT_EQ(HeapBlockDeletions(nowhere), 1);
  EXPECT_EQ(AllPages()->Count(), 0);

  Page* background = OpenPage("b");
  Page* closed = OpenPage("c");
  Page* active = OpenPage("a");
  ASSERT_TRUE(background && closed && active);
  AllPages()->Close(closed);
  ASSERT_TRUE(PumpUntil([] { return CBodyBar::GetInstance()->GetWindows().size() == 2; }));
  struct NavigateCase {
    const char* what;
    Page* addressed;  // null: the active page
    Page* navigated;  // null: none
    std::string target;
  };
  const NavigateCase cases[] = {
      {"the active page", nullptr, active, "x1"},
      {"a named page", background, background, "x2"},
      {"a page closed since the post", closed, nullptr, "x3"},
  };
  for (const NavigateCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto* url = new std::wstring(Serve(c.target));
    WatchHeapBlock(url);
    Post(WM_NAVIGATE_URL, reinterpret_cast<WPARAM>(c.addressed), reinterpret_cast<LPARAM>(url));
    // The address is the window's from the post on: released exactly once,
    // also when it is dropped.
    EXPECT_EQ(HeapBlockDeletions(url), 1);
    if (c.navigated) {
      EXPECT_TRUE(WaitLoaded(c.navigated, c.target));
    } else {
      // The pages that are open load something else meanwhile; the dropped
      // address is never asked for.
      Post(WM_NAVIGATE_URL, 0, reinterpret_cast<LPARAM>(new std::wstring(Serve("after"))));
      EXPECT_TRUE(WaitLoaded(active, "after"));
      EXPECT_EQ(Visits(c.target), 0);
    }
  }
  EXPECT_EQ(PageList(), L"x2 *after");
}

TEST_F(MainWndMessagesTest, HeapTextsOfSearchesAndIeAddressesAreReleasedOnce) {
  auto* search = new std::wstring(L"维洛 浏览器");
  WatchHeapBlock(search);
  Post(WM_DO_SEARCH, 0, reinterpret_cast<LPARAM>(search));
  EXPECT_EQ(HeapBlockDeletions(search), 1);
  // The search opened in a new tab.
  std::wstring url = Database::Instance()->SearchUrl(L"维洛 浏览器");
  ASSERT_TRUE(PumpUntil([&] { return AllPages()->Count() == 1; }));
  EXPECT_TRUE(PumpUntil([&] { return AllPages()->GetActive()->GetCurrentRealUrl() == url; }));

  // An address the engine client refused opens an IE tab on it.
  auto* ieUrl = new std::wstring(Serve("bank"));
  WatchHeapBlock(ieUrl);
  Post(WM_OPEN_IE_URL, reinterpret_cast<WPARAM>(ieUrl), 0);
  EXPECT_EQ(HeapBlockDeletions(ieUrl), 1);
  ASSERT_TRUE(PumpUntil([&] { return AllPages()->Count() == 2; }));
  EXPECT_EQ(AllPages()->GetActive()->GetEngineKind(), ENGINE_IE);
  EXPECT_EQ(AllPages()->GetActive()->GetCurrentRealUrl(), Serve("bank"));
}

// An IE body that counts the keys it is shown first.
class KeyedIeBody : public TabIeBody {
 public:
  LRESULT TranslateAccelerator(MSG*) override {
    ++seen;
    return S_FALSE;
  }
  int seen = 0;
};

TEST_F(MainWndMessagesTest, AnIeBodySeesTheKeysOnlyWhileItsPageIsOpen) {
  MSG key = {Hwnd(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  CPaintManagerUI* manager = m_wnd->GetPaintManager();

  auto* open = new KeyedIeBody();  // the page owns it
  ASSERT_NE(AllPages()->CreateIePage(open), nullptr);
  Post(WM_ADD_IE_ACCELERATOR, reinterpret_cast<WPARAM>(static_cast<TabIeBody*>(open)), 0);
  manager->TranslateAccelerator(&key);
  EXPECT_EQ(open->seen, 1);
  // Removal is sent while the tab closes.
  SendMessageW(Hwnd(), WM_REMOVE_IE_ACCELERATOR, reinterpret_cast<WPARAM>(static_cast<TabIeBody*>(open)), 0);
  manager->TranslateAccelerator(&key);
  EXPECT_EQ(open->seen, 1);

  // A tab that closed before its registration arrived is never registered.
  KeyedIeBody gone;
  Post(WM_ADD_IE_ACCELERATOR, reinterpret_cast<WPARAM>(static_cast<TabIeBody*>(&gone)), 0);
  manager->TranslateAccelerator(&key);
  EXPECT_EQ(gone.seen, 0);
}

TEST_F(MainWndMessagesTest, ARealIeTabTakesItsKeysUntilItCloses) {
  Post(WM_OPEN_IE_URL, reinterpret_cast<WPARAM>(new std::wstring(Serve("bank"))), 0);
  ASSERT_TRUE(PumpUntil([&] { return AllPages()->Count() == 1 && Visits("bank") == 1; }));
  Page* page = AllPages()->GetActive();
  ASSERT_EQ(page->GetEngineKind(), ENGINE_IE);
  HWND body = page->GetBodyHwnd();
  ASSERT_TRUE(IsWindow(body));
  CPaintManagerUI* manager = m_wnd->GetPaintManager();
  auto press = [&](UINT message, WPARAM key) {
    MSG msg = {GetFocus(), message, key, message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001) : 1,
               0,          {0, 0}};
    return manager->TranslateAccelerator(&msg);
  };

  // The tab registered itself through the window's messages: with the focus
  // in it, F5 is its own, and F11 asks the window for full screen.
  ASSERT_TRUE(PumpUntil([&] {
    SetFocus(body);
    return GetFocus() == body || IsChild(body, GetFocus());
  }));
  EXPECT_TRUE(press(WM_KEYDOWN, VK_F5));
  press(WM_KEYUP, VK_F11);
  EXPECT_TRUE(PumpUntil([&] { return m_wnd->IsFullScreen(); }));
  Command(ID_TOGGLE_FULLSCREEN);

  // Closed, it is no longer asked: the key goes its normal way.
  SetFocus(body);
  AllPages()->Close(page);
  EXPECT_FALSE(press(WM_KEYDOWN, VK_F5));
}

TEST_F(MainWndMessagesTest, EachCommandIdReachesItsActionOnlyWithCodeOne) {
  ASSERT_NE(OpenPage("p1"), nullptr);
  ASSERT_NE(OpenPage("p2"), nullptr);
  ASSERT_NE(OpenPage("p3"), nullptr);
  int reloads = 0;
  // What the window shows after each command: the tabs, the active page's
  // zoom level, full screen and the instances started.
  auto state = [&] {
    wchar_t zoom[16];
    swprintf(zoom, 16, L"%.1f", ZoomOf(AllPages()->GetActive()));
    return PageList() + L" zoom " + zoom + (m_wnd->IsFullScreen() ? L" full" : L"") + L" instances " +
           std::to_wstring(m_newInstances.size());
  };
  struct CommandCase {
    UINT id;
    const wchar_t* state;
    bool reloads;  // the active page is asked for again
  };
  const CommandCase cases[] = {
      {ID_CLOSE_TAB, L"p1 *p2 zoom 0.0 instances 0", false},
      {ID_SHOW_HISTORY_WND, L"p1 *p2 zoom 0.0 instances 0", false},
      {ID_KEY_CTRL_F, L"p1 *p2 zoom 0.0 instances 0", false},
      {ID_TOGGLE_FULLSCREEN, L"p1 *p2 zoom 0.0 full instances 0", false},
      {ID_TOGGLE_FULLSCREEN, L"p1 *p2 zoom 0.0 instances 0", false},
      {ID_NEW_INCOGNITO_WINDOW, L"p1 *p2 zoom 0.0 instances 1", false},
      {ID_NEW_WINDOW, L"p1 *p2 zoom 0.0 instances 2", false},
      {ID_KEY_CTRL_SHIFT_DELETE, L"p1 *p2 zoom 0.0 instances 2", false},
      {ID_ZOOM_IN, L"p1 *p2 zoom 0.2 instances 2", false},
      {ID_ZOOM_OUT, L"p1 *p2 zoom 0.0 instances 2", false},
      {ID_RELOAD, L"p1 *p2 zoom 0.0 instances 2", true},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.id);
    Command(c.id);
    EXPECT_EQ(state(), c.state);
    if (c.reloads) {
      ++reloads;
      EXPECT_TRUE(PumpUntil([&] { return Visits("p2") == 1 + reloads; }));
    }
    // A menu (0) or control notification is not a command.
    Command(c.id, 0);
    Command(c.id, EN_CHANGE);
    EXPECT_EQ(state(), c.state);
  }
  // Every new instance starts without addresses.
  EXPECT_EQ(m_newInstances, (std::vector<std::wstring>{L"", L""}));
  // The one window opened is the clear-data window, by its command only.
  ASSERT_EQ(m_dialogs.size(), 1u);
  EXPECT_EQ(m_dialogs[0].type, "HistoryWnd");
  // Only the one reload asked for the page again.
  ASSERT_NE(OpenPage("sync"), nullptr);
  EXPECT_EQ(Visits("p2"), 1 + reloads);
}

TEST_F(MainWndMessagesTest, TheFavouritesBarCommandsShowAndHideANewBar) {
  auto* region = static_cast<CContainerUI*>(Control(L"client_region"));
  Command(ID_SHOW_FAVOR_BAR);
  ASSERT_TRUE(m_wnd->IsFavorBarShown());
  CControlUI* bar = region->GetItemAt(0);
  EXPECT_EQ(bar->GetName(), L"favor_bar");
  EXPECT_EQ(bar->GetFixedHeight(), 31);
  EXPECT_EQ(bar->GetBkImage(), L"file='Toolbar\\favorbar_bg.png'");
  int items = region->GetCount();

  // Showing again replaces the bar.
  bar->SetText(L"the first bar");
  Command(ID_SHOW_FAVOR_BAR);
  EXPECT_EQ(region->GetCount(), items);
  EXPECT_EQ(region->GetItemAt(0)->GetName(), L"favor_bar");
  EXPECT_EQ(region->GetItemAt(0)->GetText(), L"");

  Command(ID_HIDE_FAVOR_BAR);
  EXPECT_FALSE(m_wnd->IsFavorBarShown());
  EXPECT_EQ(region->GetCount(), items - 1);
  EXPECT_EQ(
      region->FindControl(
          [](CControlUI* c, LPVOID) -> CControlUI* { return c->GetName() == L"favor_bar" ? c : nullptr; },
          nullptr, UIFIND_ALL),
      nullptr);
  // Hiding twice is harmless.
  Command(ID_HIDE_FAVOR_BAR);
  EXPECT_EQ(region->GetCount(), items - 1);
}

TEST_F(MainWndMessagesTest, CtrlWheelZoomsTheActivePageByTheWheelsDirection) {
  Page* page = OpenPage("zoomed");
  ASSERT_NE(page, nullptr);
  struct WheelCase {
    WORD keys;
    short delta;
    double zoom;  // the level afterwards
  };
  const WheelCase cases[] = {
      {MK_CONTROL, WHEEL_DELTA, 0.2}, {MK_CONTROL, -WHEEL_DELTA, 0.0},
      {MK_CONTROL, 0, -0.2},          {MK_CONTROL | MK_SHIFT, 2 * WHEEL_DELTA, 0.0},
      {0, WHEEL_DELTA, 0.0},          {MK_SHIFT, -WHEEL_DELTA, 0.0},
  };
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.delta);
    SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(c.keys, static_cast<WORD>(c.delta)), MAKELPARAM(10, 10));
    EXPECT_NEAR(ZoomOf(page), c.zoom, 1e-9);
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

// Markers posted between keys: while the modal loop removes one, the
// keyboard state changes, so that the key after it is translated with Ctrl
// held or released; the last marker destroys the window once the commands
// the keys posted are in, which ends the loop.
const UINT kHoldCtrl = WM_APP + 1;
const UINT kReleaseKeys = WM_APP + 2;
const UINT kEndLoop = WM_APP + 3;
BYTE g_ctrlHeld[256];
BYTE g_released[256];

LRESULT CALLBACK KeyStateHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    if (msg->message == kHoldCtrl) SetKeyboardState(g_ctrlHeld);
    if (msg->message == kReleaseKeys) SetKeyboardState(g_released);
    // Once more through the queue first, behind what the keys posted.
    if (msg->message == kEndLoop && msg->wParam > 0) PostMessageW(msg->hwnd, kEndLoop, msg->wParam - 1, 0);
    if (msg->message == kEndLoop && msg->wParam == 0) DestroyWindow(msg->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class MainWndKeysTest : public MainWndMessagesTest {
 protected:
  void SetUp() override {
    MainWndMessagesTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(OpenPage("p1"), nullptr);
    ASSERT_NE(OpenPage("p2"), nullptr);
    ASSERT_NE(OpenPage("p3"), nullptr);
    m_wnd->SetAccelerator(LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_ACCEL)));
    ASSERT_TRUE(GetKeyboardState(g_released));
    memcpy(g_ctrlHeld, g_released, sizeof(g_released));
    g_ctrlHeld[VK_CONTROL] = g_ctrlHeld[VK_LCONTROL] = 0x80;
  }

  // Posts a key press and release to |window|.
  static void Key(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
  }

  // Runs the window's own modal loop over what was posted.
  void RunLoop() {
    PostMessageW(Hwnd(), kReleaseKeys, 0, 0);
    PostMessageW(Hwnd(), kEndLoop, 1, 0);
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, KeyStateHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    m_wnd->ShowModal(true);
    UnhookWindowsHookEx(hook);
    SetKeyboardState(g_released);
    EXPECT_FALSE(IsWindow(Hwnd()));
  }
};

TEST_F(MainWndKeysTest, KeysBecomeCommandsInTheWindowsModalLoop) {
  PostMessageW(Hwnd(), kHoldCtrl, 0, 0);
  Key(Hwnd(), 'W');
  PostMessageW(Hwnd(), kReleaseKeys, 0, 0);
  Key(Hwnd(), VK_F5);
  RunLoop();
  // Ctrl+W closed the active page, F5 reloaded the one active after it.
  EXPECT_EQ(AllPages()->Count(), 2);
  EXPECT_EQ(AllPages()->GetActive()->GetTitle(), L"p2");
  EXPECT_TRUE(PumpUntil([&] { return Visits("p2") == 2; }));
}

TEST_F(MainWndKeysTest, CtrlWAndF11TypedInTheAddressBarActOnce) {
  auto* address = static_cast<CAddressEditUI*>(Control(L"AddressEdit")->GetInterface(L"AutoComplEdit"));
  ASSERT_NE(address, nullptr);
  HWND edit = address->GetEditWindow();
  ASSERT_TRUE(IsWindow(edit));
  PostMessageW(Hwnd(), kHoldCtrl, 0, 0);
  Key(edit, 'W');
  PostMessageW(Hwnd(), kReleaseKeys, 0, 0);
  Key(edit, VK_F11);
  RunLoop();
  // One tab closed, not two; full screen on, not on and off again.
  EXPECT_EQ(AllPages()->Count(), 2);
  EXPECT_TRUE(m_wnd->IsFullScreen());
}

// The commands a key gave while the window's loop ran: sent to a window
// (an accelerator's) or posted to it, in order.
struct CommandSeen {
  bool posted;
  HWND window;
  WORD id, code;
  bool operator==(const CommandSeen& o) const {
    return posted == o.posted && window == o.window && id == o.id && code == o.code;
  }
};
void PrintTo(const CommandSeen& c, std::ostream* out) {
  *out << (c.posted ? "posted to " : "sent to ") << c.window << ": " << c.id << " code " << c.code;
}
std::vector<CommandSeen> g_commands;

LRESULT CALLBACK SentCommandHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* sent = reinterpret_cast<CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_COMMAND)
    g_commands.push_back({false, sent->hwnd, LOWORD(sent->wParam), HIWORD(sent->wParam)});
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK PostedCommandHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_COMMAND)
    g_commands.push_back({true, msg->hwnd, LOWORD(msg->wParam), HIWORD(msg->wParam)});
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(MainWndKeysTest, F5AndF11TypedInAnIeTabGoThroughTheWindowsLoop) {
  Post(WM_OPEN_IE_URL, reinterpret_cast<WPARAM>(new std::wstring(Serve("bank"))), 0);
  ASSERT_TRUE(PumpUntil([&] { return AllPages()->Count() == 4 && Visits("bank") == 1; }));
  Page* page = AllPages()->GetActive();
  ASSERT_EQ(page->GetEngineKind(), ENGINE_IE);
  HWND body = page->GetBodyHwnd();
  ASSERT_TRUE(IsWindow(body));
  // The key goes where the user types: the focused window inside the tab.
  ASSERT_TRUE(PumpUntil([&] {
    SetFocus(body);
    return GetFocus() == body || IsChild(body, GetFocus());
  }));
  HWND typedIn = GetFocus();
  Key(typedIn, VK_F5);
  Key(typedIn, VK_F11);

  g_commands.clear();
  HHOOK sent = SetWindowsHookExW(WH_CALLWNDPROC, SentCommandHook, nullptr, GetCurrentThreadId());
  HHOOK posted = SetWindowsHookExW(WH_GETMESSAGE, PostedCommandHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(sent, nullptr);
  ASSERT_NE(posted, nullptr);
  HWND main = Hwnd();
  RunLoop();
  UnhookWindowsHookEx(sent);
  UnhookWindowsHookEx(posted);

  // Each key down is the table's accelerator, its command sent to the
  // window the key was typed in; each key up has the tab post the command
  // to the main window, which acts on it once.
  const std::vector<CommandSeen> expected = {
      {false, typedIn, ID_RELOAD, 1},
      {false, typedIn, ID_TOGGLE_FULLSCREEN, 1},
      {true, main, ID_RELOAD, COMMAND_NOTIFY_CODE},
      {true, main, ID_TOGGLE_FULLSCREEN, COMMAND_NOTIFY_CODE},
  };
  std::vector<CommandSeen> seen;
  for (const CommandSeen& c : g_commands) {
    if (c.id == ID_RELOAD || c.id == ID_TOGGLE_FULLSCREEN) seen.push_back(c);
  }
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(m_wnd->IsFullScreen());
  // The Chromium page behind the tab was not reloaded.
  EXPECT_EQ(Visits("p3"), 1);
}

}  // namespace
