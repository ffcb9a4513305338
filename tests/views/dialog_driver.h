#pragma once

// The dialog whose real modal loop runs, as the user meets it: its controls
// on show, clicked and double-clicked with the mouse messages a mouse sends,
// typed into and sent keys as the keyboard does. The steps of a LoopScript
// use it from inside the loop.

#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"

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

class DialogDriver {
 public:
  // Runs |dialog|'s modal loop, taking the focus when |takeFocus|, and
  // returns its result; the dialog is the driven one while its loop runs.
  UINT RunModal(CWindowWnd* dialog, bool takeFocus = true);

  // The dialog whose loop runs, null when none.
  WindowImplBase* Dialog() const { return m_dialog; }
  HWND DialogHwnd() const { return m_dialogHwnd; }
  // A control of the running dialog, laid out on show; null until then.
  CControlUI* Shown(const wchar_t* name) const;
  // Clicks (or double-clicks) a control of the running dialog; false while
  // it is not on show.
  bool Click(const wchar_t* name) const;
  bool ClickControl(CControlUI* control) const;
  // As ClickControl, the mouse messages posted: a click that opens a dialog
  // runs that dialog's loop after the step that clicked has returned.
  bool PostClickControl(CControlUI* control) const;
  bool DoubleClickControl(CControlUI* control) const;
  // Types |text| over the whole text of the native window of the focused
  // edit, and Enter when |enter|; false while no edit is being typed in.
  bool Type(CEditUI* edit, const std::wstring& text, bool enter) const;
  // Sends a key press (and release) to the dialog as the keyboard does.
  bool Key(WPARAM key, bool press, bool release) const;

 private:
  // The mouse messages of a click in the middle of |control|, sent or
  // posted.
  bool ClickAt(CControlUI* control, bool post) const;

  WindowImplBase* m_dialog = nullptr;
  HWND m_dialogHwnd = nullptr;
};
