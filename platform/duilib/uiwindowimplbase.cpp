/*
 * Implements a layout-driven top-level window that draws its own frame. HandleMessage sends a
 * fixed set of messages to virtual On* handlers. Anything a handler leaves unhandled falls
 * through, in order, to HandleCustomMessage, the paint manager and CWindowWnd's default. OnCreate
 * strips the system caption, binds m_PaintManager to the window, builds the control tree from the
 * skin file, and registers the window as pre-message filter and notifier; OnFinalMessage removes
 * both registrations. The non-client handlers take the place of the system frame, and the
 * max/restore buttons follow the zoomed state after sizing and system commands.
 */
#include "platform/duilib/uiwindowimplbase.h"

#include <windowsx.h>

#include "platform/duilib/uidlgbuilder.h"
#include "platform/duilib/uiutil.h"

UINT WindowImplBase::GetClassStyle() const {
  // CS_DBLCLKS makes the window class receive double-click messages.
  return CS_DBLCLKS;
}

CControlUI* WindowImplBase::CreateControl(LPCTSTR) {
  // Returning null gives the builder no control class of this window's own; subclasses with custom
  // controls override this.
  return nullptr;
}

void WindowImplBase::OnFinalMessage(HWND) {
  // Undoes both registrations made in OnCreate, so the paint manager keeps no pointer to this
  // window after its last message.
  m_PaintManager.RemovePreMessageFilter(this);
  m_PaintManager.RemoveNotifier(this);
}

void WindowImplBase::Notify(TNotifyUI& msg) {
  // Only click notifications with a sender are acted on, and the sender's name picks the action,
  // so a layout gets these frame behaviours just by naming its buttons.
  if (msg.sType != L"click" || !msg.pSender) return;
  CDuiString name = msg.pSender->GetName();
  // Minimise, maximise and restore go through WM_SYSCOMMAND, so OnSysCommand runs the default and
  // then refreshes the max/restore buttons.
  if (name == L"closebtn")
    Close(DUI_NOCHOICE);
  else if (name == L"minbtn")
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == L"maxbtn")
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (name == L"restorebtn")
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  // This pre-message filter offers only Enter and Escape key-downs to ResponseDefaultKeyEvent;
  // bHandled is set only on a non-zero answer, so every other key reaches the controls untouched.
  if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    LRESULT r = ResponseDefaultKeyEvent(wParam);
    if (r) bHandled = true;
    return r;
  }
  return 0;
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Escape closes with DUI_NOCHOICE; Enter gets FALSE and goes on to normal processing.
  if (wParam == VK_ESCAPE) {
    Close(DUI_NOCHOICE);
    return TRUE;
  }
  return FALSE;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // The layout draws the frame: no system caption, and children clipped.
  LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  // Clearing WS_CAPTION removes the system title bar; the caption area of the layout takes its
  // place in OnNcHitTest.
  style &= ~static_cast<LONG_PTR>(WS_CAPTION);
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The paint manager must be bound to the window before the builder creates controls against it.
  m_PaintManager.Init(m_hWnd);
  m_PaintManager.AddPreMessageFilter(this);
  CDialogBuilder builder;
  // Folder and file are joined as they are, so a non-empty GetSkinFolder must end with its own
  // separator.
  CDuiString skin = GetSkinFolder() + GetSkinFile();
  CControlUI* root = builder.Create(skin.c_str(), nullptr, this, &m_PaintManager);
  // Returning -1 from WM_CREATE makes window creation fail, so a window whose layout did not load
  // never appears.
  if (!root) {
    std::wstring msg = L"Failed to load the layout " + skin + L"\n";
    OutputDebugStringW(msg.c_str());
    bHandled = TRUE;
    return -1;
  }
  // The notifier is added only after the root is attached, and InitWindow runs last, so subclasses
  // can find controls by name there.
  m_PaintManager.AttachDialog(root);
  m_PaintManager.AddNotifier(this);
  InitWindow();
  bHandled = TRUE;
  return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // Leaving bHandled FALSE passes the message on to HandleCustomMessage, the paint manager and the
  // default procedure.
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // While the window is minimised, the default handling runs.
  if (::IsIconic(m_hWnd)) {
    bHandled = FALSE;
    return 0;
  }
  // Let the activation change happen without the system frame painting.
  return TRUE;
}

// bHandled keeps the TRUE it was given, so 0 is returned without the default running, and the
// client area covers the whole window rectangle.
LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&) {
  return 0;
}

