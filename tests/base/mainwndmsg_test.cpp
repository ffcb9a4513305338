#include "base/mainwndmsg.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/windowmessages.h"

namespace {

HWND g_mainWindow = nullptr;
HWND TestMainWindow() {
  return g_mainWindow;
}

UINT g_lastSent = 0;
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_RUN_POSTED_WORK) {
    RunPostedWork(lParam);
    return 0;
  }
  if (message == WM_REMOVE_IE_ACCELERATOR) {
    g_lastSent = message;
    return static_cast<LRESULT>(wParam) + 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateMessageWindow(WNDPROC proc, const wchar_t* className) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);  // fails harmlessly when a previous test registered it
  return CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Sets which modifier keys the thread's key state shows as held.
enum Keys : unsigned { kNone = 0, kLCtrl = 1, kRCtrl = 2, kLAlt = 4, kRAlt = 8, kShift = 16 };
void HoldKeys(unsigned keys) {
  BYTE state[256] = {};
  auto hold = [&state](int key) { state[key] = 0x80; };
  if (keys & kLCtrl) hold(VK_LCONTROL), hold(VK_CONTROL);
  if (keys & kRCtrl) hold(VK_RCONTROL), hold(VK_CONTROL);
  if (keys & kLAlt) hold(VK_LMENU), hold(VK_MENU);
  if (keys & kRAlt) hold(VK_RMENU), hold(VK_MENU);
  if (keys & kShift) hold(VK_LSHIFT), hold(VK_SHIFT);
  SetKeyboardState(state);
}

// A message-only stand-in for the main window and one for a browser window,
// both on the test thread, with the main window's provider pointing at it.
class MainWindowMessagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_main = CreateMessageWindow(MainWndProc, L"ZRTestMainWindow");
    m_browser = CreateMessageWindow(DefWindowProcW, L"ZRTestBrowserWindow");
    ASSERT_NE(nullptr, m_main);
    ASSERT_NE(nullptr, m_browser);
    g_mainWindow = m_main;
    SetMainWindowProvider(TestMainWindow);
  }

  void TearDown() override {
    HoldKeys(kNone);
    SetMainWindowProvider(nullptr);
    DestroyWindow(m_browser);
    DestroyWindow(m_main);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // What waits for |window| (HWND(-1): the thread's own messages). Bounded,
  // so that a message that keeps re-posting itself fails instead of hanging.
  std::vector<Posted> Drain(HWND window) {
    std::vector<Posted> posted;
    MSG msg;
    while (posted.size() < 16 && PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
      posted.push_back({msg.message, msg.wParam, msg.lParam});
    return posted;
  }

  // Dispatches what waits for the main window, as its loop does; how many
  // messages that was.
  int DispatchMain() {
    int dispatched = 0;
    MSG msg;
    while (dispatched < 16 && PeekMessageW(&msg, m_main, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&msg);
      ++dispatched;
    }
    return dispatched;
  }

  HWND m_main = nullptr;
  HWND m_browser = nullptr;
};

struct Tracked {
  explicit Tracked(bool* deleted) : m_deleted(deleted) {}
  ~Tracked() { *m_deleted = true; }
  bool* m_deleted;
};

}  // namespace

TEST_F(MainWindowMessagingTest, CommandsCarryCodeOneAndTheLow16BitsOfTheId) {
  ASSERT_TRUE(PostCommandToMainWindow(ID_RELOAD));
  ASSERT_TRUE(PostCommandToMainWindow(0x12345u));
  ASSERT_TRUE(PostCommandToWindow(m_browser, ID_NEW_WINDOW));
  std::vector<Posted> main = Drain(m_main);
  ASSERT_EQ(2u, main.size());
  EXPECT_EQ(static_cast<UINT>(WM_COMMAND), main[0].message);
  EXPECT_EQ(static_cast<WPARAM>(0x10000 + 40011), main[0].wParam);
  EXPECT_EQ(0, main[0].lParam);
  EXPECT_EQ(static_cast<WPARAM>(0x12345), main[1].wParam);
  std::vector<Posted> browser = Drain(m_browser);
  ASSERT_EQ(1u, browser.size());
  EXPECT_EQ(static_cast<WPARAM>(0x10000 + 40006), browser[0].wParam);

  ASSERT_TRUE(PostToMainWindow(WM_MOVE_TAB, 2, 5));
  main = Drain(m_main);
  ASSERT_EQ(1u, main.size());
  EXPECT_EQ(static_cast<UINT>(WM_USER + 2), main[0].message);
  EXPECT_EQ(2u, main[0].wParam);
  EXPECT_EQ(5, main[0].lParam);

  EXPECT_EQ(42, SendToMainWindow(WM_REMOVE_IE_ACCELERATOR, 41, 0));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 25), g_lastSent);
}

