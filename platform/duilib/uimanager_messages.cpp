// The paint manager's side of the window's messages: the filters, the
// translation of mouse, keyboard, focus, timer and paint messages into the
// controls' events and notifications, and the tooltips that follow the
// mouse.

#include "platform/duilib/uimanager.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/duilib/uicontainer.h"
#include "platform/duilib/uidispatch.h"
#include "platform/duilib/uirender.h"
#include "platform/duilib/uiutil.h"

namespace {

// Offers the message to each filter of |filters| in order, until one handles
// it (its answer goes to |lRes|). A filter may add or remove filters while it
// runs: the walk goes over a copy, and skips those removed meanwhile.
bool OfferToFilters(const std::vector<IMessageFilterUI*>& filters, UINT uMsg, WPARAM wParam, LPARAM lParam,
                    LRESULT& lRes) {
  // The snapshot lets a filter add or remove filters during its own call without disturbing this
  // loop. Filters added meanwhile wait for the next message. Filters removed meanwhile are
  // skipped, because each one is looked up again in the live list before it is called.
  const std::vector<IMessageFilterUI*> snapshot = filters;
  for (IMessageFilterUI* f : snapshot) {
    if (std::find(filters.begin(), filters.end(), f) == filters.end()) continue;
    bool handled = false;
    LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = r;
      return true;
    }
  }
  return false;
}

}  // namespace

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  return OfferToFilters(m_aPreMessageFilters, uMsg, wParam, lParam, lRes);
}

// Builds one control event and delivers it directly to pControl->Event, so it skips filters and
// notifiers. A null control is ignored, which lets callers pass a hover or press that may have
// been cleared.
void CPaintManagerUI::SendEvent(CControlUI* pControl, int type, POINT pt, WPARAM wParam, LPARAM lParam) {
  if (!pControl) return;
  TEventUI event;
  event.Type = type;
  event.pSender = pControl;
  event.ptMouse = pt;
  event.wParam = wParam;
  event.lParam = lParam;
  event.dwTimestamp = ::GetTickCount();
  // For mouse messages wParam holds the MK_* button and modifier flags. For a timer event it holds
  // the control's local timer id.
  event.wKeyState = static_cast<WORD>(wParam);
  pControl->Event(event);
}

// Shows pControl's tip beside the pointer. Controls with no tip text show nothing. The tooltip
// window is created on first use and kept for the manager's lifetime; if creating it fails, this
// call shows nothing.
void CPaintManagerUI::ShowToolTip(CControlUI* pControl, POINT pt) {
  if (!pControl || pControl->GetToolTip().empty()) return;
  if (!m_hwndTooltip) {
    m_hwndTooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWndPaint,
                                      nullptr, GetInstance(), nullptr);
    if (!m_hwndTooltip) return;
    ::SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, 400);
    // Tips speak in the window's own font, as its controls do.
    TFontInfo* font = GetDefaultFontInfo();
    if (font && font->hFont)
      ::SendMessageW(m_hwndTooltip, WM_SETFONT, reinterpret_cast<WPARAM>(font->hFont), FALSE);
  }
  // Static, so the text that ti.lpszText points to outlives this call. Each call overwrites it,
  // and every manager in the process shares it.
  static std::wstring text;
  text = pControl->GetToolTip();
  TOOLINFOW ti = {};
  ti.cbSize = sizeof(ti);
  // Tracked: the tip shows where it is placed, beside the pointer.
  ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = m_hWndPaint;
  ti.uId = reinterpret_cast<UINT_PTR>(m_hWndPaint);
  ti.lpszText = &text[0];
  ti.rect = pControl->GetPos();
  // The window's one tool is made again with this control's text; a hidden
  // tip's tool is still there.
  ::SendMessageW(m_hwndTooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  ::SendMessageW(m_hwndTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  // The tip is placed 12 px right of and 18 px below the pointer's screen position. For example, a
  // pointer at screen (300, 200) puts the tip at (312, 218).
  POINT screen = pt;
  ::ClientToScreen(m_hWndPaint, &screen);
  ::SendMessageW(m_hwndTooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x + 12, screen.y + 18));
  ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  m_pTooltipControl = pControl;
}

