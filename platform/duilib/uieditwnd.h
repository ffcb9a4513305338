#pragma once

#include "platform/duilib/uiwindow.h"

class CEditUI;

// The native EDIT window that a CEditUI shows while it has the focus. It
// deletes itself when its window goes away.
class CEditWnd : public CWindowWnd {
 public:
  explicit CEditWnd(CEditUI* owner);
  void Init();
  void Detach() { m_pOwner = nullptr; }

  LPCTSTR GetWindowClassName() const override;
  LPCTSTR GetSuperClassName() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  CEditUI* m_pOwner;
  HBRUSH m_hBkBrush = nullptr;
};
