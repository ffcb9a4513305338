// The toolbar's protection button against the real account session and
// the local web service: its look for every account state, and what one
// click or right click does.

#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "net/accountsession.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

// The service's one account, as the state it starts with has it.
Json::Value Tester(bool canSelect, bool vpnAccess, int minutesLeft) {
  Json::Value user;
  user["username"] = "tester";
  user["password"] = "secret123";
  user["id"] = 1001;
  user["user_group"] = "vip";
  user["select_permission"] = canSelect;
  user["name"] = "tester";
  user["sex"] = "1";
  user["status"] = "1";
  user["profile_photo"] = "";
  user["vpn_access"] = vpnAccess;
  user["minutes_left"] = minutesLeft;
  return user;
}

class MainWndProtectTest : public MainWndTest {
 protected:
  void SetUp() override {
    MainWndTest::SetUp();
    if (HasFatalFailure()) return;
    CreateWindowAndWait();
  }

  // A fresh service whose state has |changes|, then the session signed in
  // or not (allowed to choose nodes or not), connected or not, with the
  // proxy applied or not, each through the service as the user would.
  void Arrange(bool loggedIn, bool canSelect, bool connected, bool proxied,
               Json::Value changes = Json::Value()) {
    AccountSession* session = AccountSession::Instance();
    session->Logout();
    session->SetCanSelectNode(false);
    ASSERT_TRUE(m_service.Reset());
    Json::Value state = changes.isObject() ? changes : Json::Value(Json::objectValue);
    if (!state.isMember("users")) state["users"].append(Tester(canSelect, true, 600));
    state["domain_changes"] = Json::Value(Json::arrayValue);
    ASSERT_TRUE(m_service.SetState(state));
    if (loggedIn) {
      session->SetUsername(L"tester");
      session->SetPassword(L"secret123");
      ASSERT_EQ(session->Login(), 0);
    } else {
      session->SetCanSelectNode(canSelect);
    }
    if (connected && loggedIn) {
      ASSERT_EQ(session->FetchNodeList(), 0);
      ASSERT_EQ(session->ConnectFirstNode(), 0);
    } else if (connected) {
      ASSERT_EQ(session->ConnectAnonymous(), 0);
    }
    if (proxied) {
      ASSERT_EQ(session->ApplyProxy(), 0);
    }
    ASSERT_EQ(session->IsConnected(), connected);
    ASSERT_EQ(session->IsProxyApplied(), proxied);
    ASSERT_TRUE(m_service.ClearRequests());
    m_dialogs.clear();
  }

  void Notify(const wchar_t* type) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = Control(L"protect_btn");
    m_wnd->Notify(msg);
  }

  // The VPN calls the service received, without the account look-ups that
  // every refresh makes.
  std::vector<std::string> VpnCalls() {
    std::vector<std::string> calls;
    for (const std::string& call : ApiCalls()) {
      if (call != "user_info") calls.push_back(call);
    }
    return calls;
  }

  CButtonUI* Button() { return static_cast<CButtonUI*>(Control(L"protect_btn")); }
  static std::wstring Text(const wchar_t* key) { return LanguageManager::Instance()->GetString(key); }
  static bool IsOn() {
    AccountSession* session = AccountSession::Instance();
    return session->IsProxyApplied() && session->IsConnected();
  }
};

const wchar_t kOn[] = L"file='Toolbar\\btn_on.png'";
const wchar_t kOff[] = L"file='Toolbar\\btn_off.png'";

TEST_F(MainWndProtectTest, TheButtonShowsTheProxyStateAndWhatAClickWillDo) {
  struct LookCase {
    bool loggedIn, canSelect, connected, proxied;
    const wchar_t* tipKey;
    bool on;
  };
  const LookCase cases[] = {
      {true, true, true, true, L"protect/btntip_leftclose_right", true},
      {true, true, false, false, L"protect/btntip_leftopen_right", false},
      {true, true, true, false, L"protect/btntip_leftopen_right", false},
      {true, false, true, true, L"protect/btntip_leftclose", true},
      {false, true, true, true, L"protect/btntip_leftclose", true},
      {false, false, false, false, L"protect/btntip_leftopen", false},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.tipKey);
    Arrange(c.loggedIn, c.canSelect, c.connected, c.proxied);
    Control(L"protect_btn_border")->SetVisible(false);
    Button()->SetVisible(false);
    m_wnd->UpdateProtectButton();
    EXPECT_TRUE(Button()->IsVisible());
    EXPECT_TRUE(Control(L"protect_btn_border")->IsVisible());
    EXPECT_EQ(Button()->GetToolTip(), Text(c.tipKey));
    EXPECT_EQ(Button()->GetNormalImage(), c.on ? kOn : kOff);
    // A refresh only asks.
    EXPECT_TRUE(VpnCalls().empty());
  }
}

