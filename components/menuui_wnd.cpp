// The popup window of one menu.
#include <windowsx.h>

#include "components/menuui.h"

CMenuWnd::CMenuWnd(CMenuUI* menu) : m_pMenu(menu) {
  ::OutputDebugStringW(L"new CMenuWnd\n");
}

void CMenuWnd::ReleaseMenu() {
  CMenuUI* menu = m_pMenu;
  m_pMenu = nullptr;
  if (!menu) return;
  // Destroying the window must not delete the menu: its container owns it.
  m_pm.RemoveNotifier(menu);
  menu->SetManager(nullptr, nullptr, false);
  menu->ForgetWindow();
}

void CMenuWnd::SendMouse(int type, LPARAM lParam) {
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  CControlUI* control = m_pm.FindControl(pt);
  if (!control || control->GetManager() != &m_pm) return;
  TEventUI event;
  event.Type = type;
  event.pSender = control;
  event.ptMouse = pt;
  event.dwTimestamp = ::GetTickCount();
  control->Event(event);
}

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      m_pm.Init(m_hWnd);
      return 0;
    case WM_CLOSE:
      ReleaseMenu();
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_RBUTTONDOWN:
      return 0;
    case WM_KEYDOWN:
      if (!m_pMenu) break;
      switch (wParam) {
        case VK_RETURN:
          m_pMenu->OnKeyEnter();
          return 0;
        case VK_LEFT:
          m_pMenu->OnKeyLeft();
          return 0;
        case VK_UP:
          m_pMenu->OnKeyUp();
          return 0;
        case VK_RIGHT:
          m_pMenu->OnKeyRight();
          return 0;
        case VK_DOWN:
          m_pMenu->OnKeyDown();
          return 0;
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: {
      // The kit's own handling would focus (and so activate) the window: the
      // menu hands the button to the item itself and the owner keeps the
      // focus.
      int type = uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN
                                        : (uMsg == WM_LBUTTONUP ? UIEVENT_BUTTONUP : UIEVENT_DBLCLICK);
      SendMouse(type, lParam);
      return 0;
    }
    default:
      break;
  }
  LRESULT lRes = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMenuWnd::OnFinalMessage(HWND) {
  ReleaseMenu();
  delete this;
}
