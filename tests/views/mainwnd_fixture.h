#pragma once

// A real main window built from the shipped skin, with the browser's own
// parts behind it: the pages on the minimal engine, loading what the local
// web service serves; the account session and the mirror list against the
// same service; a database file in a temporary folder and the shipped
// language files. The system calls that reach past the browser go to a
// FakeSystem: new browser instances are recorded instead of started, the
// process's end returns, and the system's message boxes are recorded as
// dialogs; dialogs are recorded and closed, or run in their real modal
// loops (MainWndDialogTest).

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/base/fake_system.h"
#include "tests/support/data/stored_favorites.h"
#include "tests/support/net/local_service.h"
#include "tests/support/platform/system_box_watch.h"
#include "tests/support/platform/temp_dir.h"
#include "tests/views/dialog_driver.h"
#include "views/mainduiwnd.h"

class Page;
class Pages;

// Whether |upper| lies above |lower| in the z-order of the top-level windows.
bool Above(HWND upper, HWND lower);

// A dialog the window opened: run through the dialog runner, or the
// system's message box.
struct DialogSeen {
  std::string type;  // the window's class, "MessageBox" for the system's
  HWND owner = nullptr;
  RECT rect = {0, 0, 0, 0};
  std::wstring text;      // the text of a message box (the system's or "CMessageBox")
  bool takeFocus = true;  // asked to take the focus as it shows
};

// The window with its protected parts opened up for the tests, counting the
// WM_SIZE messages it gets.
class TestMainWnd : public MainDuiWnd {
 public:
  using MainDuiWnd::OnIdle;
  int sizeMessages = 0;
  // A display that puts the maximised window where it wants it, shortly
  // after every move, as a window manager may.
  bool displayAdjustsMaximized = false;
  RECT displayRect = {0, 0, 0, 0};

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
};

class MainWndTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the window and waits for its "windowinit".
  void CreateWindowAndWait();
  // One tick of a timer of the window; the drain of the message bus runs
  // for every timer.
  void Tick(UINT_PTR id = MainDuiWnd::kTopicTimerId);
  // Dispatches the thread's messages until |done| or a generous timeout.
  static bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000);
  static void PumpPending();
  // A control of the layout (asserted to exist by the caller).
  CControlUI* Control(const wchar_t* name);
  // A control's rectangle in screen coordinates.
  RECT ScreenRect(const wchar_t* name);
  HWND Hwnd() { return m_wnd->GetHWND(); }
  Pages* AllPages() { return m_wnd->GetPages(); }

  // ---- Pages ----
  // The address of a page the service serves, titled |title|, at
  // "/site/<title>".
  std::wstring Serve(const std::string& title);
  // Opens a served page titled |title| in a new tab and waits until it has
  // loaded; the page, or null.
  Page* OpenPage(const std::string& title);
  // Waits until |page| shows the served page titled |title|.
  bool WaitLoaded(Page* page, const std::string& title);
  // How often the service was asked for the page titled |title|.
  int Visits(const std::string& title);
  // The pages in display order as their titles, the active one marked "*".
  std::wstring PageList();
  // The engine's zoom level of |page| (read on the engine's thread).
  double ZoomOf(Page* page);

  // ---- The web service ----
  // Paths of the web-API calls the service received since the last
  // ClearRequests, oldest first, without the prefix "/app/vN.N/".
  std::vector<std::string> ApiCalls();

  TempDir m_dir;
  LocalService m_service;
  std::unique_ptr<TestMainWnd> m_wnd;
  std::vector<DialogSeen> m_dialogs;
  // What the runner answers for the dialogs it closes.
  UINT m_dialogResult = IDCANCEL;
  // The dialogs run their real modal loops, driven through |m_dialog|.
  bool m_runDialogs = false;
  DialogDriver m_dialog;
  // The parameters of every new browser instance started.
  std::vector<std::wstring> m_newInstances;
  // Answers the system calls from construction to destruction.
  FakeSystem m_system;

 private:
  std::unique_ptr<SystemBoxWatch> m_systemBoxes;
};

// The main window on a window station of the test's own, where it keeps the
// foreground and the focus whatever other tests do, with the favourites store
// at hand; the dialogs it opens run their real modal loops, and its menus
// theirs, driven from inside by a LoopScript.
class MainWndDialogTest : public MainWndTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A click (or a right-click) in the middle of a control of the window,
  // with the messages a mouse sends; the menus and dialogs it opens run
  // their loops before it returns.
  void ClickControl(CControlUI* control, bool right = false);
  void Click(const wchar_t* name) { ClickControl(Control(name)); }

  // Every favourite row, "title|url|parent id", in id order.
  static std::vector<std::wstring> StoredFavorites();
};