TEST_F(MainWndProtectTest, AClickSwitchesTheVpnForEveryKindOfUser) {
  Json::Value noAnonymousAccess, noAccess, noTimeLeft;
  noAnonymousAccess["anonymous_vpn_access"] = false;
  noAccess["users"].append(Tester(false, false, 600));
  noTimeLeft["users"].append(Tester(false, true, 0));
  struct ClickCase {
    const char* what;
    bool loggedIn, canSelect, connected, proxied;
    Json::Value service;  // changes to the service's state
    bool brokenList;      // the node list answer does not parse
    std::vector<std::string> calls;
    const wchar_t* messageKey;  // the failure shown, if any
    bool onAfter;
  };
  // clang-format off
  const ClickCase cases[] = {
      {"anonymous, off", false, false, false, false, Json::Value(), false,
       {"no_login_user_node_list", "no_login_connection_vpn_node"}, nullptr, true},
      {"anonymous, refused", false, false, false, false, noAnonymousAccess, false,
       {"no_login_user_node_list"}, L"protect/vpn403", false},
      {"anonymous, failed", false, false, false, false, Json::Value(), true,
       {"no_login_user_node_list"}, L"protect/connect_failed_retry", false},
      {"anonymous, on", false, false, true, true, Json::Value(), false,
       {"no_login_cancel_connection"}, nullptr, false},
      {"signed in, no list", true, false, false, false, noAccess, false,
       {"user_node_list"}, L"protect/vpn403", false},
      {"signed in, list failed", true, true, false, false, Json::Value(), true,
       {"user_node_list"}, L"protect/connect_failed_retry", false},
      // The panel connects by itself; it opens nothing in this browser.
      {"signed in, chooser, off", true, true, false, false, Json::Value(), false,
       {"user_node_list"}, nullptr, false},
      {"signed in, chooser, on", true, true, true, true, Json::Value(), false,
       {"user_node_list", "cancel_connection"}, nullptr, false},
      {"signed in, first node", true, false, false, false, Json::Value(), false,
       {"user_node_list", "connection_vpn_node"}, nullptr, true},
      {"signed in, first node refused", true, false, false, false, noTimeLeft, false,
       {"user_node_list", "connection_vpn_node"}, L"protect/connect_failed_retry", false},
      {"signed in, on", true, false, true, true, Json::Value(), false,
       {"user_node_list", "cancel_connection"}, nullptr, false},
  };
  // clang-format on
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    Arrange(c.loggedIn, c.canSelect, c.connected, c.proxied, c.service);
    if (c.brokenList) {
      Json::Value broken;
      broken["body"] = "not an answer";
      broken["times"] = 1;
      const char* list = c.loggedIn ? "/app/v1.2/user_node_list" : "/app/v1.1/no_login_user_node_list";
      ASSERT_TRUE(m_service.Program(list, broken));
    }
    m_wnd->UpdateProtectButton();
    std::wstring imageBefore = Button()->GetNormalImage();
    Notify(L"click");
    EXPECT_EQ(VpnCalls(), c.calls);
    if (c.messageKey) {
      ASSERT_EQ(m_dialogs.size(), 1u);
      EXPECT_EQ(m_dialogs[0].type, "MessageBox");
      EXPECT_EQ(m_dialogs[0].text, Text(c.messageKey));
      // A failure leaves the button as it was.
      EXPECT_EQ(Button()->GetNormalImage(), imageBefore);
    } else {
      EXPECT_TRUE(m_dialogs.empty());
    }
    EXPECT_EQ(IsOn(), c.onAfter);
    EXPECT_EQ(Button()->GetNormalImage(), c.onAfter ? kOn : kOff);
  }
}

TEST_F(MainWndProtectTest, ARightClickOpensThePanelOnlyForUsersWhoChooseNodes) {
  struct RightClickCase {
    bool loggedIn, canSelect;
    bool panel;
  };
  const RightClickCase cases[] = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const RightClickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loggedIn << c.canSelect);
    Arrange(c.loggedIn, c.canSelect, false, false);
    Button()->SetNormalImage(L"");
    Notify(L"rightclick");
    // The panel opens nothing in this browser; the button is refreshed
    // after it.
    EXPECT_EQ(Button()->GetNormalImage(), c.panel ? kOff : L"");
    EXPECT_TRUE(VpnCalls().empty());
    EXPECT_TRUE(m_dialogs.empty());
  }
}

}  // namespace
