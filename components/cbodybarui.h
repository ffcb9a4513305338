#pragma once

#include "platform/duilib/UIlib.h"

class CBodyBar;

// The place of the body bar in the main window's layout (the tag BodyBar):
// a control that creates the body bar's window in its window and keeps that
// window on the control's rectangle and visibility. The body bar itself is
// not owned: it outlives the control.
class CBodyBarUI : public CControlUI {
 public:
  // The process-wide body bar.
  CBodyBarUI();
  // Another body bar, with a window of its own.
  explicit CBodyBarUI(CBodyBar* bar);
  ~CBodyBarUI() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void DoInit() override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void SetVisible(bool bVisible = true) override;

  CBodyBar* GetBodyBar() const { return m_bar; }

 private:
  CBodyBar* m_bar;
};
