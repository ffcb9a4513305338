/*
 * Implements a text-only control. Its setters store text style, colours, font index and padding
 * and then repaint. SetAttribute maps layout attributes onto those setters. PaintText picks a
 * colour and hands the padded rect to DuiDrawText with the manager's font.
 */
#include "platform/duilib/uilabel.h"

#include "platform/duilib/uimanager.h"
#include "platform/duilib/uirender.h"
#include "platform/duilib/uiutil.h"

LPCTSTR CLabelUI::GetClass() const {
  return L"LabelUI";
}

LPVOID CLabelUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"Label") == 0) return this;
  return CControlUI::GetInterface(pstrName);
}

void CLabelUI::SetTextStyle(UINT uStyle) {
  m_uTextStyle = uStyle;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD dwTextColor) {
  m_dwTextColor = dwTextColor;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD dwTextColor) {
  m_dwDisabledTextColor = dwTextColor;
  Invalidate();
}

void CLabelUI::SetFont(int index) {
  m_iFont = index;
  Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc) {
  m_rcTextPadding = rc;
  Invalidate();
}

void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  std::wstring value = pstrValue ? pstrValue : L"";
  if (name == L"align") {
    // Only the horizontal bits are replaced. "center" is searched before "right", so a value
    // containing both centres the text.
    UINT style = m_uTextStyle & ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (value.find(L"center") != std::wstring::npos)
      style |= DT_CENTER;
    else if (value.find(L"right") != std::wstring::npos)
      style |= DT_RIGHT;
    else
      style |= DT_LEFT;
    SetTextStyle(style);
  } else if (name == L"valign") {
    // valign must match exactly; any other value, including an empty one, centres.
    UINT style = m_uTextStyle & ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
    if (value == L"top")
      style |= DT_TOP;
    else if (value == L"bottom")
      style |= DT_BOTTOM;
    else
      style |= DT_VCENTER;
    SetTextStyle(style);
  } else if (name == L"endellipsis") {
    SetTextStyle(ParseBool(value) ? m_uTextStyle | DT_END_ELLIPSIS : m_uTextStyle & ~DT_END_ELLIPSIS);
  } else if (name == L"multiline" || name == L"wordbreak") {
    // Multiline and single-line exclude each other: turning it on clears DT_SINGLELINE and sets
    // DT_WORDBREAK, and turning it off does the reverse.
    SetTextStyle(ParseBool(value) ? (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK
                                  : (m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE);
  } else if (name == L"font") {
    SetFont(_wtoi(value.c_str()));
  } else if (name == L"textcolor") {
    SetTextColor(ParseColor(value));
  } else if (name == L"disabledtextcolor") {
    SetDisabledTextColor(ParseColor(value));
  } else if (name == L"textpadding") {
    SetTextPadding(ParseRect(value));
  } else {
    CControlUI::SetAttribute(pstrName, pstrValue);
  }
}

void CLabelUI::PaintTextColored(HDC hDC, DWORD color) {
  // With no text nothing is drawn, and with no manager there is no font to draw with.
  if (m_sText.empty() || !m_pManager) return;
  RECT rc = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
             m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
  DuiDrawText(hDC, NormalizeRect(rc), m_sText, color, m_pManager->GetFont(m_iFont), m_uTextStyle);
}

void CLabelUI::PaintText(HDC hDC) {
  // A colour of 0 means unset and falls back to the manager's default, or to opaque black without
  // a manager. A disabled label resolves its disabled colour the same way.
  DWORD color = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  if (!IsEnabled()) {
    color = m_dwDisabledTextColor ? m_dwDisabledTextColor
                                  : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA);
  }
  PaintTextColored(hDC, color);
}
