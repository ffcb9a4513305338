#pragma once

#include "platform/duilib/UIlib.h"

class CAddressEdit;

// The address box of the toolbar (the layout tag AddressEdit): a label that
// hosts a native edit window lying over it. The address lives in the edit
// window only.
class CAddressEditUI : public CLabelUI {
 public:
  CAddressEditUI();
  // Destroys the edit window, then the object behind it.
  ~CAddressEditUI() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  // Creates the edit window in the control's window, in the control's font.
  void DoInit() override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  bool IsVisible() const override;
  void SetVisible(bool bVisible = true) override;
  // The edit window's text.
  CDuiString GetText() const override;
  // The active page's address: replaces the text unless the user is editing
  // it (the edit has the focus and the user changed the text); then it
  // shows when the focus leaves.
  void SetText(LPCTSTR pstrText) override;

  HWND GetEditWindow() const;

 private:
  CAddressEdit* m_edit;
};
