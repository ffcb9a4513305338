/*
 * Helpers that let a test drive real popup menus. A foreground owner window logs the button
 * messages and key-downs that reach it. Lookups go from a CDuiMenu to its menu windows and named
 * items. Synthetic mouse messages are sent straight to a shown menu window at an item's centre.
 * HoverMenuItem and ClickMenuItem return false until the menu is on show and its item has a
 * non-empty position, so they can serve as loop steps that wait. PumpQueued dispatches the
 * thread's queue without losing a WM_QUIT.
 */
#include "tests/components/menu_test_support.h"

MenuOwnerWnd::~MenuOwnerWnd() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

HWND MenuOwnerWnd::CreateForeground(int x, int y, int cx, int cy) {
  if (!Create(nullptr, L"owner", WS_POPUP, 0, x, y, cx, cy)) return nullptr;
  ::ShowWindow(m_hWnd, SW_SHOW);
  ::SetForegroundWindow(m_hWnd);
  // Handles the show and activation messages now, so a caller can check the foreground window
  // right after this returns.
  PumpQueued();
  return m_hWnd;
}

LRESULT MenuOwnerWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The range from WM_LBUTTONDOWN to WM_MBUTTONDBLCLK covers the down, up and double-click
  // messages of the left, right and middle buttons; wheel messages fall outside it.
  if (uMsg >= WM_LBUTTONDOWN && uMsg <= WM_MBUTTONDBLCLK) buttons.push_back(uMsg);
  if (uMsg == WM_KEYDOWN) keys.push_back(wParam);
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

std::vector<HWND> MenuWindows(const CDuiMenu& menu) {
  std::vector<HWND> windows;
  CMenuContainer* root = menu.GetRoot();
  for (int i = 0; root && i < root->GetCount(); ++i) {
    // Items without the "Menu" interface give null and are skipped, as are menus that have no
    // window.
    auto* popup = static_cast<CMenuUI*>(root->GetItemAt(i)->GetInterface(L"Menu"));
    if (popup && popup->GetMenuHwnd()) windows.push_back(popup->GetMenuHwnd());
  }
  return windows;
}

int LiveWindows(const std::vector<HWND>& windows) {
  int live = 0;
  for (HWND hwnd : windows) live += ::IsWindow(hwnd) ? 1 : 0;
  return live;
}

CControlUI* MenuItemNamed(const CDuiMenu& menu, const wchar_t* menuName, const wchar_t* item) {
  CMenuUI* popup = menu.FindMenu(menuName);
  if (!popup || !popup->GetManager()) return nullptr;
  return popup->GetManager()->FindSubControlByName(popup, item);
}

bool MenuShown(const CDuiMenu& menu, const wchar_t* menuName) {
  CMenuUI* popup = menu.FindMenu(menuName);
  return popup && popup->GetMenuHwnd() && ::IsWindowVisible(popup->GetMenuHwnd());
}

namespace {

// The centre of a menu item on show, laid out first; false when none.
bool ItemCenter(const CDuiMenu& menu, const wchar_t* menuName, const wchar_t* item, HWND* hwnd, LPARAM* at) {
  if (!MenuShown(menu, menuName)) return false;
  *hwnd = menu.FindMenu(menuName)->GetMenuHwnd();
  ::UpdateWindow(*hwnd);
  CControlUI* control = MenuItemNamed(menu, menuName, item);
  if (!control) return false;
  RECT rc = control->GetPos();
  // An empty rectangle means the item is not laid out or not shown, so there is no point to aim
  // at; for example, 0,30 to 200,60 gives the point (100, 45).
  if (rc.right <= rc.left || rc.bottom <= rc.top) return false;
  *at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  return true;
}

}  // namespace

bool HoverMenuItem(const CDuiMenu& menu, const wchar_t* menuName, const wchar_t* item) {
  HWND hwnd = nullptr;
  LPARAM at = 0;
  if (!ItemCenter(menu, menuName, item, &hwnd, &at)) return false;
  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  return true;
}

bool ClickMenuItem(const CDuiMenu& menu, const wchar_t* menuName, const wchar_t* item) {
  HWND hwnd = nullptr;
  LPARAM at = 0;
  // The move comes first so the item is hot before the press and release arrive, in the order a
  // real mouse delivers them.
  if (!ItemCenter(menu, menuName, item, &hwnd, &at)) return false;
  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
  return true;
}

RECT WindowRectOf(HWND hwnd) {
  // Stays all zero when GetWindowRect fails, for instance on a window already destroyed.
  RECT rc = {};
  ::GetWindowRect(hwnd, &rc);
  return rc;
}

RECT WorkAreaOf(POINT pt) {
  // cbSize must be set before GetMonitorInfoW; MONITOR_DEFAULTTONEAREST picks a monitor even for a
  // point off every screen.
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  ::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi);
  return mi.rcWork;
}

void PumpQueued() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Put back for whoever checks it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      // Stops at once, so the quit just posted again is not taken again on the next PeekMessageW
      // and looped on forever.
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}
