#pragma once

// The browser's dialogs as the user meets them: each runs its real modal
// loop on a window station of the test's own, with the shipped skin and
// language files and a favourites database in a temporary folder. The steps
// of a LoopScript act on the dialog from inside its loop; RunDialog hands
// the running dialog to the fixture (the innermost one, when a dialog opens
// another).

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"
#include "tests/support/components/loop_script.h"
#include "tests/support/platform/temp_dir.h"

// A plain top-level window of the test's (a parent, or a window to click
// elsewhere), destroyed with the object.
class PlainTestWnd : public CWindowWnd {
 public:
  ~PlainTestWnd() override {
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  }

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRTestPlainWnd"; }
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The language files: the shipped ones, or only the one of |id| (so that
  // it is the current language whatever the registry says).
  void UseLanguages(const wchar_t* onlyId = nullptr);

  // The dialog whose loop runs, null when none.
  WindowImplBase* Dialog() const { return m_dialog; }
  HWND DialogHwnd() const { return m_dialogHwnd; }
  // A control of the running dialog, laid out on show; null until then.
  CControlUI* Shown(const wchar_t* name) const;
  // Clicks (or double-clicks) a control of the running dialog; false while
  // it is not on show.
  bool Click(const wchar_t* name) const;
  bool ClickControl(CControlUI* control) const;
  bool DoubleClickControl(CControlUI* control) const;
  // Types |text| over the whole text of the native window of the focused
  // edit, and Enter when |enter|; false while no edit is being typed in.
  bool Type(CEditUI* edit, const std::wstring& text, bool enter) const;
  // Sends a key press (and release) to the dialog as the keyboard does.
  bool Key(WPARAM key, bool press, bool release) const;

  TempDir m_dir;
  int m_dialogsRun = 0;

 private:
  WindowImplBase* m_dialog = nullptr;
  HWND m_dialogHwnd = nullptr;
};
