#pragma once

#include "platform/duilib/UIlib.h"

// The native edit window of the address bar: the system's "Edit" class
// under the class name "Address_Edit", so typing, selection, the clipboard
// and the context menu are the system's own. A few keys released in it
// become the main window's commands, and Enter asks the main window to
// navigate the active page to the text (WM_NAVIGATE_URL). Its parent is the
// main window, which receives both.
//
// The address it is given waits while the user edits the text (the edit has
// the focus and the user changed its text), and shows once the focus leaves.
// Enter ends the edit: the next address shows at once.
class CAddressEdit : public CWindowWnd {
 public:
  CAddressEdit();
  ~CAddressEdit() override;

  // A child of |parent|, empty, without a rectangle yet.
  HWND CreateIn(HWND parent);
  std::wstring GetText() const;
  // The active page's address: shown now unless the user is editing.
  void ShowAddress(const std::wstring& address);
  // Whether the edit has the focus and the user changed its text.
  bool IsUserEditing() const;

 protected:
  LPCTSTR GetWindowClassName() const override { return L"Address_Edit"; }
  LPCTSTR GetSuperClassName() const override { return L"EDIT"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Each handler starts with the message handled; one that clears the flag
  // lets the edit's own procedure have the message.
  LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  LRESULT OnKeyUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  LRESULT OnChar(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  LRESULT OnButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

  void PostCommand(UINT id);
  void PostNavigate();
  // Shows the last address given, as the toolbar has it.
  void RestoreAddress();

  // Enter was pressed here: its release navigates. A release whose press
  // went elsewhere (Enter closing a dialog over the window) does not.
  bool m_enterPressed = false;
  // The last address ShowAddress was given.
  std::wstring m_address;
};
