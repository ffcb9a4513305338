/*
 * Drives duilib dialogs from inside their modal loops. RunModal records which dialog is current
 * for the length of its loop and afterwards restores the outer one; the click, typing and key
 * helpers all act on that recorded window through synthetic messages. Clicks are either sent, and
 * handled at once, or posted, and handled by the loop that runs next.
 */
#include "tests/views/dialog_driver.h"

UINT DialogDriver::RunModal(CWindowWnd* dialog, bool takeFocus) {
  WindowImplBase* outer = m_dialog;
  HWND outerHwnd = m_dialogHwnd;
  m_dialog = static_cast<WindowImplBase*>(dialog);
  m_dialogHwnd = dialog->GetHWND();
  UINT result = dialog->ShowModal(takeFocus);
  // A dialog opened from another one's loop hands the driver back to it.
  m_dialog = outer;
  m_dialogHwnd = outerHwnd;
  return result;
}

CControlUI* DialogDriver::Shown(const wchar_t* name) const {
  if (!m_dialog || !::IsWindowVisible(m_dialogHwnd)) return nullptr;
  ::UpdateWindow(m_dialogHwnd);
  CControlUI* control = m_dialog->GetManager()->FindControl(name);
  // A control with zero width or height counts as not shown, as does a hidden one.
  if (!control || !control->IsVisible() || control->GetWidth() <= 0 || control->GetHeight() <= 0)
    return nullptr;
  return control;
}

bool DialogDriver::Click(const wchar_t* name) const {
  return ClickControl(Shown(name));
}

bool DialogDriver::ClickControl(CControlUI* control) const {
  return ClickAt(control, false);
}

bool DialogDriver::PostClickControl(CControlUI* control) const {
  return ClickAt(control, true);
}

bool DialogDriver::ClickAt(CControlUI* control, bool post) const {
  if (!control || !m_dialog) return false;
  const RECT& rc = control->GetPos();
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  // Move, press and release at the control's centre, in the order a real mouse produces them.
  const MSG mouse[] = {{m_dialogHwnd, WM_MOUSEMOVE, 0, at},
                       {m_dialogHwnd, WM_LBUTTONDOWN, MK_LBUTTON, at},
                       {m_dialogHwnd, WM_LBUTTONUP, 0, at}};
  for (const MSG& m : mouse) {
    if (post)
      ::PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
    else
      ::SendMessageW(m.hwnd, m.message, m.wParam, m.lParam);
  }
  return true;
}

bool DialogDriver::DoubleClickControl(CControlUI* control) const {
  if (!ClickControl(control)) return false;
  const RECT& rc = control->GetPos();
  // After a full click, the second press comes as WM_LBUTTONDBLCLK and is followed by a release,
  // matching the system's double-click sequence.
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::SendMessageW(m_dialogHwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::SendMessageW(m_dialogHwnd, WM_LBUTTONUP, 0, at);
  return true;
}

bool DialogDriver::Type(CEditUI* edit, const std::wstring& text, bool enter) const {
  HWND native = edit ? edit->GetNativeWindow() : nullptr;
  // The edit's native window must hold the focus, which is when the edit is open for typing.
  if (!native || ::GetFocus() != native) return false;
  ::SendMessageW(native, EM_SETSEL, 0, -1);
  ::SendMessageW(native, WM_CHAR, VK_BACK, 1);
  for (wchar_t c : text) ::SendMessageW(native, WM_CHAR, c, 1);
  // Enter is posted, so whatever it triggers runs after Type has returned.
  if (enter) ::PostMessageW(native, WM_CHAR, VK_RETURN, 1);
  return true;
}

bool DialogDriver::Key(WPARAM key, bool press, bool release) const {
  if (!m_dialog || ::GetFocus() != m_dialogHwnd) return false;
  if (press) ::PostMessageW(m_dialogHwnd, WM_KEYDOWN, key, 1);
  // 0xC0000001 sets the previous-state and transition bits with a repeat count of 1, as a real key
  // release does.
  if (release) ::PostMessageW(m_dialogHwnd, WM_KEYUP, key, 0xC0000001);
  return true;
}
