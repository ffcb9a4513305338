#pragma once

// The program's own skinned message box (layout "messagebox.xml"): one text,
// a confirm button and, on request, a cancel button. Callers reach it through
// ShowMessageBox (views/dialogs.h).
//
// What the answer is: true only when the confirm button closed the box.
// Cancel, the close button, Escape, a release of Enter whose press the box
// received, the box losing the focus (the user clicking elsewhere) and a
// WM_QUIT all answer false. The box runs its own modal loop (RunDialog) with
// its parent disabled; it is topmost, centred on the monitor of its parent
// (of the main window when the parent is null), and as wide as its text
// needs, never wider than that monitor's work area.

#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"

class CMessageBox : public WindowImplBase {
 public:
  // Shows |text| modal to |parent| (may be null) and returns the answer.
  static bool Show(HWND parent, const std::wstring& text, bool showCancel);

  ~CMessageBox() override;

 protected:
  CMessageBox() = default;
  LPCTSTR GetWindowClassName() const override { return L"ZRMessageBox"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"messagebox.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(TNotifyUI& msg) override;

 private:
  // Centres the box on the monitor nearest to its parent.
  void CenterOnParentMonitor();
  // Shows the text and widens the box for it.
  void OnWindowInit();

  std::wstring m_text;
  bool m_result = false;
  HWND m_parent = nullptr;
  // Enter was pressed while the box had the keyboard.
  bool m_enterPressed = false;
};