TEST_F(MainWindowMessagingTest, WithoutMainWindowNothingIsPostedAnywhere) {
  g_mainWindow = nullptr;
  EXPECT_FALSE(PostCommandToMainWindow(ID_CLOSE_TAB));
  EXPECT_FALSE(PostCommandToWindow(nullptr, ID_CLOSE_TAB));
  EXPECT_FALSE(PostToMainWindow(WM_DOWNLOAD_STARTED, 0, 0));
  EXPECT_EQ(0, SendToMainWindow(WM_REMOVE_IE_ACCELERATOR, 1, 0));
  // A null window must not turn the post into a message of the calling thread.
  EXPECT_TRUE(Drain(reinterpret_cast<HWND>(-1)).empty());
  EXPECT_TRUE(Drain(nullptr).empty());
}

TEST_F(MainWindowMessagingTest, PostedHeapObjectsAreOwnedByTheReceiverOrFreedOnFailure) {
  bool deleted = false;
  ASSERT_TRUE(PostObjectInLParamToMainWindow(WM_NAVIGATE_URL, 0, std::make_unique<Tracked>(&deleted)));
  EXPECT_FALSE(deleted);
  std::vector<Posted> main = Drain(m_main);
  ASSERT_EQ(1u, main.size());
  EXPECT_EQ(static_cast<UINT>(WM_NAVIGATE_URL), main[0].message);
  delete reinterpret_cast<Tracked*>(main[0].lParam);  // what the main window does
  EXPECT_TRUE(deleted);

  auto url = std::make_unique<std::wstring>(L"http://127.0.0.1/bank");
  std::wstring* sent = url.get();
  ASSERT_TRUE(PostObjectInWParamToMainWindow(WM_OPEN_IE_URL, std::move(url), 0));
  main = Drain(m_main);
  ASSERT_EQ(1u, main.size());
  std::unique_ptr<std::wstring> received(reinterpret_cast<std::wstring*>(main[0].wParam));
  EXPECT_EQ(sent, received.get());
  EXPECT_EQ(L"http://127.0.0.1/bank", *received);

  // A window that is gone, and no window at all: the object is deleted here.
  HWND gone = CreateMessageWindow(DefWindowProcW, L"ZRTestGoneWindow");
  DestroyWindow(gone);
  for (HWND target : {gone, static_cast<HWND>(nullptr)}) {
    g_mainWindow = target;
    deleted = false;
    EXPECT_FALSE(PostObjectInLParamToMainWindow(WM_DO_SEARCH, 0, std::make_unique<Tracked>(&deleted)));
    EXPECT_TRUE(deleted);
    deleted = false;
    EXPECT_FALSE(PostObjectInWParamToMainWindow(WM_OPEN_IE_URL, std::make_unique<Tracked>(&deleted), 0));
    EXPECT_TRUE(deleted);
  }
}

