#pragma once

// The login and registration window (layout "login.xml"), reached through
// ShowLoginWnd (views/dialogs.h). Three pages in one tab layout: login,
// company registration and personal registration; it always opens on the
// login page. Enter in an edit box acts on the form the box belongs to.
//
// A successful login closes the window and asks the main window for its
// main menu. A registration that succeeds goes back to the login page with
// the new account filled in; it does not sign in. Empty login fields and a
// rejected login show the page's hints; registering without the agreement
// ticked, and a failed registration, show a message box owned by the
// window, so no second request can start while it is open.
//
// The password boxes show no characters, and are emptied after a failed
// attempt and when the window closes.

#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"

class LoginWnd : public WindowImplBase {
 public:
  enum Page { kLoginPage = 0, kCompanyPage = 1, kPersonalPage = 2 };

  LoginWnd() = default;
  ~LoginWnd() override;

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRLoginWnd"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"login.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(TNotifyUI& msg) override;

 private:
  // One registration form: its edit boxes and agreement tick.
  struct RegisterForm {
    const wchar_t* account;
    const wchar_t* password;
    const wchar_t* agreement;
  };
  static const RegisterForm kCompanyForm;
  static const RegisterForm kPersonalForm;

  void OnWindowInit();
  void ApplyLanguage();
  void SelectPage(int page);
  void OnLogin();
  void OnRegister(const RegisterForm& form);
  // Shows |key|'s text in a message box owned by the window.
  void Tell(const wchar_t* key);
  std::wstring TextOf(const wchar_t* name);
  void SetTextOf(const wchar_t* name, const std::wstring& text);
  void ShowHint(const wchar_t* name, bool visible);
  // Empties a password box, leaving nothing of the old text in its buffer.
  void ClearPassword(const wchar_t* name);
  void ClearPasswords();
};
