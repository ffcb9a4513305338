#pragma once

// The start-up splash (layout "first.xml"), reached through ShowFirstWnd and
// SetFirstWndCloseFlag (views/dialogs.h): one picture of the current
// language. Once shown it looks at its close flag every 200 ms and closes on
// the first look after the flag was set; clicks on it do nothing.
#include "platform/duilib/UIlib.h"

class FirstWnd : public WindowImplBase {
 public:
  // The process-wide splash, created on the first call (without a window)
  // and never freed.
  static FirstWnd* GetInstance();

  // Non-zero: the main window is ready and the splash may go.
  void SetCloseFlag(int flag) { m_closeFlag = flag; }
  int GetCloseFlag() const { return m_closeFlag; }

  static constexpr UINT_PTR kCloseTimerId = 1;
  static constexpr UINT kCloseCheckMs = 200;

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRFirstWnd"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"first.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(TNotifyUI& msg) override;

 private:
  FirstWnd() = default;

  int m_closeFlag = 0;
};
