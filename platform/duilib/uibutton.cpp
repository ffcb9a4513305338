/*
 * Turns a label into a clickable button: DoEvent drives a small state machine in m_uButtonState
 * (hot, pushed, captured) from mouse and key events, and the paint overrides choose images and
 * colours from that state. A left press captures the button, moving off and back on toggles the
 * pushed look, and a release inside sends "click" through Activate. A right press and a right
 * release that both land inside send "rightclick". Space and Enter reach Activate from the
 * keyboard.
 */
#include "platform/duilib/uibutton.h"

#include "platform/duilib/uimanager.h"
#include "platform/duilib/uirender.h"
#include "platform/duilib/uiutil.h"

CButtonUI::CButtonUI() {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

LPCTSTR CButtonUI::GetClass() const {
  return L"ButtonUI";
}

LPVOID CButtonUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"Button") == 0) return this;
  return CLabelUI::GetInterface(pstrName);
}

UINT CButtonUI::GetControlFlags() const {
  // A tab stop needs both keyboard input and m_bTabStop; the cursor flag is given only while the
  // button is enabled.
  return (IsKeyboardEnabled() && m_bTabStop ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate() {
  // Nothing is sent when the label refuses activation.
  if (!CLabelUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, L"click");
  return true;
}

void CButtonUI::SetEnabled(bool bEnable) {
  CLabelUI::SetEnabled(bEnable);
  // Clears hot, pushed and captured, so a button disabled mid-press or under the mouse keeps no
  // such look and fires on no later release.
  if (!bEnable) m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_KEYDOWN:
      if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // Returns whether or not the press hit, so the label never sees a button-down or
      // double-click; a double click presses like a single one.
      if (PointInRect(m_rcItem, event.ptMouse) && IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      // Only a captured button follows the mouse: dragging off shows it unpushed, coming back
      // shows it pushed again.
      if (m_uButtonState & UISTATE_CAPTURED) {
        if (PointInRect(m_rcItem, event.ptMouse))
          m_uButtonState |= UISTATE_PUSHED;
        else
          m_uButtonState &= ~UISTATE_PUSHED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        bool inside = PointInRect(m_rcItem, event.ptMouse) && IsEnabled();
        // The state is cleared and the repaint queued before Activate, because once the
        // notification is sent the button may be gone.
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (inside) Activate();
      }
      return;
    case UIEVENT_RBUTTONDOWN:
      // Recorded on press, so a right release counts only when the press also began inside an
      // enabled button.
      m_bRightPressed = IsEnabled() && PointInRect(m_rcItem, event.ptMouse);
      return;
    case UIEVENT_RBUTTONUP:
      if (m_bRightPressed) {
        m_bRightPressed = false;
        if (IsEnabled() && PointInRect(m_rcItem, event.ptMouse) && m_pManager) {
          m_pManager->SendNotify(this, L"rightclick");
        }
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if (m_uButtonState & UISTATE_HOT) {
        m_uButtonState &= ~UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_SETCURSOR:
      ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
      return;
    default:
      break;
  }
  // Events not handled above, including key presses other than Space and Enter, fall through to
  // the label.
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(LPCTSTR pStrImage) {
  // A null value clears the image, so painting falls through to the next state's image.
  m_sNormalImage = pStrImage ? pStrImage : L"";
  Invalidate();
}

void CButtonUI::SetHotImage(LPCTSTR pStrImage) {
  m_sHotImage = pStrImage ? pStrImage : L"";
  Invalidate();
}

void CButtonUI::SetPushedImage(LPCTSTR pStrImage) {
  m_sPushedImage = pStrImage ? pStrImage : L"";
  Invalidate();
}

void CButtonUI::SetFocusedImage(LPCTSTR pStrImage) {
  m_sFocusedImage = pStrImage ? pStrImage : L"";
  Invalidate();
}

void CButtonUI::SetDisabledImage(LPCTSTR pStrImage) {
  m_sDisabledImage = pStrImage ? pStrImage : L"";
  Invalidate();
}

void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  // Colour values go through ParseColor; a result of 0 leaves the label's own colour in use when
  // painting.
  if (name == L"normalimage")
    SetNormalImage(pstrValue);
  else if (name == L"hotimage")
    SetHotImage(pstrValue);
  else if (name == L"pushedimage")
    SetPushedImage(pstrValue);
  else if (name == L"focusedimage")
    SetFocusedImage(pstrValue);
  else if (name == L"disabledimage")
    SetDisabledImage(pstrValue);
  else if (name == L"hottextcolor")
    SetHotTextColor(ParseColor(pstrValue));
  else if (name == L"pushedtextcolor")
    SetPushedTextColor(ParseColor(pstrValue));
  else if (name == L"hotbkcolor")
    SetHotBkColor(ParseColor(pstrValue));
  else if (name == L"tabstop")
    SetTabStop(ParseBool(pstrValue));
  else
    CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CButtonUI::PaintBkColor(HDC hDC) {
  // A hot background colour of 0 counts as unset and falls back to the label's background.
  if ((m_uButtonState & UISTATE_HOT) && m_dwHotBkColor)
    DuiFillColor(hDC, m_rcItem, m_dwHotBkColor);
  else
    CLabelUI::PaintBkColor(hDC);
}

void CButtonUI::PaintStatusImage(HDC hDC) {
  // Priority is disabled, pushed, hot, focused, normal; a state whose image is empty or fails to
  // draw falls through, so a hot, pushed button with no pushed image shows its hot image.
  if (!IsEnabled() && !m_sDisabledImage.empty() && DrawImage(hDC, m_sDisabledImage)) return;
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.empty() && DrawImage(hDC, m_sPushedImage)) return;
  if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.empty() && DrawImage(hDC, m_sHotImage)) return;
  if (IsFocused() && !m_sFocusedImage.empty() && DrawImage(hDC, m_sFocusedImage)) return;
  if (!m_sNormalImage.empty()) DrawImage(hDC, m_sNormalImage);
}

void CButtonUI::PaintText(HDC hDC) {
  // Pushed wins over hot, and a colour of 0 counts as unset, leaving the label's text colours.
  if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor)
    PaintTextColored(hDC, m_dwPushedTextColor);
  else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor)
    PaintTextColored(hDC, m_dwHotTextColor);
  else
    CLabelUI::PaintText(hDC);
}
