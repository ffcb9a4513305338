// The toolbar's protection button against the real account session and
// the local web service: its look for every account state, and what one
// click or right click does.

#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "base/windowmessages.h"
#include "net/accountsession.h"
#include "tests/support/components/loop_script.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

const char kInternalGroup[] = "内部用户";

// The service's nodes of |ids|: node 11 is in country 1, node 21 in
// country 2, each with a proxy port of its own.
Json::Value ServiceNodes(std::initializer_list<int> ids) {
  Json::Value state;
  state["nodes"] = Json::Value(Json::arrayValue);
  for (int id : ids) {
    Json::Value node;
    node["id"] = id;
    node["country_id"] = id / 10;
    node["country"] = id < 20 ? "中国" : "美国";
    node["ip"] = "127.0.0.1";
    node["area"] = id < 20 ? "北京" : "纽约";
    node["port"] = 18000 + id;
    node["status"] = 1;
    state["nodes"].append(node);
  }
  return state;
}

// The service's one account.
Json::Value Tester(bool canSelect, bool vpnAccess, int minutesLeft, const char* group = "vip") {
  return ServiceUser("tester", 1001, group, canSelect, vpnAccess, minutesLeft);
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
               Json::Value changes = Json::Value(), const char* group = "vip") {
    AccountSession* session = AccountSession::Instance();
    session->Logout();
    session->SetCanSelectNode(false);
    ASSERT_TRUE(m_service.Reset());
    Json::Value state = changes.isObject() ? changes : Json::Value(Json::objectValue);
    if (!state.isMember("users")) state["users"].append(Tester(canSelect, true, 600, group));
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
  const char* vip = "vip";
  const char kList[] = "/app/v1.2/user_node_list";
  const char kAnonymousList[] = "/app/v1.1/no_login_user_node_list";
  const char kAnonymousConnect[] = "/app/v1.0/no_login_connection_vpn_node";
  const char kBroken[] = "not an answer";
  const char kNoTimeLeft[] = "{\"code\": 421, \"message\": \"no time left\"}";
  const char* internal = kInternalGroup;
  struct ClickCase {
    const char* what;
    bool loggedIn, canSelect, connected, proxied;
    const char* group;
    Json::Value service;  // changes to the service's state
    // A web-API path whose next answer is |answer| (a body), if any.
    const char* programmed;
    const char* answer;
    std::vector<std::string> calls;
    const char* dialog;         // the window that opened, if any
    const wchar_t* messageKey;  // the failure the message box shows
    bool onAfter;
  };
  // clang-format off
  const ClickCase cases[] = {
      {"anonymous, off", false, false, false, false, vip, Json::Value(), nullptr, nullptr,
       {"no_login_user_node_list", "no_login_connection_vpn_node"}, nullptr, nullptr, true},
      {"anonymous, refused", false, false, false, false, vip, noAnonymousAccess, nullptr, nullptr,
       {"no_login_user_node_list"}, "CMessageBox", L"protect/vpn403", false},
      {"anonymous, failed", false, false, false, false, vip, Json::Value(), kAnonymousList, kBroken,
       {"no_login_user_node_list"}, "CMessageBox", L"protect/connect_failed_retry", false},
      {"anonymous, on", false, false, true, true, vip, Json::Value(), nullptr, nullptr,
       {"no_login_cancel_connection"}, nullptr, nullptr, false},
      // Connected without the proxy shows off: a click connects anew and
      // applies the proxy.
      {"anonymous, connected without proxy", false, false, true, false, vip, Json::Value(), nullptr, nullptr,
       {"no_login_user_node_list", "no_login_cancel_connection", "no_login_connection_vpn_node"}, nullptr, nullptr,
       true},
      {"anonymous, connected without proxy, refused", false, false, true, false, vip, Json::Value(),
       kAnonymousConnect, kNoTimeLeft,
       {"no_login_user_node_list", "no_login_cancel_connection", "no_login_connection_vpn_node"}, "CMessageBox",
       L"protect/connect_failed_retry", false},
      {"signed in, no list", true, false, false, false, vip, noAccess, nullptr, nullptr,
       {"user_node_list"}, "CMessageBox", L"protect/vpn403", false},
      {"signed in, list failed", true, true, false, false, vip, Json::Value(), kList, kBroken,
       {"user_node_list"}, "CMessageBox", L"protect/connect_failed_retry", false},
      // Only the internal group chooses in the panel, which connects by
      // itself; other choosers connect as everyone else.
      {"signed in, internal chooser, off", true, true, false, false, internal, Json::Value(), nullptr, nullptr,
       {"user_node_list"}, "ProtectWnd", nullptr, false},
      // Switching off asks nothing but the cancel.
      {"signed in, internal chooser, on", true, true, true, true, internal, Json::Value(), nullptr, nullptr,
       {"cancel_connection"}, nullptr, nullptr, false},
      {"signed in, chooser outside the group, off", true, true, false, false, vip, Json::Value(), nullptr, nullptr,
       {"user_node_list", "connection_vpn_node"}, nullptr, nullptr, true},
      {"signed in, internal user who may not choose, off", true, false, false, false, internal, Json::Value(), nullptr, nullptr,
       {"user_node_list", "connection_vpn_node"}, nullptr, nullptr, true},
      {"signed in, first node", true, false, false, false, vip, Json::Value(), nullptr, nullptr,
       {"user_node_list", "connection_vpn_node"}, nullptr, nullptr, true},
      {"signed in, first node refused", true, false, false, false, vip, noTimeLeft, nullptr, nullptr,
       {"user_node_list", "connection_vpn_node"}, "CMessageBox", L"protect/connect_failed_retry", false},
      {"signed in, on", true, false, true, true, vip, Json::Value(), nullptr, nullptr,
       {"cancel_connection"}, nullptr, nullptr, false},
      {"signed in, connected without proxy", true, false, true, false, vip, Json::Value(), nullptr, nullptr,
       {"user_node_list", "cancel_connection", "connection_vpn_node"}, nullptr, nullptr, true},
  };
  // clang-format on
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    Arrange(c.loggedIn, c.canSelect, c.connected, c.proxied, c.service, c.group);
    if (c.programmed) {
      Json::Value program;
      program["body"] = c.answer;
      program["times"] = 1;
      ASSERT_TRUE(m_service.Program(c.programmed, program));
    }
    m_wnd->UpdateProtectButton();
    std::wstring imageBefore = Button()->GetNormalImage();
    Notify(L"click");
    EXPECT_EQ(VpnCalls(), c.calls);
    if (c.dialog) {
      ASSERT_EQ(m_dialogs.size(), 1u);
      EXPECT_EQ(m_dialogs[0].type, c.dialog);
      // Owned by the main window, which is disabled while it shows.
      EXPECT_EQ(m_dialogs[0].owner, Hwnd());
      if (c.messageKey) {
        EXPECT_EQ(m_dialogs[0].text, Text(c.messageKey));
      }
      // A failure leaves the button as it was.
      EXPECT_EQ(Button()->GetNormalImage(), imageBefore);
    } else {
      EXPECT_TRUE(m_dialogs.empty());
    }
    EXPECT_EQ(IsOn(), c.onAfter);
    // The proxy follows the connection whatever happened.
    EXPECT_EQ(AccountSession::Instance()->IsProxyApplied(), c.onAfter);
    EXPECT_EQ(Button()->GetNormalImage(), c.onAfter ? kOn : kOff);
  }
}

