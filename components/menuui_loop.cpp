// The menu loop: CDuiMenu::TrackPopupMenu's own message loop.
#include "components/menuui.h"
#include "platform/duilib/uidispatch.h"

namespace {

bool IsKeyMessage(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_IME_KEYDOWN:
      return true;
    default:
      return false;
  }
}

bool IsPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

bool IsRelease(UINT message) {
  switch (message) {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_CONTEXTMENU:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Each turn first checks for a chosen item and for the owner still in the foreground; keys go to
// the key-event menu's window when keyevent is set, since no menu window ever has the focus.
int CDuiMenu::RunMenuLoop() {
  // Controls removed meanwhile wait for the outermost loop.
  duidispatch::ModalScope modal;
  bool quit = false;
  WPARAM quitCode = 0;
  MSG msg = {};
  for (;;) {
    if (m_bChosen) break;
    // Switching to another window ends the loop.
    if (::GetForegroundWindow() != m_hWndOwner) break;
    // With no message waiting, waits at most 10 ms, so the chosen and foreground checks still run
    // without input.
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    bool dispatch = true;
    bool end = false;
    // WM_QUIT is kept back here and posted again after the loop, so the enclosing loop also stops.
    if (msg.message == WM_QUIT) {
      quit = true;
      quitCode = msg.wParam;
      dispatch = false;
    } else if (IsKeyMessage(msg.message)) {
      if (m_pRoot && m_pRoot->IsKeyEvent() && m_pKeyEvent && m_pKeyEvent->GetMenuHwnd())
        msg.hwnd = m_pKeyEvent->GetMenuHwnd();
    } else if (IsPress(msg.message) && !IsMenuWindow(msg.hwnd)) {
      // The press closes the menus and still reaches the window beneath.
      DestroyMenus();
      ::PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      dispatch = false;
      end = true;
    } else if (IsRelease(msg.message) && !IsMenuWindow(msg.hwnd)) {
      ::PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      // A release outside the menus, once posted back to its window, ends the loop, and the menus
      // are destroyed after it.
      dispatch = false;
      end = true;
    } else if (msg.message == WM_MOUSEMOVE && !IsMenuWindow(msg.hwnd)) {
      // Mouse moves outside the menus are dropped while the menus are open.
      dispatch = false;
    } else if (msg.message == WM_MOUSEWHEEL) {
      // The wheel goes to the focused window; over a menu it scrolls the menu.
      POINT pt = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
      // The position was read as signed screen coordinates, so points on monitors left of or above
      // the primary one stay negative.
      HWND under = ::WindowFromPoint(pt);
      if (IsMenuWindow(under)) msg.hwnd = under;
    }
    if (dispatch) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (end || quit) break;
  }
  if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
  DestroyMenus();
  return m_bChosen ? 0 : -1;
}
