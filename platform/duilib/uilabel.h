/*
 * Declares a label control that draws text using a font index looked up in the window's manager.
 * It keeps a normal text color and a separate disabled one, DrawText-style flags and inner
 * padding. SetAttribute feeds these setters from markup, and PaintTextColored paints with a color
 * given by the caller.
 */
#pragma once

#include "platform/duilib/uicontrol.h"

// A line of text in a font of the window's manager.
class CLabelUI : public CControlUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  void SetTextStyle(UINT uStyle);
  UINT GetTextStyle() const { return m_uTextStyle; }
  void SetTextColor(DWORD dwTextColor);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetDisabledTextColor(DWORD dwTextColor);
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  void SetFont(int index);
  int GetFont() const { return m_iFont; }
  RECT GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(RECT rc);

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintText(HDC hDC) override;

 protected:
  void PaintTextColored(HDC hDC, DWORD color);

  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  // Stays -1 until SetFont. CPaintManagerUI::GetFontInfo answers any id never given to AddFont
  // with the default font.
  int m_iFont = -1;
  // DrawText honours DT_VCENTER only together with DT_SINGLELINE, so the default centres one line
  // vertically.
  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT m_rcTextPadding = {0, 0, 0, 0};
};