TEST_F(MainWindowMessagingTest, PostedWorkRunsOnceOnTheMainThreadOrIsDroppedUnrun) {
  const DWORD mainThread = GetCurrentThreadId();
  struct Run {
    int tag;
    DWORD thread;
  };
  std::vector<Run> runs;
  bool deleted = false;
  auto tracked = std::make_shared<Tracked>(&deleted);

  // Posted from another thread, in order; nothing runs before the main
  // window's loop takes the posts.
  bool posted[2] = {false, false};
  std::thread poster([&] {
    for (int tag = 0; tag < 2; ++tag)
      posted[tag] = PostToMainThread([&runs, tag, tracked] { runs.push_back({tag, GetCurrentThreadId()}); });
  });
  poster.join();
  tracked.reset();
  EXPECT_TRUE(posted[0]);
  EXPECT_TRUE(posted[1]);
  EXPECT_TRUE(runs.empty());
  EXPECT_FALSE(deleted);
  EXPECT_EQ(2, DispatchMain());
  ASSERT_EQ(2u, runs.size());
  for (int tag = 0; tag < 2; ++tag) {
    EXPECT_EQ(tag, runs[tag].tag);
    EXPECT_EQ(mainThread, runs[tag].thread);
  }
  // Run once, then deleted with what it held.
  EXPECT_TRUE(deleted);
  EXPECT_EQ(0, DispatchMain());
  EXPECT_EQ(2u, runs.size());

  // A post without work does nothing.
  ASSERT_TRUE(PostToMainWindow(WM_RUN_POSTED_WORK, 0, 0));
  EXPECT_EQ(1, DispatchMain());
  RunPostedWork(0);

  // A window that is gone, and no window at all: false, and the work is
  // deleted here without running.
  HWND gone = CreateMessageWindow(DefWindowProcW, L"ZRTestGoneWindow");
  DestroyWindow(gone);
  for (HWND target : {gone, static_cast<HWND>(nullptr)}) {
    g_mainWindow = target;
    deleted = false;
    tracked = std::make_shared<Tracked>(&deleted);
    bool ran = false;
    EXPECT_FALSE(PostToMainThread([&ran, tracked] { ran = true; }));
    tracked.reset();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Drain(reinterpret_cast<HWND>(-1)).empty());
  }
  g_mainWindow = m_main;
  EXPECT_EQ(0, DispatchMain());
  EXPECT_EQ(2u, runs.size());
}