TEST_F(MainWndProtectTest, ARightClickOpensThePanelBelowTheButtonForUsersWhoChooseNodes) {
  struct RightClickCase {
    bool loggedIn, canSelect;
    const char* group;
    bool panel;
  };
  const RightClickCase cases[] = {{true, true, kInternalGroup, true},
                                  {true, true, "vip", true},
                                  {true, false, kInternalGroup, false},
                                  {false, true, "vip", false},
                                  {false, false, "vip", false}};
  RECT button = ScreenRect(L"protect_btn");
  for (const RightClickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loggedIn << c.canSelect << c.group);
    Arrange(c.loggedIn, c.canSelect, false, false, Json::Value(), c.group);
    Button()->SetNormalImage(L"");
    Notify(L"rightclick");
    // The panel's VPN block, shown to the internal group, gets its list.
    bool vpnBlock = c.panel && std::string(c.group) == kInternalGroup;
    EXPECT_EQ(VpnCalls(), vpnBlock ? std::vector<std::string>{"user_node_list"} : std::vector<std::string>{});
    if (!c.panel) {
      EXPECT_TRUE(m_dialogs.empty());
      EXPECT_EQ(Button()->GetNormalImage(), L"");
      continue;
    }
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].type, "ProtectWnd");
    EXPECT_EQ(m_dialogs[0].owner, Hwnd());
    EXPECT_EQ(m_dialogs[0].rect.right, button.right);
    EXPECT_EQ(m_dialogs[0].rect.top, button.bottom);
    // The button is refreshed after the panel.
    EXPECT_EQ(Button()->GetNormalImage(), kOff);
  }
}

