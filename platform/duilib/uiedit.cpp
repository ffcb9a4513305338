/*
 * Implements a single-line text box that paints its text like a label and, while it has the focus,
 * covers that text with a native edit window from CEditWnd. Gaining focus or a click opens the
 * window through OpenNativeWindow. Losing focus, being disabled or hidden, or being destroyed
 * closes it through CloseNativeWindow. Typed text flows back into m_sText through
 * OnNativeTextChanged. m_pWindow is shared with CEditWnd, which clears it itself when its window
 * is destroyed from outside.
 */
#include "platform/duilib/uiedit.h"

#include "platform/duilib/uieditwnd.h"
#include "platform/duilib/uimanager.h"
#include "platform/duilib/uirender.h"
#include "platform/duilib/uiutil.h"

// The 4 px horizontal and 3 px vertical padding is also the inset the native window gets through
// NativeRect.
CEditUI::CEditUI() {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  m_rcTextPadding = RECT{4, 3, 4, 3};
  SetBkColor(0xFFFFFFFF);
}

CEditUI::~CEditUI() {
  CloseNativeWindow();
}

LPCTSTR CEditUI::GetClass() const {
  return L"EditUI";
}

LPVOID CEditUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"Edit") == 0) return this;
  return CLabelUI::GetInterface(pstrName);
}

// Reports no flags while disabled, dropping both the tab stop and the cursor request.
UINT CEditUI::GetControlFlags() const {
  return IsEnabled() ? UIFLAG_SETCURSOR | UIFLAG_TABSTOP : 0;
}

HWND CEditUI::GetNativeWindow() const {
  return m_pWindow ? m_pWindow->GetHWND() : nullptr;
}

// The native rect is the control minus its text padding. For example, m_rcItem {0,0,100,24} with
// padding {4,3,4,3} gives {4,3,96,21}, so typed text lines up with painted text.
RECT CEditUI::NativeRect() const {
  RECT rc = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
             m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
  return NormalizeRect(rc);
}

void CEditUI::SetText(LPCTSTR pstrText) {
  m_sText = pstrText ? pstrText : L"";
  HWND hwnd = GetNativeWindow();
  if (hwnd) {
    // A text set by the program is not a change made by the user.
    m_bSettingText = true;
    ::SetWindowTextW(hwnd, m_sText.c_str());
    m_bSettingText = false;
  }
  Invalidate();
}

void CEditUI::SetEnabled(bool bEnable) {
  CLabelUI::SetEnabled(bEnable);
  if (!bEnable) CloseNativeWindow();
}

void CEditUI::SetVisible(bool bVisible) {
  CLabelUI::SetVisible(bVisible);
  if (!IsVisible()) CloseNativeWindow();
}

void CEditUI::SetInternVisible(bool bVisible) {
  CLabelUI::SetInternVisible(bVisible);
  if (!IsVisible()) CloseNativeWindow();
}

void CEditUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CLabelUI::SetPos(rc, bNeedInvalidate);
  HWND hwnd = GetNativeWindow();
  if (hwnd) {
    RECT r = NativeRect();
    ::MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

void CEditUI::SetMaxChar(UINT uMax) {
  m_uMaxChar = uMax;
  if (GetNativeWindow()) ::SendMessageW(GetNativeWindow(), EM_LIMITTEXT, m_uMaxChar, 0);
}

void CEditUI::SetReadOnly(bool bReadOnly) {
  m_bReadOnly = bReadOnly;
  if (GetNativeWindow()) ::SendMessageW(GetNativeWindow(), EM_SETREADONLY, bReadOnly, 0);
  Invalidate();
}

void CEditUI::SetPasswordMode(bool bPasswordMode) {
  m_bPasswordMode = bPasswordMode;
  Invalidate();
}

void CEditUI::SetSel(long nStartChar, long nEndChar) {
  if (GetNativeWindow()) ::SendMessageW(GetNativeWindow(), EM_SETSEL, nStartChar, nEndChar);
}

// Does nothing if a window is already open, there is no manager, or the box is disabled or hidden.
// The caret goes to the end of the text unless caretAt is given. In that case EM_CHARFROMPOS maps
// the point, made relative to the native rect, to a character index in its low word.
void CEditUI::OpenNativeWindow(POINT* caretAt) {
  if (m_pWindow || !m_pManager || !IsEnabled() || !IsVisible()) return;
  m_pWindow = new CEditWnd(this);
  m_pWindow->Init();
  HWND hwnd = GetNativeWindow();
  if (!hwnd) return;
  int len = ::GetWindowTextLengthW(hwnd);
  long caret = len;
  if (caretAt) {
    RECT r = NativeRect();
    LRESULT pos =
        ::SendMessageW(hwnd, EM_CHARFROMPOS, 0, MAKELPARAM(caretAt->x - r.left, caretAt->y - r.top));
    caret = LOWORD(pos);
  }
  ::SendMessageW(hwnd, EM_SETSEL, caret, caret);
}

// m_pWindow is cleared and the window detached before it is destroyed. The OnFinalMessage that
// follows then neither touches this control nor clears the field again.
void CEditUI::CloseNativeWindow() {
  CEditWnd* wnd = m_pWindow;
  if (!wnd) return;
  m_pWindow = nullptr;
  wnd->Detach();
  HWND hwnd = wnd->GetHWND();
  // The window deletes its object when it goes away.
  if (::IsWindow(hwnd))
    ::DestroyWindow(hwnd);
  else
    delete wnd;
  Invalidate();
}

// m_sText always follows the native window. The notify is skipped while m_bSettingText is set,
// which is during the window-text writes in SetText and CEditWnd::Init.
void CEditUI::OnNativeTextChanged(const CDuiString& text) {
  m_sText = text;
  if (!m_bSettingText && m_pManager) m_pManager->SendNotify(this, L"textchanged");
}

void CEditUI::OnNativeKillFocus(HWND hwndNewFocus) {
  // Focus moving inside our window is handled by the manager; focus leaving
  // the window ends the editing here.
  if (m_pManager && hwndNewFocus != m_pManager->GetPaintWindow() && m_pManager->GetFocus() == this) {
    m_pManager->SetFocus(nullptr);
  }
}

void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (IsEnabled()) {
        ::SetCursor(::LoadCursor(nullptr, IDC_IBEAM));
        return;
      }
      break;
    case UIEVENT_SETFOCUS:
      CLabelUI::DoEvent(event);
      OpenNativeWindow(nullptr);
      return;
    case UIEVENT_KILLFOCUS:
      CloseNativeWindow();
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // A press inside the control first releases any mouse capture held by the manager.
      if (IsEnabled() && PointInRect(m_rcItem, event.ptMouse)) {
        if (m_pManager) m_pManager->ReleaseCapture();
        if (!m_pWindow) {
          OpenNativeWindow(&event.ptMouse);
        } else {
          // Opened by the focus change of this same press: put the caret
          // where the user clicked.
          HWND hwnd = GetNativeWindow();
          ::SetFocus(hwnd);
          RECT r = NativeRect();
          LRESULT pos = ::SendMessageW(hwnd, EM_CHARFROMPOS, 0,
                                       MAKELPARAM(event.ptMouse.x - r.left, event.ptMouse.y - r.top));
          ::SendMessageW(hwnd, EM_SETSEL, LOWORD(pos), LOWORD(pos));
        }
      }
      return;
    // These pointer events are swallowed here and never reach the label's handler.
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

// Names are matched exactly, case included. nativebkcolor only sets the field; the brush
// CEditWnd::Init builds from it is made when the window is next opened.
void CEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  if (name == L"readonly")
    SetReadOnly(ParseBool(pstrValue ? pstrValue : L""));
  else if (name == L"password")
    SetPasswordMode(ParseBool(pstrValue ? pstrValue : L""));
  else if (name == L"maxchar")
    SetMaxChar(static_cast<UINT>(_wtoi(pstrValue)));
  else if (name == L"nativebkcolor")
    m_dwEditBkColor = ParseColor(pstrValue ? pstrValue : L"");
  else
    CLabelUI::SetAttribute(pstrName, pstrValue);
}

// While editing nothing is drawn, leaving the text to the native window. In password mode the text
// is swapped for as many '*' as it has characters, painted, then restored: "abc" is drawn as
// "***".
void CEditUI::PaintText(HDC hDC) {
  if (m_pWindow) return;  // the native window shows the text
  if (!m_bPasswordMode) {
    CLabelUI::PaintText(hDC);
    return;
  }
  CDuiString real = m_sText;
  m_sText.assign(real.size(), L'*');
  CLabelUI::PaintText(hDC);
  m_sText = real;
}
