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
  m_protectTipKey = key;
  button->SetToolTip(LanguageManager::Instance()->GetString(key).c_str());
  if (button->GetInterface(L"Button")) {
    button->SetNormalImage(on ? L"file='Toolbar\\btn_on.png'" : L"file='Toolbar\\btn_off.png'");
  }
}

void MainDuiWnd::OnProtectClick() {
  AccountSession* session = AccountSession::Instance();
  // The click acts on what the button shows. Switching off needs nothing of
  // the service: the connection held is cancelled the way it was opened,
  // whatever the sign-in or the node list would say now.
  bool on = session->IsProxyApplied() && session->IsConnected();
  if (on) {
    session->CancelOpenConnection();
  } else if (!session->RestoreLogin()) {
    int result = session->ConnectAnonymous();
    if (result < 0) {
      ShowProtectFailure(result);
      return;
    }
  } else {
    int result = session->FetchNodeList();
    if (result < 0) {
      ShowProtectFailure(result);
      return;
    }
    if (session->CanSelectNode() && session->IsInternalUser()) {
      // The panel offers this user its nodes and connects by itself.
      ShowProtectWnd(result);
      return;
    }
    result = session->ConnectFirstNode();
    if (result < 0) {
      // A refused first node is always a plain failure.
      ShowProtectFailure(-1);
      return;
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
  if (!session->RestoreLogin() || !session->CanSelectNode()) return;
  // The panel's VPN block offers the node list: it is fetched as for a
  // click, and the panel opens also when that fails, saying so.
  int listed = session->IsInternalUser() ? session->FetchNodeList() : 0;
  ShowProtectWnd(listed);
}

void MainDuiWnd::ShowProtectWnd(int nodeListResult) {
  ::ShowProtectWnd(m_hWnd, DialogCornerBelow(ScreenRectOf(L"protect_btn"), DialogCorner::kTopRight, 0),
                   nodeListResult);
  UpdateProtectButton();
}

void MainDuiWnd::ShowProtectFailure(int result) {
  const wchar_t* key = result == -3 ? L"protect/vpn403" : L"protect/connect_failed_retry";
  // Owned by the window: no second click can start while it shows.
  ShowMessageBox(m_hWnd, LanguageManager::Instance()->GetString(key), false);
}
