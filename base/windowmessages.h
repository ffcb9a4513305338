#pragma once

// The main window's private messages and command ids. Also included by the
// resource script (for the accelerator table), so plain macros only.
#ifndef RC_INVOKED
#include <windows.h>
#endif

// Private window messages. A heap object carried in wParam or lParam belongs
// to the receiving window from the moment the post succeeds; it deletes it.
#define WM_MOVE_TAB (WM_USER + 2)              // wParam: from index, lParam: to index
#define WM_NAVIGATE_URL (WM_USER + 3)          // wParam: Page* or 0, lParam: new std::wstring
#define WM_ADDRESS_EDIT_CHANGED (WM_USER + 4)  // no effect
#define WM_SEARCH_EDIT_CHANGED (WM_USER + 5)   // no effect
#define WM_DO_SEARCH (WM_USER + 7)             // wParam: Page* or 0 (unused), lParam: new std::wstring
#define WM_SHOW_DOWNLOAD_WND (WM_USER + 8)
#define WM_SHOW_HISTORY_WND (WM_USER + 13)
#define WM_SHOW_LOGIN_WND (WM_USER + 14)
#define WM_ATTACH_CEF_BODY (WM_USER + 21)        // to the body bar: browser HWND, TabCefBody*
#define WM_ATTACH_IE_BODY (WM_USER + 22)         // to the body bar: IE host HWND, TabIeBody*
#define WM_OPEN_IE_URL (WM_USER + 23)            // wParam: new std::wstring, lParam: 0
#define WM_ADD_IE_ACCELERATOR (WM_USER + 24)     // wParam: TabIeBody*
#define WM_REMOVE_IE_ACCELERATOR (WM_USER + 25)  // sent, not posted; wParam: TabIeBody*
#define WM_DOWNLOAD_STARTED (WM_USER + 26)
#define WM_SHOW_MAIN_MENU (WM_USER + 27)
#define WM_CEF_BODY_CLOSED (WM_USER + 28)  // wParam: the closed browser's HWND, lParam: 0
// lParam: new std::function<void()>, run once by RunPostedWork (base/mainwndmsg.h).
#define WM_RUN_POSTED_WORK (WM_USER + 31)

// Messages of the suggestion popup's own window (GetSuggestionPopup), not
// the main window's.
#define WM_TIPBOX_SEARCH_MODE (WM_USER + 15)  // its rows are search texts
#define WM_TIPBOX_URL_MODE (WM_USER + 16)     // its rows are addresses
// wParam: new RECT of the edit box in the main window's client coordinates,
// lParam: new std::vector<std::wstring> of the rows.
#define WM_TIPBOX_SHOW_LIST (WM_USER + 17)
#define WM_TIPBOX_HIDE (WM_USER + 18)

// Commands arrive as WM_COMMAND with this notification code in the high word
// of wParam and the id in the low word; other codes are not commands.
#define COMMAND_NOTIFY_CODE 1

// The accelerator table resource and the command ids.
#define IDR_MAIN_ACCEL 40000
#define ID_CLOSE_TAB 40000
#define ID_SHOW_HISTORY_WND 40001
#define ID_KEY_CTRL_F 40002
#define ID_TOGGLE_FULLSCREEN 40003
#define ID_HIDE_FAVOR_BAR 40004
#define ID_NEW_INCOGNITO_WINDOW 40005
#define ID_NEW_WINDOW 40006
#define ID_KEY_CTRL_SHIFT_DELETE 40007
#define ID_SHOW_FAVOR_BAR 40008
#define ID_ZOOM_IN 40009
#define ID_ZOOM_OUT 40010
#define ID_RELOAD 40011