TEST_F(MainWindowMessagingTest, KeyboardHookPostsOneCommandPerKeyRelease) {
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, KeyboardHookProc, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  const LPARAM at = MAKELPARAM(300, 200);
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    unsigned keys;
    UINT posted;  // 0: nothing reaches the main window
    WPARAM postedWParam;
  } cases[] = {
      {"Ctrl+W up", WM_KEYUP, 'W', kLCtrl, WM_COMMAND, 0x10000 + ID_CLOSE_TAB},
      {"right Ctrl+Shift+W up", WM_KEYUP, 'W', kRCtrl | kShift, WM_COMMAND, 0x10000 + ID_CLOSE_TAB},
      {"Ctrl+W down", WM_KEYDOWN, 'W', kLCtrl, 0, 0},
      {"W alone", WM_KEYUP, 'W', kNone, 0, 0},
      {"Alt+W", WM_SYSKEYUP, 'W', kLAlt, 0, 0},
      {"Ctrl+H up", WM_KEYUP, 'H', kLCtrl, WM_COMMAND, 0x10000 + ID_HIDE_FAVOR_BAR},
      {"Ctrl+Alt+H up", WM_SYSKEYUP, 'H', kRCtrl | kLAlt, WM_COMMAND, 0x10000 + ID_HIDE_FAVOR_BAR},
      {"Alt+H up (system key)", WM_SYSKEYUP, 'H', kLAlt, WM_COMMAND, 0x10000 + ID_SHOW_FAVOR_BAR},
      {"right Alt+H up", WM_KEYUP, 'H', kRAlt, WM_COMMAND, 0x10000 + ID_SHOW_FAVOR_BAR},
      {"Alt+H down", WM_SYSKEYDOWN, 'H', kLAlt, 0, 0},
      {"Shift+H", WM_KEYUP, 'H', kShift, 0, 0},
      {"F11 up", WM_KEYUP, VK_F11, kNone, WM_COMMAND, 0x10000 + ID_TOGGLE_FULLSCREEN},
      {"Shift+F11 up", WM_KEYUP, VK_F11, kShift, WM_COMMAND, 0x10000 + ID_TOGGLE_FULLSCREEN},
      {"F5 up", WM_KEYUP, VK_F5, kNone, WM_COMMAND, 0x10000 + ID_RELOAD},
      {"Ctrl+Alt+Shift+F5 up", WM_SYSKEYUP, VK_F5, kLCtrl | kLAlt | kShift, WM_COMMAND, 0x10000 + ID_RELOAD},
      {"F5 down", WM_KEYDOWN, VK_F5, kNone, 0, 0},
      {"Ctrl+A up", WM_KEYUP, 'A', kLCtrl, 0, 0},
      {"Ctrl+wheel up", WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), kNone, WM_MOUSEWHEEL,
       MAKEWPARAM(MK_CONTROL, WHEEL_DELTA)},
      {"Ctrl+Shift+wheel down", WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_SHIFT, -WHEEL_DELTA), kNone,
       WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_SHIFT, -WHEEL_DELTA)},
      // Only the wheel message's own key flags count, not the key state.
      {"wheel with Ctrl key held", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), kLCtrl, 0, 0},
      {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, -WHEEL_DELTA), kNone, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HoldKeys(c.keys);
    ASSERT_TRUE(PostMessageW(m_browser, c.message, c.wParam, at));
    MSG msg;
    // Looking at the message first must not act; removing it acts once.
    ASSERT_TRUE(PeekMessageW(&msg, m_browser, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, m_browser, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(Drain(m_main).empty());
    ASSERT_TRUE(PeekMessageW(&msg, m_browser, 0, 0, PM_REMOVE));
    // The browser window still gets its message unchanged.
    EXPECT_EQ(c.message, msg.message);
    EXPECT_EQ(c.wParam, msg.wParam);
    std::vector<Posted> main = Drain(m_main);
    if (!c.posted) {
      EXPECT_TRUE(main.empty());
      continue;
    }
    ASSERT_EQ(1u, main.size());
    EXPECT_EQ(c.posted, main[0].message);
    EXPECT_EQ(c.postedWParam, main[0].wParam);
    // Commands name the browser window; the wheel keeps its position.
    EXPECT_EQ(c.posted == WM_COMMAND ? reinterpret_cast<LPARAM>(m_browser) : at, main[0].lParam);
  }

  // The way a message loop meets it: a peek, then GetMessage. One command.
  HoldKeys(kLCtrl);
  ASSERT_TRUE(PostMessageW(m_browser, WM_KEYUP, 'W', at));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(m_browser, msg.hwnd);
  std::vector<Posted> main = Drain(m_main);
  ASSERT_EQ(1u, main.size());
  EXPECT_EQ(static_cast<WPARAM>(0x10000 + ID_CLOSE_TAB), main[0].wParam);

  // What is already for the main window is not forwarded to it again (the
  // hook sees the main window's own messages when both share a thread).
  ASSERT_TRUE(PostMessageW(m_main, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), at));
  ASSERT_TRUE(PostMessageW(m_main, WM_KEYUP, 'W', at));
  EXPECT_EQ(2u, Drain(m_main).size());

  // No main window yet: the key goes on to the browser and nothing is posted.
  g_mainWindow = nullptr;
  ASSERT_TRUE(PostMessageW(m_browser, WM_KEYUP, 'W', at));
  ASSERT_GT(GetMessageW(&msg, m_browser, 0, 0), 0);
  EXPECT_TRUE(Drain(reinterpret_cast<HWND>(-1)).empty());
  EXPECT_TRUE(Drain(nullptr).empty());
  UnhookWindowsHookEx(hook);
}

TEST_F(MainWindowMessagingTest, WheelSubclassForwardsOnlyCtrlWheel) {
  ASSERT_TRUE(SetWindowSubclass(m_browser, WheelSubclassProc, 1, 0));
  const LPARAM at = MAKELPARAM(10, 20);
  EXPECT_EQ(1, SendMessageW(m_browser, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA), at));
  EXPECT_NE(1, SendMessageW(m_browser, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), at));
  EXPECT_EQ(0, SendMessageW(m_browser, WM_KEYUP, VK_F5, 0));
  std::vector<Posted> main = Drain(m_main);
  ASSERT_EQ(1u, main.size());
  EXPECT_EQ(static_cast<UINT>(WM_MOUSEWHEEL), main[0].message);
  EXPECT_EQ(MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA), main[0].wParam);
  EXPECT_EQ(at, main[0].lParam);
  RemoveWindowSubclass(m_browser, WheelSubclassProc, 1);
}
