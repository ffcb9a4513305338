#pragma once

// The main menu as the user meets it: opened from the logo button of a real
// main window (the pages on the minimal engine against the local web
// service) whose dialogs, the menu among them, run their real modal loops;
// LoopScript steps act on the innermost one through the dialog driver. The
// Save dialog and the commands that open the default-apps settings are
// recorded. The registry values the browser keeps (language, update) live
// under a key of the test's own.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/components/loop_script.h"
#include "tests/views/mainwnd_fixture.h"

class MenuWndTest : public MainWndDialogTest {
 protected:
  using Steps = std::vector<LoopScript::Step>;

  // What the browser asked of the Save dialog.
  struct SaveAsked {
    HWND owner = nullptr;
    DWORD flags = 0;
    std::wstring filter;  // its texts joined by "|"
    std::wstring extension;
    bool menuOpen = false;  // a main menu window still existed
  };

  void SetUp() override;
  void TearDown() override;

  // A step that passes on its second try only: the steps after it run on
  // a later turn of the loop, once what is queued has been handled (a menu
  // that was told to close has closed then).
  static LoopScript::Step NextTurn();
  // Clicks the logo button and runs |steps| inside the menu's loop and the
  // loops opened from it; true when every step ran.
  bool RunMenu(const Steps& steps);
  // Clicks the logo button: the menu runs until it closes.
  void ClickLogo();
  // The steps that wait for the menu on show and click |item| in it.
  Steps ClickInMenu(const wchar_t* item);

  // ---- The innermost running dialog ----
  // Its window class ("ZRMenuWnd", "ZRMessageBox"); empty when none runs.
  std::wstring RunningClass() const;
  // A control of it, shown or not; null when none.
  CControlUI* Find(const wchar_t* name) const;
  // A click in the middle of a control on show, posted: a loop that it
  // opens runs after the step, and the next steps run inside it; false
  // while the control is not on show.
  bool PostClick(const wchar_t* name) const;
  // The text of the message box on show; empty while none is.
  std::wstring MessageBoxText() const;

  // What the menu posted to the main window since the last call, oldest
  // first ("WM_SHOW_DOWNLOAD_WND", "command 40003 code 1"), taken out of
  // the queue undispatched; everything else queued for the window (the
  // favourites bar's commands among it) is dispatched.
  std::vector<std::string> TakePosted();
  // Signs the account session in as the service's user "tester".
  void SignIn();
  // The types of the dialogs run, in order.
  std::vector<std::string> Opened() const;

  std::vector<SaveAsked> m_saveAsked;
  // The name the Save dialog answers with; empty: it is cancelled.
  std::wstring m_saveAnswer;
  // The commands that opened the default-apps settings, with their show
  // state.
  std::vector<std::string> m_commands;

 private:
  std::wstring m_registryKey;
  HKEY m_registry = nullptr;
};
