// The login and registration window (layout "login.xml"), reached through
// ShowLoginWnd (views/dialogs.h). Three pages in one tab layout: login,
// company registration and personal registration; it always opens on the
// login page. Enter in an edit box acts on the form the box belongs to.
//
// A successful login closes the window and asks the main window for its
// main menu. A registration that succeeds goes back to the login page with
// the new account filled in; it does not sign in. Empty login fields and a
// rejected login show the page's hints; a login the service could not
// answer, registering without the agreement ticked, and a failed
// registration show a message box owned by the window, so no second
// request can start while it is open.
//
// The password boxes show no characters, and are emptied after a refused
// attempt and when the window closes.

#include <windows.h>

#include <string>

#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "base/systemcalls.h"
#include "base/windowmessages.h"
#include "net/accountsession.h"
#include "net/webapi.h"
#include "platform/duilib/UIlib.h"
#include "views/dialogs.h"
#include "views/langpictures.h"
#include "views/langtexts.h"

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

namespace {

const wchar_t* const kPasswordBoxes[] = {L"p1_pwd", L"p2_pwd", L"p3_pwd"};
// Controls the Tab key passes by.
const wchar_t* const kNoTabStops[] = {L"login/canlogin", L"login/autologin", L"companyreg/license",
                                      L"personreg/license"};
// The controls named after the language key of their text.
const wchar_t* const kKeyNamedControls[] = {L"login/regist", L"login/autologin", L"personreg/personreg",
                                            L"companyreg/companyreg"};

std::wstring Text(const wchar_t* key) {
  return LanguageManager::Instance()->GetString(key);
}

}  // namespace

const LoginWnd::RegisterForm LoginWnd::kCompanyForm = {L"p2_acct", L"p2_pwd", L"companyreg/agree"};
const LoginWnd::RegisterForm LoginWnd::kPersonalForm = {L"p3_acct", L"p3_pwd", L"personreg/agree"};

void ShowLoginWnd(HWND mainWnd) {
  LoginWnd wnd;
  if (!wnd.Create(mainWnd, L"login_dialog",
                  WS_POPUPWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME,
                  WS_EX_WINDOWEDGE)) {
    return;
  }
  wnd.CenterWindow(false);
  RunDialog(&wnd);
}

LoginWnd::~LoginWnd() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

LRESULT LoginWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // However the window ends, no password stays behind in it.
  if (uMsg == WM_CLOSE || uMsg == WM_DESTROY) ClearPasswords();
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void LoginWnd::Notify(TNotifyUI& msg) {
  CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (msg.sType == L"windowinit") {
    OnWindowInit();
  } else if (msg.sType == L"return") {
    if (name == L"p1_acct" || name == L"p1_pwd") {
      OnLogin();
    } else if (name == L"p2_acct" || name == L"p2_pwd") {
      OnRegister(kCompanyForm);
    } else if (name == L"p3_acct" || name == L"p3_pwd") {
      OnRegister(kPersonalForm);
    }
  } else if (msg.sType == L"click") {
    if (name == L"cancel_btn") {
      Close(1);
    } else if (name == L"login/p1_registperson" || name == L"login/registperson") {
      SelectPage(kPersonalPage);
    } else if (name == L"tocompany_btn") {
      SelectPage(kCompanyPage);
    } else if (name == L"personreg/login" || name == L"companyreg/login") {
      SelectPage(kLoginPage);
    } else if (name == L"login/loginbtn") {
      OnLogin();
    } else if (name == L"companyreg/regbtn") {
      OnRegister(kCompanyForm);
    } else if (name == L"personreg/regbtn") {
      OnRegister(kPersonalForm);
    }
  }
  WindowImplBase::Notify(msg);
}

void LoginWnd::OnWindowInit() {
  ApplyLanguage();
  for (const wchar_t* box : kPasswordBoxes) {
    CControlUI* control = m_PaintManager.FindControl(box);
    auto* edit = control ? static_cast<CEditUI*>(control->GetInterface(L"Edit")) : nullptr;
    if (edit) edit->SetPasswordMode(true);
  }
  SelectPage(kLoginPage);
  for (const wchar_t* name : kNoTabStops) {
    CControlUI* control = m_PaintManager.FindControl(name);
    auto* button = control ? static_cast<CButtonUI*>(control->GetInterface(L"Button")) : nullptr;
    if (button) button->SetTabStop(false);
  }
  CControlUI* account = m_PaintManager.FindControl(L"p1_acct");
  if (account) account->SetFocus();
}