TEST_F(MainWndProtectTest, ARightClickInAFreshSessionFetchesTheListAndOpensThePanelEvenWhenThatFails) {
  struct FreshCase {
    const char* what;
    const char* answer;  // the service's next answer to the list, if programmed
    size_t nodes;        // the nodes the session holds as the panel opens
  };
  const FreshCase cases[] = {
      {"the list comes", nullptr, 3},
      {"the list does not come", "not an answer", 0},
      {"no VPN access", "{\"code\": 403, \"message\": \"no VPN access\"}", 0},
  };
  AccountSession* session = AccountSession::Instance();
  for (const FreshCase& c : cases) {
    SCOPED_TRACE(c.what);
    Json::Value noNodes;
    noNodes["nodes"] = Json::Value(Json::arrayValue);
    Arrange(true, true, false, false, noNodes, kInternalGroup);
    // No list yet, as in a session that has fetched none; then the service
    // has three nodes to offer.
    ASSERT_EQ(session->FetchNodeList(), 0);
    ASSERT_TRUE(session->GetNodeList().empty());
    ASSERT_TRUE(m_service.SetState(ServiceNodes({11, 12, 21})));
    if (c.answer) {
      Json::Value program;
      program["body"] = c.answer;
      program["times"] = 1;
      ASSERT_TRUE(m_service.Program("/app/v1.2/user_node_list", program));
    }
    ASSERT_TRUE(m_service.ClearRequests());
    Notify(L"rightclick");
    EXPECT_EQ(VpnCalls(), std::vector<std::string>{"user_node_list"});
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].type, "ProtectWnd");
    EXPECT_EQ(session->GetNodeList().size(), c.nodes);
  }
}

TEST_F(MainWndProtectTest, SwitchingOffCancelsTheConnectionHeldWhateverTheServiceSays) {
  const char kBroken[] = "not an answer";
  const char kRefused[] = "{\"code\": 500, \"message\": \"busy\"}";
  struct OffCase {
    const char* what;
    bool loggedIn;
    const char* path;  // answered with |answer| until the case ends
    const char* answer;
    bool down;  // the service is stopped
    std::vector<std::string> calls;
  };
  // clang-format off
  const OffCase cases[] = {
      {"signed in, the list refused", true, "/app/v1.2/user_node_list", kRefused, false, {"cancel_connection"}},
      {"signed in, the list unanswered", true, "/app/v1.2/user_node_list", kBroken, false, {"cancel_connection"}},
      // The sign-in can't be checked: the connection was opened signed in,
      // and is cancelled so.
      {"signed in, the sign-in check unanswered", true, "/app/v1.0/user_info", kBroken, false,
       {"cancel_connection"}},
      {"anonymous, the list unanswered", false, "/app/v1.1/no_login_user_node_list", kBroken, false,
       {"no_login_cancel_connection"}},
      {"signed in, the service down", true, nullptr, nullptr, true, {}},
  };
  // clang-format on
  for (const OffCase& c : cases) {
    SCOPED_TRACE(c.what);
    Arrange(c.loggedIn, false, true, true);
    m_wnd->UpdateProtectButton();
    ASSERT_EQ(Button()->GetNormalImage(), kOn);
    if (c.path) {
      Json::Value program;
      program["body"] = c.answer;
      ASSERT_TRUE(m_service.Program(c.path, program));
    }
    if (c.down) m_service.Stop();
    Notify(L"click");
    if (!c.down) {
      EXPECT_EQ(VpnCalls(), c.calls);
      // The service holds no connection any more.
      EXPECT_EQ(m_service.State()["connections"].size(), 0u);
    }
    if (c.path) {
      EXPECT_TRUE(m_service.Unprogram(c.path));
    }
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_FALSE(AccountSession::Instance()->IsConnected());
    EXPECT_FALSE(AccountSession::Instance()->IsProxyApplied());
    EXPECT_EQ(Button()->GetNormalImage(), kOff);
  }
}