// bHandled stays TRUE, so the system never paints a non-client frame.
LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&) {
  return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // The point arrives in screen coordinates; GET_X_LPARAM/GET_Y_LPARAM keep the sign that monitors
  // left of or above the primary one produce.
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ScreenToClient(m_hWnd, &pt);
  RECT rcClient = {};
  ::GetClientRect(m_hWnd, &rcClient);
  // Resize borders exist only when the window is not maximised. With a size box of 4 on every side
  // and an 800x600 client, (2,2) gives HTTOPLEFT and (400,599) gives HTBOTTOM, since 599 >= 600-4.
  if (!::IsZoomed(m_hWnd)) {
    const RECT& box = m_PaintManager.GetSizeBox();
    bool top = pt.y < rcClient.top + box.top, bottom = pt.y >= rcClient.bottom - box.bottom;
    bool left = pt.x < rcClient.left + box.left, right = pt.x >= rcClient.right - box.right;
    // Top and bottom are tested first, so corners win over plain edges.
    if (top) return left ? HTTOPLEFT : (right ? HTTOPRIGHT : HTTOP);
    if (bottom) return left ? HTBOTTOMLEFT : (right ? HTBOTTOMRIGHT : HTBOTTOM);
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }
  // Left and right of the caption rect are insets from the client edges, but bottom is a distance
  // from the top. For example, {0,0,0,30} makes the top 30 rows of the full width draggable.
  const RECT& cap = m_PaintManager.GetCaptionRect();
  if (pt.x >= rcClient.left + cap.left && pt.x < rcClient.right - cap.right &&
      pt.y >= rcClient.top + cap.top && pt.y < rcClient.top + cap.bottom) {
    // An empty spot or a control that is neither button nor edit drags the window; anything else
    // in the caption gets normal client input.
    CControlUI* c = m_PaintManager.FindControl(pt);
    // Buttons and text boxes in the caption stay clickable.
    if (!c || (!c->GetInterface(L"Button") && !c->GetInterface(L"Edit"))) return HTCAPTION;
  }
  return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
  auto* info = reinterpret_cast<LPMINMAXINFO>(lParam);
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi)) {
    // Maximised, the window covers the work area, not the taskbar.
    info->ptMaxPosition.x = mi.rcWork.left - mi.rcMonitor.left;
    info->ptMaxPosition.y = mi.rcWork.top - mi.rcMonitor.top;
    info->ptMaxSize.x = mi.rcWork.right - mi.rcWork.left;
    info->ptMaxSize.y = mi.rcWork.bottom - mi.rcWork.top;
  }
  SIZE minInfo = m_PaintManager.GetMinInfo();
  // A zero or negative size from the layout leaves the system's track size in place.
  if (minInfo.cx > 0) info->ptMinTrackSize.x = minInfo.cx;
  if (minInfo.cy > 0) info->ptMinTrackSize.y = minInfo.cy;
  SIZE maxInfo = m_PaintManager.GetMaxInfo();
  if (maxInfo.cx > 0) info->ptMaxTrackSize.x = maxInfo.cx;
  if (maxInfo.cy > 0) info->ptMaxTrackSize.y = maxInfo.cy;
  // The filled structure still passes on down the chain.
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // Runs for every size change, including ones made without the buttons, such as keyboard or
  // drag-to-edge.
  UpdateFrameButtons();
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // The low four bits of wParam are used by the system, so they are masked off. A system close
  // (menu or Alt+F4) takes the same Close(DUI_NOCHOICE) path as Escape and closebtn.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    Close(DUI_NOCHOICE);
    return 0;
  }
  // The default runs first so the zoomed state has changed before UpdateFrameButtons reads it.
  LRESULT lRes = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  UpdateFrameButtons();
  bHandled = TRUE;
  return lRes;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

void WindowImplBase::UpdateFrameButtons() {
  // Either button may be absent from the layout; a missing one is skipped.
  CControlUI* maxBtn = m_PaintManager.FindControl(L"maxbtn");
  CControlUI* restoreBtn = m_PaintManager.FindControl(L"restorebtn");
  bool zoomed = ::IsZoomed(m_hWnd) != FALSE;
  if (maxBtn) maxBtn->SetVisible(!zoomed);
  if (restoreBtn) restoreBtn->SetVisible(zoomed);
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // bHandled starts TRUE, so handlers that never touch it end the chain with their own result.
  BOOL bHandled = TRUE;
  switch (uMsg) {
    case WM_CREATE:
      lRes = OnCreate(uMsg, wParam, lParam, bHandled);
      break;
    case WM_CLOSE:
      lRes = OnClose(uMsg, wParam, lParam, bHandled);
      break;
    case WM_DESTROY:
      lRes = OnDestroy(uMsg, wParam, lParam, bHandled);
      break;
    case WM_NCACTIVATE:
      lRes = OnNcActivate(uMsg, wParam, lParam, bHandled);
      break;
    case WM_NCCALCSIZE:
      lRes = OnNcCalcSize(uMsg, wParam, lParam, bHandled);
      break;
    case WM_NCPAINT:
      lRes = OnNcPaint(uMsg, wParam, lParam, bHandled);
      break;
    case WM_NCHITTEST:
      lRes = OnNcHitTest(uMsg, wParam, lParam, bHandled);
      break;
    case WM_GETMINMAXINFO:
      lRes = OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled);
      break;
    case WM_MOUSEWHEEL:
      lRes = OnMouseWheel(uMsg, wParam, lParam, bHandled);
      break;
    case WM_SIZE:
      lRes = OnSize(uMsg, wParam, lParam, bHandled);
      break;
    case WM_CHAR:
      lRes = OnChar(uMsg, wParam, lParam, bHandled);
      break;
    case WM_SYSCOMMAND:
      lRes = OnSysCommand(uMsg, wParam, lParam, bHandled);
      break;
    case WM_KEYDOWN:
      lRes = OnKeyDown(uMsg, wParam, lParam, bHandled);
      break;
    case WM_KILLFOCUS:
      lRes = OnKillFocus(uMsg, wParam, lParam, bHandled);
      break;
    case WM_SETFOCUS:
      lRes = OnSetFocus(uMsg, wParam, lParam, bHandled);
      break;
    default:
      bHandled = FALSE;
      break;
  }
  if (bHandled) return lRes;
  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  // The paint manager returns true when it consumed the message, with its result already in lRes.
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}
