/*
 * Finds an item of the popup menu that is running now by its command and sends it the mouse
 * messages a real pointer would. This lets LoopScript steps drive a menu from inside its loop.
 * Both public functions go through MouseOnCommand and differ only in whether a button press and
 * release follow the move.
 */
#include "tests/support/components/running_menu.h"

#include "components/menuui.h"

namespace {

// The running menu's item with |command| on show, and its window; null when
// none.
CControlUI* FindCommand(const std::wstring& command, HWND* window) {
  CDuiMenu* menu = CDuiMenu::GetRunningForTesting();
  CMenuContainer* root = menu ? menu->GetRoot() : nullptr;
  for (int i = 0; root && i < root->GetCount(); ++i) {
    // Walks the root's popups; only visible ones are searched, so an item of a closed submenu is
    // not found.
    auto* popup = static_cast<CMenuUI*>(root->GetItemAt(i)->GetInterface(L"Menu"));
    if (!popup || !::IsWindowVisible(popup->GetMenuHwnd())) continue;
    ::UpdateWindow(popup->GetMenuHwnd());
    for (int k = 0; k < popup->GetCount(); ++k) {
      auto* item = static_cast<CMenuElementUI*>(popup->GetItemAt(k)->GetInterface(L"MenuItem"));
      if (item && item->GetCommand() == command) {
        *window = popup->GetMenuHwnd();
        return item;
      }
    }
  }
  return nullptr;
}

bool MouseOnCommand(const std::wstring& command, bool click) {
  HWND window = nullptr;
  CControlUI* item = FindCommand(command, &window);
  if (!item) return false;
  const RECT& rc = item->GetPos();
  // Aims at the centre of the item's rectangle; for example, left 0, top 20, right 100, bottom 40
  // gives (50, 30).
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
  if (click) {
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(window, WM_LBUTTONUP, 0, at);
  }
  return true;
}

}  // namespace

bool HoverRunningMenuItem(const std::wstring& command) {
  return MouseOnCommand(command, false);
}

bool ClickRunningMenuItem(const std::wstring& command) {
  return MouseOnCommand(command, true);
}
