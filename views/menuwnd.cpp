#include "views/menuwnd.h"

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "base/messagebus.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "base/windowmessages.h"
#include "core/pages.h"
#include "net/accountsession.h"
#include "net/updater.h"
#include "net/webapi.h"
#include "views/addresshandoff.h"
#include "views/dialogs.h"
#include "views/langpictures.h"
#include "views/langtexts.h"
#include "views/mainduiwnd.h"

namespace {

// The labels named after the language key of their text.
const wchar_t* const kKeyNamedLabels[] = {
    L"menu/history",       L"menu/download",     L"menu/setting",  L"menu/newwindow",
    L"menu/newhidewindow", L"menu/pagesaveas",   L"menu/find",     L"menu/fullscreen",
    L"menu/screensave",    L"menu/clearhistory", L"menu/language", L"menu/options",
    L"menu/checkupdate",   L"menu/setdefault",   L"menu/checkin",  L"menu/favor",
};
// Items the browser has nothing behind, shown greyed with their labels: a
// find that could only look for a fixed word, a private window that would be
// an ordinary one, the screenshot and the options, and the tiles whose
// pictures are drawn grey (check-in, history, settings).
const wchar_t* const kGreyedItems[] = {
    L"search_btn",      L"menu/find",    L"newincog_btn", L"menu/newhidewindow", L"screenshot_btn",
    L"menu/screensave", L"option_btn",   L"menu/options", L"checkin_btn",        L"menu/checkin",
    L"history_btn",     L"menu/history", L"setting_btn",  L"menu/setting",
};

const DWORD kReadyVersionColor = 0xFF212121;
const DWORD kNoUpdateVersionColor = 0xFFD4D4D4;

std::wstring Text(const wchar_t* key) {
  return LanguageManager::Instance()->GetString(key);
}

}  // namespace

void ShowMainMenu(MainDuiWnd& main, Pages& pages, POINT topLeft) {
  MenuWnd wnd(main, pages);
  if (!wnd.Create(nullptr, L"option_dialog", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) return;
  wnd.SetParentHwnd(main.GetHWND());
  PlaceDialog(wnd.GetHWND(), topLeft, DialogCorner::kTopLeft);
  RunDialog(&wnd);
  wnd.RunPendingSave();
}

MenuWnd::~MenuWnd() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

LRESULT MenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The focus went elsewhere than to a window of the menu's own: the user
  // clicked outside it.
  if (uMsg == WM_KILLFOCUS && ::GetParent(reinterpret_cast<HWND>(wParam)) != m_hWnd) Close(1);
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void MenuWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == L"windowinit") {
    OnWindowInit();
  } else if (msg.sType == L"click" && msg.pSender) {
    OnClick(std::wstring(msg.pSender->GetName()));
  }
  WindowImplBase::Notify(msg);
}

void MenuWnd::OnWindowInit() {
  Updater updater;
  std::wstring current = updater.CurrentVersion();
  CControlUI* version = m_PaintManager.FindControl(L"version");
  if (version) version->SetText((L"Local(" + current + L")").c_str());

  m_updatePending = updater.IsUpdateReady();
  CControlUI* latest = m_PaintManager.FindControl(L"version_latest");
  auto* latestLabel = latest ? static_cast<CLabelUI*>(latest->GetInterface(L"Label")) : nullptr;
  if (latestLabel) {
    latestLabel->SetText((L"Res(" + (m_updatePending ? updater.GetUpdateVer() : current) + L")").c_str());
    latestLabel->SetTextColor(m_updatePending ? kReadyVersionColor : kNoUpdateVersionColor);
  }
  CControlUI* upgrade = m_PaintManager.FindControl(L"upgrade_btn");
  if (upgrade) upgrade->SetEnabled(m_updatePending);

  for (const wchar_t* name : kGreyedItems) {
    CControlUI* control = m_PaintManager.FindControl(name);
    if (control) control->SetEnabled(false);
  }
  ApplyLanguage();
}

void MenuWnd::ApplyLanguage() {
  AccountSession* session = AccountSession::Instance();
  // A saved sign-in the service could not be asked about is still the
  // user's: its name shows, and signing out needs no service.
  std::wstring savedName;
  AccountSession::SavedLogin saved = session->CheckSavedLogin(&savedName);
  bool signedIn = saved != AccountSession::SavedLogin::kNone;
  ShowSignedIn(signedIn);
  if (signedIn) {
    CControlUI* nickname = m_PaintManager.FindControl(L"nickname_lbl");
    std::wstring name = saved == AccountSession::SavedLogin::kRestored ? session->GetUsername() : savedName;
    if (nickname) nickname->SetText(name.c_str());
  }
  for (const wchar_t* key : kKeyNamedLabels) {
    CControlUI* label = m_PaintManager.FindControl(key);
    if (label) label->SetText(Text(key).c_str());
  }
  ApplyLangTexts(&m_PaintManager, {{L"logout_btn", L"menu/logout"}});
  // clang-format off
  ApplyLangPictures(&m_PaintManager, {
      {L"checkin_btn", L"menu_checkin_disable.png", nullptr},
      {L"favor_btn", L"menu_bookmark.png", nullptr},
      {L"history_btn", L"menu_history_disable.png", nullptr},
      {L"download_btn", L"menu_download.png", nullptr},
      {L"setting_btn", L"menu_setting_disable.png", nullptr},
      {L"savepic_btn", L"menu_pagesavepng.png", nullptr},
      {L"savefile_btn", L"menu_pagesavehtml.png", nullptr},
  });
  // clang-format on
}

