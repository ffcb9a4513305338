#pragma once

// A real main window built from the shipped skin, with the browser's own
// parts behind it: the pages on the minimal engine, loading what the local
// web service serves; the account session and the mirror list against the
// same service; a database file in a temporary folder and the shipped
// language files. Dialogs and new browser instances are recorded instead of
// shown or started.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/net/local_service.h"
#include "tests/support/platform/system_box_watch.h"
#include "tests/support/platform/temp_dir.h"
#include "views/mainduiwnd.h"

class Page;
class Pages;

// A dialog the window opened: run through the dialog runner, or the
// system's message box.
struct DialogSeen {
  std::string type;  // the window's class, "MessageBox" for the system's
  HWND owner = nullptr;
  RECT rect = {0, 0, 0, 0};
  std::wstring text;  // the text of a message box (the system's or "CMessageBox")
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
  std::vector<std::wstring> m_newInstances;

 private:
  std::unique_ptr<SystemBoxWatch> m_systemBoxes;
};
