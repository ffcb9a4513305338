#pragma once

#include "platform/duilib/uilabel.h"

class CEditWnd;

// A text box. It is painted like a label; while it has the focus a native
// EDIT window lies over it for typing, selection and the clipboard. It sends
// "textchanged" when the user changes the text and "return" on Enter.
class CEditUI : public CLabelUI {
  friend class CEditWnd;

 public:
  CEditUI();
  ~CEditUI() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  void SetText(LPCTSTR pstrText) override;
  void SetEnabled(bool bEnable = true) override;
  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;

  void SetMaxChar(UINT uMax);
  UINT GetMaxChar() const { return m_uMaxChar; }
  void SetReadOnly(bool bReadOnly);
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetPasswordMode(bool bPasswordMode);
  bool IsPasswordMode() const { return m_bPasswordMode; }
  void SetSel(long nStartChar, long nEndChar);
  // The native window while the box is being edited, else null.
  HWND GetNativeWindow() const;

  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintText(HDC hDC) override;

 private:
  void OpenNativeWindow(POINT* caretAt);
  void CloseNativeWindow();
  void OnNativeTextChanged(const CDuiString& text);
  void OnNativeKillFocus(HWND hwndNewFocus);
  RECT NativeRect() const;

  CEditWnd* m_pWindow = nullptr;
  UINT m_uMaxChar = 255;
  bool m_bReadOnly = false;
  bool m_bPasswordMode = false;
  bool m_bSettingText = false;
  DWORD m_dwEditBkColor = 0xFFFFFFFF;
};