// Only deactivates the tracked tip when a control's tip is showing; the tool stays registered for
// the next ShowToolTip. m_pTooltipControl is cleared in every case.
void CPaintManagerUI::HideToolTip() {
  if (m_hwndTooltip && m_pTooltipControl) {
    TOOLINFOW ti = {};
    ti.cbSize = sizeof(ti);
    ti.hwnd = m_hWndPaint;
    ti.uId = reinterpret_cast<UINT_PTR>(m_hWndPaint);
    ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  }
  m_pTooltipControl = nullptr;
}

// Message filters see each message first, and one that handles it stops all built-in handling. A
// false return means the window's default processing still runs, even for messages handled below,
// such as mouse input.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (!m_hWndPaint) return false;
  duidispatch::Scope scope;
  if (OfferToFilters(m_aMessageFilters, uMsg, wParam, lParam, lRes)) return true;
  switch (uMsg) {
    // Delivers the notifications that SendNotify queued with bAsync.
    case WM_DUI_ASYNCNOTIFY:
      ProcessAsyncNotify();
      lRes = 0;
      return true;
    // Claims the background as erased, so the system paints nothing under what PaintTo draws in
    // WM_PAINT.
    case WM_ERASEBKGND:
      lRes = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWndPaint, &ps);
      PaintTo(dc, ps.rcPaint);
      ::EndPaint(m_hWndPaint, &ps);
      lRes = 0;
      return true;
    }
    // wParam is the DC to draw into. The whole client rectangle is painted, whatever is visible.
    case WM_PRINTCLIENT: {
      RECT rc = {};
      ::GetClientRect(m_hWndPaint, &rc);
      PaintTo(reinterpret_cast<HDC>(wParam), rc);
      lRes = 0;
      return true;
    }
    // Marks the root and the manager for layout; the actual layout happens on the next paint.
    // Returns false so the default size handling still runs.
    case WM_SIZE:
      if (m_pRoot) {
        m_pRoot->NeedUpdate();
        NeedUpdate();
      }
      return false;
    // Maps the window timer id back to the control and local id that SetTimer recorded. An id not
    // in m_aTimers is left to default processing.
    case WM_TIMER:
      for (const TimerInfo& t : m_aTimers) {
        if (t.uWinTimer == wParam) {
          SendEvent(t.pSender, UIEVENT_TIMER, m_ptLastMousePos, t.nLocalID, lParam);
          lRes = 0;
          return true;
        }
      }
      return false;
    // A hover report ends TrackMouseEvent's tracking, so the flag is cleared and the next
    // WM_MOUSEMOVE arms it again. The event goes only to the control still hovered at the point.
    // The tip shows only if the hover handler did not move the hover elsewhere.
    case WM_MOUSEHOVER: {
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_bMouseTracking = false;
      CControlUI* c = FindControl(pt);
      if (c && c == m_pEventHover) {
        SendEvent(c, UIEVENT_MOUSEHOVER, pt);
        if (c == m_pEventHover) ShowToolTip(c, pt);
      }
      return true;
    }
    // The hover is cleared before the leave event, so a handler that asks GetHover already sees
    // none.
    case WM_MOUSELEAVE:
      m_bMouseTracking = false;
      HideToolTip();
      if (m_pEventHover) {
        CControlUI* c = m_pEventHover;
        m_pEventHover = nullptr;
        SendEvent(c, UIEVENT_MOUSELEAVE, m_ptLastMousePos);
      }
      return false;
    case WM_MOUSEMOVE: {
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Arms leave and hover reports once per tracking period, with a hover delay of 400 ms.
      if (!m_bMouseTracking) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE | TME_HOVER, m_hWndPaint, 400};
        ::TrackMouseEvent(&tme);
        m_bMouseTracking = true;
      }
      m_ptLastMousePos = pt;
      CControlUI* c = FindControl(pt);
      // A hit on a control of another manager counts as no control here.
      if (c && c->GetManager() != this) c = nullptr;
      // On a hover change, the new hover is recorded first and the old control gets its leave
      // event. The new one gets its enter event only if no handler has moved the hover again in
      // the meantime.
      if (c != m_pEventHover) {
        HideToolTip();
        CControlUI* old = m_pEventHover;
        m_pEventHover = c;
        if (old) SendEvent(old, UIEVENT_MOUSELEAVE, pt);
        if (c && m_pEventHover == c) SendEvent(c, UIEVENT_MOUSEENTER, pt);
        // If a handler ended tracking meanwhile, the message stops here without a move event.
        // Otherwise tracking is armed again, which restarts the 400 ms hover count for the new
        // control.
        if (!m_bMouseTracking) break;
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE | TME_HOVER, m_hWndPaint, 400};
        ::TrackMouseEvent(&tme);
      }
      // While a press is held, moves go to the pressed control even outside its rectangle, so a
      // drag keeps following the pointer.
      if (m_pEventClick)
        SendEvent(m_pEventClick, UIEVENT_MOUSEMOVE, pt, wParam);
      else if (m_pEventHover)
        SendEvent(m_pEventHover, UIEVENT_MOUSEMOVE, pt, wParam);
      return false;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The window takes keyboard focus before the control does, except for windows that must not
      // be activated.
      if (TakesFocus()) ::SetFocus(m_hWndPaint);
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      HideToolTip();
      CControlUI* c = FindControl(pt);
      // Presses on empty space or on another manager's control go to default processing only.
      if (!c || c->GetManager() != this) return false;
      m_pEventClick = c;
      c->SetFocus();
      // c->SetFocus may run handlers that replace or clear m_pEventClick, for example through
      // WM_KILLFOCUS. In that case this press is dropped with no capture and no event.
      if (m_pEventClick != c) return false;
      SetCapture();
      SendEvent(c, uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, pt, wParam);
      return false;
    }
    // The release goes to the control that got the press, wherever the pointer now is.
    // m_pEventClick is cleared before ReleaseCapture, so a WM_CAPTURECHANGED handled meanwhile
    // finds no press and sends no second BUTTONUP.
    case WM_LBUTTONUP: {
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      CControlUI* c = m_pEventClick;
      m_pEventClick = nullptr;
      ReleaseCapture();
      if (c) SendEvent(c, UIEVENT_BUTTONUP, pt, wParam);
      return false;
    }
    // Right presses take no capture and no focus. The matching release goes only to the control
    // that got the press, and only once.
    case WM_RBUTTONDOWN: {
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      CControlUI* c = FindControl(pt);
      if (!c || c->GetManager() != this) return false;
      m_pEventRClick = c;
      SendEvent(c, UIEVENT_RBUTTONDOWN, pt, wParam);
      return false;
    }
    case WM_RBUTTONUP: {
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      CControlUI* c = m_pEventRClick;
      m_pEventRClick = nullptr;
      if (c) SendEvent(c, UIEVENT_RBUTTONUP, pt, wParam);
      return false;
    }
    // The context-menu position arrives in screen coordinates and is converted to client
    // coordinates before hit-testing.
    case WM_CONTEXTMENU: {
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ScreenToClient(m_hWndPaint, &pt);
      CControlUI* c = FindControl(pt);
      if (c && c->GetManager() == this) SendEvent(c, UIEVENT_CONTEXTMENU, pt, wParam, lParam);
      return false;
    }
    // Wheel positions are in screen coordinates. Each message becomes one line step whatever its
    // size: a delta of -240 gives a single SB_LINEDOWN, and any positive delta gives SB_LINEUP.
    // Returning true keeps the wheel from going on to default processing.
    case WM_MOUSEWHEEL: {
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ScreenToClient(m_hWndPaint, &pt);
      m_ptLastMousePos = pt;
      CControlUI* c = FindControl(pt);
      if (!c || c->GetManager() != this) return false;
      int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      SendEvent(c, UIEVENT_SCROLLWHEEL, pt, MAKELPARAM(delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0), lParam);
      lRes = 0;
      return true;
    }
    // Only the client area is handled. A control flagged UIFLAG_SETCURSOR sets its own cursor
    // through the event; anything else gets the arrow. lRes TRUE ends further cursor selection.
    case WM_SETCURSOR: {
      if (LOWORD(lParam) != HTCLIENT) return false;
      POINT pt = {};
      ::GetCursorPos(&pt);
      ::ScreenToClient(m_hWndPaint, &pt);
      CControlUI* c = FindControl(pt);
      if (c && (c->GetControlFlags() & UIFLAG_SETCURSOR))
        SendEvent(c, UIEVENT_SETCURSOR, pt, wParam, lParam);
      else
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
      lRes = TRUE;
      return true;
    }
    // Keys go only to the focused control, and with no focus the message passes through. chKey is
    // wParam cut to a character: the typed character for WM_CHAR, and the virtual-key code for the
    // others.
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN: {
      if (!m_pFocus) return false;
      int type = uMsg == WM_KEYDOWN
                     ? UIEVENT_KEYDOWN
                     : (uMsg == WM_KEYUP ? UIEVENT_KEYUP : (uMsg == WM_CHAR ? UIEVENT_CHAR : UIEVENT_SYSKEY));
      TEventUI event;
      event.Type = type;
      event.pSender = m_pFocus;
      event.chKey = static_cast<TCHAR>(wParam);
      event.ptMouse = m_ptLastMousePos;
      event.wParam = wParam;
      event.lParam = lParam;
      event.dwTimestamp = ::GetTickCount();
      m_pFocus->Event(event);
      return false;
    }
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
      // WM_KILLFOCUS always ends a held press. WM_CAPTURECHANGED ends it only when lParam, the
      // window gaining capture, is some other window. Capture is released only on focus loss,
      // since in the other case it has already moved.
      if (uMsg == WM_KILLFOCUS || reinterpret_cast<HWND>(lParam) != m_hWndPaint) {
        if (m_pEventClick) {
          CControlUI* c = m_pEventClick;
          m_pEventClick = nullptr;
          if (uMsg == WM_KILLFOCUS) ReleaseCapture();
          // A press that lost its capture ends without a click.
          SendEvent(c, UIEVENT_BUTTONUP, POINT{-1, -1}, 0);
        }
      }
      return false;
    // A WM_COMMAND from a native child window of this window is sent back to that child as
    // WM_DUI_REFLECTCOMMAND. A nonzero answer means the child handled it. A zero lParam (menus,
    // accelerators) is not reflected.
    case WM_COMMAND:
      if (lParam && ::GetParent(reinterpret_cast<HWND>(lParam)) == m_hWndPaint) {
        LRESULT r = ::SendMessageW(reinterpret_cast<HWND>(lParam), WM_DUI_REFLECTCOMMAND, wParam, lParam);
        if (r) {
          lRes = 0;
          return true;
        }
      }
      return false;
    // Colour requests from native child edits and statics are reflected the same way. A nonzero
    // answer is returned as lRes, which the system takes as the brush to paint with.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (lParam && ::GetParent(reinterpret_cast<HWND>(lParam)) == m_hWndPaint) {
        LRESULT r = ::SendMessageW(reinterpret_cast<HWND>(lParam), WM_DUI_REFLECTCTLCOLOR, wParam, lParam);
        if (r) {
          lRes = r;
          return true;
        }
      }
      return false;
    default:
      break;
  }
  return false;
}
