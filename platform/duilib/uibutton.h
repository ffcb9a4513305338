#pragma once

#include "platform/duilib/uilabel.h"

// A label that reacts to the mouse: "click" when the left button is
// released over it, "rightclick" when the right one is. After sending a
// notification the button touches nothing of itself, since the handler may
// have removed it.
class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;
  bool Activate() override;
  void SetEnabled(bool bEnable = true) override;
  void DoEvent(TEventUI& event) override;

  CDuiString GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(LPCTSTR pStrImage);
  CDuiString GetHotImage() const { return m_sHotImage; }
  void SetHotImage(LPCTSTR pStrImage);
  CDuiString GetPushedImage() const { return m_sPushedImage; }
  void SetPushedImage(LPCTSTR pStrImage);
  CDuiString GetFocusedImage() const { return m_sFocusedImage; }
  void SetFocusedImage(LPCTSTR pStrImage);
  CDuiString GetDisabledImage() const { return m_sDisabledImage; }
  void SetDisabledImage(LPCTSTR pStrImage);
  void SetHotTextColor(DWORD dwColor) { m_dwHotTextColor = dwColor; }
  void SetPushedTextColor(DWORD dwColor) { m_dwPushedTextColor = dwColor; }
  void SetHotBkColor(DWORD dwColor) { m_dwHotBkColor = dwColor; }
  UINT GetButtonState() const { return m_uButtonState; }
  // Whether the Tab key stops here.
  void SetTabStop(bool bTabStop) { m_bTabStop = bTabStop; }
  bool IsTabStop() const { return m_bTabStop; }

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintBkColor(HDC hDC) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

 protected:
  UINT m_uButtonState = 0;
  bool m_bRightPressed = false;
  bool m_bTabStop = true;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
  DWORD m_dwHotTextColor = 0;
  DWORD m_dwPushedTextColor = 0;
  DWORD m_dwHotBkColor = 0;
};