void LoginWnd::ApplyLanguage() {
  for (const wchar_t* key : kKeyNamedControls) SetTextOf(key, Text(key));
  // The hints under the account and password boxes.
  ApplyLangTexts(&m_PaintManager,
                 {{L"p1_acct_bad", L"login/tip_noacct"}, {L"p1_pwd_bad", L"login/tip_badpwd"}});
  // clang-format off
  ApplyLangPictures(&m_PaintManager, {
      {L"bg_img", L"bg_login.jpg", nullptr},
      {L"login/noacct", L"login_noacc.png", nullptr},
      {L"login/p1_registperson", L"login_register.png", nullptr},
      {L"login/email", L"login_username.png", nullptr},
      {L"companyreg/email", L"login_username.png", nullptr},
      {L"personreg/email", L"login_username.png", nullptr},
      {L"login/password", L"login_password.png", nullptr},
      {L"companyreg/password", L"login_password.png", nullptr},
      {L"personreg/password", L"login_password.png", nullptr},
      {L"login/canlogin", L"login_xlogin.png", nullptr},
      {L"login/loginbtn", L"login_btn.png", nullptr},
      {L"login/registperson", L"icon_personal.png", nullptr},
      {L"login/registperson_label", L"icon_personal_selected.png", nullptr},
      {L"tocompany_label", L"icon_company_selected.png", nullptr},
      {L"tocompany_btn", L"icon_company.png", nullptr},
      {L"companyreg/descript", L"contentimg_company.png", nullptr},
      {L"personreg/descript", L"contentimg_personal.png", nullptr},
      {L"companyreg/regor", L"register_companyacc.png", nullptr},
      {L"personreg/regor", L"register_personalacc.png", nullptr},
      {L"companyreg/login", L"register_login.png", nullptr},
      {L"personreg/login", L"register_login.png", nullptr},
      {L"companyreg/license", L"register_agree.png", nullptr},
      {L"personreg/license", L"register_agree.png", nullptr},
      {L"companyreg/regbtn", L"register_btn_company.png", nullptr},
      {L"personreg/regbtn", L"register_btn_personal.png", nullptr},
  });
  // clang-format on
}

void LoginWnd::SelectPage(int page) {
  CControlUI* control = m_PaintManager.FindControl(L"login_tab");
  auto* tabs = control ? static_cast<CTabLayoutUI*>(control->GetInterface(L"TabLayout")) : nullptr;
  if (tabs) tabs->SelectItem(page, true);
}

void LoginWnd::OnLogin() {
  std::wstring account = TextOf(L"p1_acct");
  std::wstring password = TextOf(L"p1_pwd");
  ShowHint(L"p1_acct_bad", account.empty());
  ShowHint(L"p1_pwd_bad", password.empty());
  if (account.empty() || password.empty()) {
    WipeText(&password);
    return;
  }
  AccountSession* session = AccountSession::Instance();
  // Another account signs the signed-in one out first; the same one only
  // renews its sign-in.
  if (session->RestoreLogin() && session->GetUsername() != account) session->Logout();
  session->SetUsername(account);
  session->SetPassword(password);
  WipeText(&password);
  int result = session->Login();
  if (result == -4) {
    // Nothing was said about the password: it stays for another try.
    Tell(L"login/tip_unreachable");
    return;
  }
  if (result != 0) {
    ShowHint(L"p1_pwd_bad", true);
    ClearPassword(L"p1_pwd");
    return;
  }
  Close(1);
  PostToMainWindow(WM_SHOW_MAIN_MENU, 0, 0);
}

void LoginWnd::OnRegister(const RegisterForm& form) {
  std::wstring account = TextOf(form.account);
  std::wstring password = TextOf(form.password);
  if (account.empty() || password.empty()) {
    WipeText(&password);
    return;
  }
  CControlUI* control = m_PaintManager.FindControl(form.agreement);
  auto* agreement = control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
  if (!agreement || !agreement->IsSelected()) {
    WipeText(&password);
    Tell(L"login/tip_pleasecheck");
    return;
  }
  int result = AccountSession::Instance()->Register(account, password);
  WipeText(&password);
  if (result < 0) {
    ClearPassword(form.password);
    Tell(L"login/tip_regfailed");
    return;
  }
  // Ready for the first login with the new account.
  SetTextOf(L"p1_acct", account);
  SelectPage(kLoginPage);
}

void LoginWnd::Tell(const wchar_t* key) {
  System().ShowMessage(m_hWnd, Text(key), Text(L"login/tip_title"), MB_OK);
}

std::wstring LoginWnd::TextOf(const wchar_t* name) {
  CControlUI* control = m_PaintManager.FindControl(name);
  return control ? std::wstring(control->GetText()) : std::wstring();
}

void LoginWnd::SetTextOf(const wchar_t* name, const std::wstring& text) {
  CControlUI* control = m_PaintManager.FindControl(name);
  if (control) control->SetText(text.c_str());
}

void LoginWnd::ShowHint(const wchar_t* name, bool visible) {
  CControlUI* control = m_PaintManager.FindControl(name);
  if (control) control->SetVisible(visible);
}

void LoginWnd::ClearPassword(const wchar_t* name) {
  CControlUI* control = m_PaintManager.FindControl(name);
  if (!control) return;
  std::wstring old = control->GetText();
  if (!old.empty()) {
    // Written over in place before it is emptied.
    control->SetText(std::wstring(old.size(), L' ').c_str());
    WipeText(&old);
  }
  control->SetText(L"");
}

void LoginWnd::ClearPasswords() {
  for (const wchar_t* box : kPasswordBoxes) ClearPassword(box);
}
