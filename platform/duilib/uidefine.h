#pragma once

// Shared definitions of the UI kit: events, notifications and the small
// interfaces that windows, controls and the dialog builder talk through.

#include <windows.h>

#include <string>

// Texts of the kit are plain wide strings.
typedef std::wstring CDuiString;

// Debug assertion of the kit: reports the failed expression to the debugger
// output and lets the caller go on (callers return early where needed).
void DuiAssertFailed(const char* expr, const char* file, int line);
#define DUI_ASSERT(expr) ((expr) ? (void)0 : DuiAssertFailed(#expr, __FILE__, __LINE__))

// A window result that no caller reads as a choice: Escape and the system
// close command end a dialog with it.
#define DUI_NOCHOICE ((UINT)-1)

// Kit-internal window messages.
#define WM_DUI_ASYNCNOTIFY (WM_APP + 0x3A1)
// WM_COMMAND and WM_CTLCOLOREDIT of a native child, handed back to it.
#define WM_DUI_REFLECTCOMMAND (WM_APP + 0x3A2)
#define WM_DUI_REFLECTCTLCOLOR (WM_APP + 0x3A3)

// Event types delivered to controls (CControlUI::DoEvent).
enum {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN,
  UIEVENT_KEYDOWN,
  UIEVENT_KEYUP,
  UIEVENT_CHAR,
  UIEVENT_SYSKEY,
  UIEVENT__KEYEND,
  UIEVENT__MOUSEBEGIN,
  UIEVENT_MOUSEMOVE,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_MOUSEHOVER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_RBUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_CONTEXTMENU,
  UIEVENT_SCROLLWHEEL,
  UIEVENT__MOUSEEND,
  UIEVENT_KILLFOCUS,
  UIEVENT_SETFOCUS,
  UIEVENT_WINDOWSIZE,
  UIEVENT_SETCURSOR,
  UIEVENT_TIMER,
  UIEVENT__LAST,
};

// Control state bits (CButtonUI and its family).
#define UISTATE_FOCUSED 0x00000001
#define UISTATE_SELECTED 0x00000002
#define UISTATE_DISABLED 0x00000004
#define UISTATE_HOT 0x00000008
#define UISTATE_PUSHED 0x00000010
#define UISTATE_READONLY 0x00000020
#define UISTATE_CAPTURED 0x00000040

// Flags of CControlUI::FindControl.
#define UIFIND_ALL 0x00000000
#define UIFIND_VISIBLE 0x00000001
#define UIFIND_ENABLED 0x00000002
#define UIFIND_HITTEST 0x00000004
#define UIFIND_TOP_FIRST 0x00000008
#define UIFIND_ME_FIRST 0x80000000

// Control flags (CControlUI::GetControlFlags).
#define UIFLAG_TABSTOP 0x00000001
#define UIFLAG_SETCURSOR 0x00000002
#define UIFLAG_WANTRETURN 0x00000004

class CControlUI;
class CPaintManagerUI;

// One input event handed to a control.
struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse = {0, 0};
  TCHAR chKey = 0;
  WORD wKeyState = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// One notification sent by a control to the window's notifiers.
struct TNotifyUI {
  CDuiString sType;
  CDuiString sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse = {0, 0};
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Receives the notifications of a paint manager (AddNotifier).
class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees window messages before the controls do (AddPreMessageFilter,
// AddMessageFilter).
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Gets the keyboard messages of a window before they are dispatched
// (AddTranslateAccelerator); S_OK means the key was used.
class ITranslateAccelerator {
 public:
  virtual ~ITranslateAccelerator() = default;
  virtual LRESULT TranslateAccelerator(MSG* pMsg) = 0;
};

// Creates the controls of custom XML tags; null lets the kit use its own.
class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;
};
