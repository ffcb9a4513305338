// The toolbar's protection button: one click switches the VPN on or off (or
// opens the protection panel for internal users who may choose nodes), a
// right click opens the panel for every user who may choose nodes.
// The button keeps no state; every refresh asks the account session.

#include "base/languagemanager.h"
#include "net/accountsession.h"
#include "views/dialogs.h"
#include "views/mainduiwnd.h"

void MainDuiWnd::UpdateProtectButton() {
  AccountSession* session = AccountSession::Instance();
  bool loggedIn = session->RestoreLogin();
  bool on = session->IsProxyApplied() && session->IsConnected();
  auto* button = static_cast<CButtonUI*>(m_PaintManager.FindControl(L"protect_btn"));
  CControlUI* border = m_PaintManager.FindControl(L"protect_btn_border");
  if (border) border->SetVisible(true);
  if (!button) return;
  button->SetVisible(true);
  // The "_right" texts promise a panel on right click: exactly when one opens.
  const wchar_t* key;
  if (loggedIn && session->CanSelectNode()) {
    key = on ? L"protect/btntip_leftclose_right" : L"protect/btntip_leftopen_right";
  } else {
    key = on ? L"protect/btntip_leftclose" : L"protect/btntip_leftopen";
  }
  button->SetToolTip(LanguageManager::Instance()->GetString(key).c_str());
  if (button->GetInterface(L"Button")) {
    button->SetNormalImage(on ? L"file='Toolbar\\btn_on.png'" : L"file='Toolbar\\btn_off.png'");
  }
}

void MainDuiWnd::OnProtectClick() {
  AccountSession* session = AccountSession::Instance();
  // The click acts on what the button shows.
  bool on = session->IsProxyApplied() && session->IsConnected();
  if (!session->RestoreLogin()) {
    if (on) {
      session->CancelAnonymousConnection();
    } else {
      int result = session->ConnectAnonymous();
      if (result < 0) {
        ShowProtectFailure(result);
        return;
      }
    }
  } else {
    int result = session->FetchNodeList();
    if (result < 0) {
      ShowProtectFailure(result);
      return;
    }
    if (on) {
      session->CancelConnection();
    } else if (session->CanSelectNode() && session->IsInternalUser()) {
      // The panel offers this user its nodes and connects by itself.
      ShowProtectWnd();
      return;
    } else {
      result = session->ConnectFirstNode();
      if (result < 0) {
        // A refused first node is always a plain failure.
        ShowProtectFailure(-1);
        return;
      }
    }
  }
  // The engine's traffic follows the connection.
  if (session->IsConnected()) {
    session->ApplyProxy();
  } else {
    session->RemoveProxy();
  }
  UpdateProtectButton();
}

void MainDuiWnd::OnProtectRightClick() {
  AccountSession* session = AccountSession::Instance();
  if (session->RestoreLogin() && session->CanSelectNode()) ShowProtectWnd();
}

void MainDuiWnd::ShowProtectWnd() {
  ::ShowProtectWnd(m_hWnd, DialogCornerBelow(ScreenRectOf(L"protect_btn"), DialogCorner::kTopRight, 0));
  UpdateProtectButton();
}

void MainDuiWnd::ShowProtectFailure(int result) {
  const wchar_t* key = result == -3 ? L"protect/vpn403" : L"protect/connect_failed_retry";
  // Owned by the window: no second click can start while it shows.
  ShowMessageBox(m_hWnd, LanguageManager::Instance()->GetString(key), false);
}