void MenuWnd::ShowSignedIn(bool signedIn) {
  CControlUI* logout = m_PaintManager.FindControl(L"logout_btn");
  if (logout) logout->SetVisible(signedIn);
  CControlUI* photo = m_PaintManager.FindControl(L"userphoto_ctl");
  if (photo)
    photo->SetBkImage(signedIn ? L"file='Dialog\\menu_user.png'" : L"file='Dialog\\menu_user_disable.png'");
  CControlUI* nickname = m_PaintManager.FindControl(L"nickname_lbl");
  if (nickname && !signedIn) nickname->SetText(Text(L"menu/login").c_str());
}

void MenuWnd::OnClick(const std::wstring& name) {
  struct Item {
    const wchar_t* name;
    void (*run)(MenuWnd& menu);
  };
  // The tiles history_btn, setting_btn and checkin_btn, and screenshot_btn
  // and option_btn, do nothing.
  // clang-format off
  static const Item kItems[] = {
      {L"cancel_btn",     [](MenuWnd& m) { m.Close(1); }},
      {L"login_btn",      [](MenuWnd& m) { m.OnLogin(); }},
      {L"logout_btn",     [](MenuWnd& m) { m.OnLogout(); }},
      {L"favor_btn",      [](MenuWnd& m) { m.OnFavorites(); }},
      {L"download_btn",   [](MenuWnd& m) { m.CloseAndPost(WM_SHOW_DOWNLOAD_WND, false); }},
      {L"empty_btn",      [](MenuWnd& m) { m.CloseAndPost(WM_SHOW_HISTORY_WND, false); }},
      {L"fullscreen_btn", [](MenuWnd& m) { m.CloseAndPost(ID_TOGGLE_FULLSCREEN, true); }},
      {L"newwnd_btn",     [](MenuWnd& m) { m.Close(1); StartNewInstance(std::wstring()); }},
      {L"savefile_btn",   [](MenuWnd& m) { m.CloseAndSave(Save::kHtml); }},
      {L"savepic_btn",    [](MenuWnd& m) { m.CloseAndSave(Save::kPicture); }},
      {L"language_btn",   [](MenuWnd& m) { m.ShowLanguageMenu(); }},
      {L"upgrade_btn",    [](MenuWnd& m) { m.OnUpgrade(); }},
      {L"default_btn",    [](MenuWnd&) { Updater().OpenDefaultAppsSettings(); }},
  };
  // clang-format on
  for (const Item& item : kItems) {
    if (name == item.name) {
      item.run(*this);
      return;
    }
  }
}

void MenuWnd::OnLogin() {
  AccountSession* session = AccountSession::Instance();
  if (!session->RestoreLogin()) {
    CloseAndPost(WM_SHOW_LOGIN_WND, false);
    return;
  }
  // The user centre signs the user in with the token; the page records its
  // address without it.
  // The token is encoded, so no character of it can end the parameter.
  std::string token = UrlEncodeKeepingUnreserved(WideToUtf8(session->GetToken()));
  m_pages.Open(Config::Instance()->Get(L"usercenter/http") +
               L"usercenter/personal-center/common/auth?token=" + Utf8ToWide(token) + L"&language=" +
               LanguageManager::Instance()->LocaleCode());
  WipeText(&token);
  Close(1);
}

void MenuWnd::OnLogout() {
  AccountSession* session = AccountSession::Instance();
  // A failed sign-out leaves the menu as it was.
  if (session->CheckSavedLogin() == AccountSession::SavedLogin::kNone || session->Logout() != 0) return;
  ShowSignedIn(false);
  PostBusInt(kTopicLogout, 1);
  Close(1);
}

void MenuWnd::OnFavorites() {
  CloseAndPost(m_main.IsFavorBarShown() ? ID_HIDE_FAVOR_BAR : ID_SHOW_FAVOR_BAR, true);
}

void MenuWnd::OnUpgrade() {
  // A ready installer runs at the next start.
  m_updatePending = false;
  CControlUI* upgrade = m_PaintManager.FindControl(L"upgrade_btn");
  if (upgrade) upgrade->SetEnabled(false);
}

void MenuWnd::CloseAndPost(UINT message, bool command) {
  Close(1);
  if (command) {
    PostCommandToWindow(m_mainWnd, message);
  } else {
    ::PostMessageW(m_mainWnd, message, 0, 0);
  }
}

void MenuWnd::CloseAndSave(Save save) {
  m_save = save;
  Close(1);
}

void MenuWnd::RunPendingSave() {
  Save save = m_save;
  m_save = Save::kNone;
  if (save == Save::kHtml) SavePageAsHtml();
  if (save == Save::kPicture) SavePageAsPicture();
}