// The panel in its real modal loop, opened from the button of a real main
// window, with the node list it opens.
class MainWndProtectPanelTest : public MainWndDialogTest {
 protected:
  bool Running(const wchar_t* className) const {
    HWND dialog = m_dialog.DialogHwnd();
    wchar_t name[64] = {};
    return IsWindow(dialog) && GetClassNameW(dialog, name, 64) && wcscmp(name, className) == 0;
  }
  // A click posted to a control on show: the loop it opens runs after the
  // step.
  bool PostClick(const wchar_t* name) const {
    CControlUI* control = m_dialog.Shown(name);
    return control && m_dialog.PostClickControl(control);
  }
  // The row button of the running node list that offers |id|; null when none.
  CControlUI* RowButton(const std::wstring& id) const {
    CControlUI* found =
        m_dialog.Dialog() ? m_dialog.Dialog()->GetManager()->FindControl(L"list_layout") : nullptr;
    auto* list = found ? static_cast<CContainerUI*>(found->GetInterface(L"Container")) : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      auto* row = static_cast<CContainerUI*>(list->GetItemAt(i)->GetInterface(L"Container"));
      CControlUI* button = row ? row->GetItemAt(row->GetCount() - 1) : nullptr;
      if (button && button->GetName() == L"button_name" && button->GetUserData() == id) return button;
    }
    return nullptr;
  }
  // Steps that click |button| of the panel, then the row of |id| in the
  // list it opens.
  std::vector<LoopScript::Step> Choose(const wchar_t* button, const std::wstring& id) {
    return {[this, button] { return Running(L"ZRProtectWnd") && PostClick(button); },
            [this, id] { return Running(L"ZRVNodeListWnd") && m_dialog.ClickControl(RowButton(id)); }};
  }
};

TEST_F(MainWndProtectPanelTest, ARightClickInAFreshSessionOffersTheListAndConnectsTheChosenNode) {
  AccountSession* session = AccountSession::Instance();
  Json::Value state;
  state["users"].append(ServiceUser("tester", 1001, kInternalGroup, true, true, 600));
  state["domain_changes"] = Json::Value(Json::arrayValue);
  ASSERT_TRUE(m_service.SetState(state));
  session->SetUsername(L"tester");
  session->SetPassword(L"secret123");
  ASSERT_EQ(session->Login(), 0);
  // A session that has fetched no list and chosen nothing.
  Json::Value noNodes;
  noNodes["nodes"] = Json::Value(Json::arrayValue);
  ASSERT_TRUE(m_service.SetState(noNodes));
  ASSERT_EQ(session->FetchNodeList(), 0);
  ASSERT_TRUE(session->GetNodeList().empty());
  ASSERT_TRUE(session->GetSelectedNodeId().empty());
  ASSERT_TRUE(m_service.SetState(ServiceNodes({21})));
  ASSERT_TRUE(m_service.ClearRequests());

  std::vector<LoopScript::Step> steps = Choose(L"country_cb_btn", L"2");
  std::vector<LoopScript::Step> area = Choose(L"area_cb_btn", L"21");
  steps.insert(steps.end(), area.begin(), area.end());
  steps.push_back([this] { return Running(L"ZRProtectWnd") && m_dialog.Click(L"ensure_btn"); });
  LoopScript script(steps);
  ClickControl(Control(L"protect_btn"), true);
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.Stalled());
  LoopScript::DrainStallQuit();

  std::vector<std::string> calls;
  for (const std::string& call : ApiCalls()) {
    if (call != "user_info") calls.push_back(call);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"user_node_list", "connection_vpn_node"}));
  EXPECT_EQ(session->GetConnectedNodeId(), L"21");
  EXPECT_TRUE(session->IsConnected());
  EXPECT_TRUE(session->IsProxyApplied());
  EXPECT_EQ(static_cast<CButtonUI*>(Control(L"protect_btn"))->GetNormalImage(), kOn);
  session->CancelConnection();
}

TEST_F(MainWndProtectTest, TheLoginWindowOpensCentredOnTheMainWindow) {
  Arrange(false, false, false, false);
  Button()->SetNormalImage(L"");
  PostMessageW(Hwnd(), WM_SHOW_LOGIN_WND, 0, 0);
  ASSERT_TRUE(PumpUntil([this] { return !m_dialogs.empty(); }));
  ASSERT_EQ(m_dialogs.size(), 1u);
  EXPECT_EQ(m_dialogs[0].type, "LoginWnd");
  EXPECT_EQ(m_dialogs[0].owner, Hwnd());
  RECT main = {};
  GetWindowRect(Hwnd(), &main);
  const RECT& login = m_dialogs[0].rect;
  EXPECT_NEAR((main.left + main.right) / 2, (login.left + login.right) / 2, 1);
  EXPECT_NEAR((main.top + main.bottom) / 2, (login.top + login.bottom) / 2, 1);
  // The button is refreshed after the window.
  EXPECT_EQ(Button()->GetNormalImage(), kOff);
}

}  // namespace
