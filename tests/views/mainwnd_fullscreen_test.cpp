// Full screen, the maximised size and its tab-strip spacer, and the window's
// size limits; in full screen, the windows the browser starts (another
// browser window, a program on a downloaded file, the file's folder) come in
// front of it and take the keyboard, and the windows it places under its
// buttons lie on its monitor.

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/messagebus.h"
#include "base/windowmessages.h"
#include "core/downloadmanager.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/wb2base.h"
#include "core/webclient.h"
#include "tests/support/components/loop_script.h"
#include "tests/support/core/menu_params.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

// The window of a program the browser starts, or of another browser
// window: a top-level window of a thread of its own (the browser's window is
// not told by name which window took the activation from it), on the test's
// desktop, that takes the foreground as it shows, as a started program does.
class StartedWindow {
 public:
  ~StartedWindow() { Close(); }

  void Show() {
    if (m_thread.joinable()) return;
    HDESK desktop = ::GetThreadDesktop(::GetCurrentThreadId());
    m_thread = std::thread([this, desktop] {
      ::SetThreadDesktop(desktop);
      WNDCLASSW wc = {};
      wc.lpfnWndProc = ::DefWindowProcW;
      wc.hInstance = ::GetModuleHandleW(nullptr);
      wc.lpszClassName = L"ZRTestStartedWnd";
      ::RegisterClassW(&wc);
      HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"started", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                      100, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);
      ::SetForegroundWindow(window);
      m_threadId = ::GetCurrentThreadId();
      m_window = window;
      MSG msg;
      while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
      ::DestroyWindow(window);
    });
  }
  // The window once it exists; null before.
  HWND Hwnd() const { return m_window.load(); }
  void Close() {
    if (!m_thread.joinable()) return;
    while (!m_window.load()) ::Sleep(1);
    ::PostThreadMessageW(m_threadId.load(), WM_QUIT, 0, 0);
    m_thread.join();
    m_window = nullptr;
  }

 private:
  std::thread m_thread;
  std::atomic<DWORD> m_threadId{0};
  std::atomic<HWND> m_window{nullptr};
};

class MainWndFullScreenTest : public MainWndDialogTest {
 protected:
  void SetUp() override {
    MainWndDialogTest::SetUp();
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

  // A completed download of this run, its file |name| in the test's folder.
  int64_t AddCompleteDownload(const std::wstring& name) {
    DownloadManager* manager = DownloadManager::GetInstance();
    std::wstring path = m_dir.File(name), url = L"http://files.example/" + name;
    EXPECT_TRUE(WriteFileBytes(path + L".tmp", "downloaded"));
    const int64_t id = 3000000000 + static_cast<int64_t>(++m_downloads);
    manager->Start(id, url, path + L".tmp", path, name);
    manager->Update(id, DOWNLOAD_COMPLETE, url, 0, 10, 10);
    EXPECT_TRUE(FileExists(path));
    return id;
  }
  // Opens the downloads window with its button and clicks |button| in the
  // row of the download |id|.
  void ClickInDownloadsWindow(int64_t id, const wchar_t* button) {
    LoopScript script({[&] {
      CControlUI* list = m_dialog.Shown(L"download_list");
      CControlUI* found =
          list ? m_dialog.Dialog()->GetManager()->FindSubControlByName(list, button) : nullptr;
      return found && static_cast<int64_t>(found->GetTag()) == id && m_dialog.ClickControl(found);
    }});
    Click(L"download_btn");
    EXPECT_TRUE(script.Done());
  }
  static void RemoveDownloads() {
    DownloadManager* manager = DownloadManager::GetInstance();
    for (const DownloadItem& item : manager->Items()) manager->RemoveById(item.id);
  }

  Page* m_page = nullptr;
  RECT m_monitor = {};
  int m_downloads = 0;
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

// Whatever the browser starts in full screen shows in front of the window
// and has the keyboard; the window goes back in front once it is the active
// window again, still full screen.
TEST_F(MainWndFullScreenTest, WhatTheBrowserStartsComesInFrontOfTheFullScreenWindow) {
  const std::wstring link = Serve("linked");
  struct Case {
    const char* what;
    // Makes the browser start the program.
    std::function<void()> start;
    // What the shell was asked to start.
    std::wstring verb, file, parameters;
  };
  const std::wstring shown = m_dir.File(L"shown.txt"), opened = m_dir.File(L"opened.txt");
  const Case cases[] = {
      {"a new browser window, from the page menu's link",
       [&] {
         CefRefPtr<MenuParams> params = new MenuParams();
         params->flags = CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK;
         params->link = link;
         params->frame = m_page->GetDisplayUrl();
         WebClient::GetInstance()->OnContextMenuCommand(nullptr, nullptr, params.get(),
                                                        MENU_ID_OPEN_LINK_IN_NEW_WINDOW, EVENTFLAG_NONE);
         Tick();
       },
       L"open", L"", L"\"" + link + L"\""},
      {"a downloaded file's folder, from the downloads window",
       [&] { ClickInDownloadsWindow(AddCompleteDownload(L"shown.txt"), L"dlopendir_btn"); }, L"open",
       L"explorer.exe", L"/select,\"" + shown + L"\""},
      {"a program on a downloaded file, from the downloads window",
       [&] { ClickInDownloadsWindow(AddCompleteDownload(L"opened.txt"), L"dlexecfile_btn"); }, L"open",
       opened, L""},
  };
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Toggle();
    ASSERT_TRUE(m_wnd->IsFullScreen());
    ASSERT_TRUE(IsTopmost());
    StartedWindow started;
    std::vector<FakeSystem::ShellCall> calls;
    m_system.onShell = [&](const FakeSystem::ShellCall& call) {
      calls.push_back(call);
      started.Show();
      return true;
    };

    c.start();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, c.verb);
    EXPECT_EQ(calls[0].file, c.file.empty() ? std::wstring(program) : c.file);
    EXPECT_EQ(calls[0].parameters, c.parameters);
    ASSERT_TRUE(PumpUntil([&] {
      return started.Hwnd() && GetForegroundWindow() == started.Hwnd() && Above(started.Hwnd(), Hwnd());
    }));

    // In front, with the keyboard; the window stays full screen behind it.
    EXPECT_EQ(GetForegroundWindow(), started.Hwnd());
    EXPECT_TRUE(Above(started.Hwnd(), Hwnd()));
    EXPECT_FALSE(IsTopmost());
    EXPECT_TRUE(m_wnd->IsFullScreen());
    // Back to the window: in front again.
    SetForegroundWindow(Hwnd());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Hwnd() && IsTopmost(); }));
    EXPECT_TRUE(IsTopmost());
    EXPECT_TRUE(Above(Hwnd(), started.Hwnd()));

    started.Close();
    RemoveDownloads();
    Toggle();
    ASSERT_FALSE(m_wnd->IsFullScreen());
  }
}

}  // namespace
