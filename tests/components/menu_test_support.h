#pragma once

// Real popup menus under a real foreground owner window, driven from inside
// their loop (LoopScript) with the mouse messages a user's mouse sends.

#include <windows.h>

#include <string>
#include <vector>

#include "components/menuui.h"

// A plain top-level window that is the foreground window and records the
// mouse buttons and keys that reach it.
class MenuOwnerWnd : public CWindowWnd {
 public:
  ~MenuOwnerWnd() override;
  HWND CreateForeground(int x = 100, int y = 100, int cx = 300, int cy = 200);

  std::vector<UINT> buttons;  // WM_*BUTTON* messages, in order
  std::vector<WPARAM> keys;   // WM_KEYDOWN keys, in order

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRTestMenuOwner"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
};

// The windows of every menu of |menu|.
std::vector<HWND> MenuWindows(const CDuiMenu& menu);
// How many of |windows| still exist.
int LiveWindows(const std::vector<HWND>& windows);
// The item named |item| of the menu named |menuName|; null when missing.
CControlUI* MenuItemNamed(const CDuiMenu& menu, const wchar_t* menuName, const wchar_t* item);
// Whether the menu's window is on show.
bool MenuShown(const CDuiMenu& menu, const wchar_t* menuName);
// Moves the mouse over (or clicks) an item of a menu on show; false while
// the menu is not on show yet.
bool HoverMenuItem(const CDuiMenu& menu, const wchar_t* menuName, const wchar_t* item);
bool ClickMenuItem(const CDuiMenu& menu, const wchar_t* menuName, const wchar_t* item);
RECT WindowRectOf(HWND hwnd);
RECT WorkAreaOf(POINT pt);
// Dispatches what is queued now.
void PumpQueued();
