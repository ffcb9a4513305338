// The protection panel in its real modal loop against the account session
// and the local web service: who sees the VPN block, the mirror switch (also
// when the store refuses it), the choice of country and area from the node
// list, whose choice it is, and connecting.

#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "data/database.h"
#include "net/accountsession.h"
#include "net/domainlistmanager.h"
#include "tests/support/components/window_capture.h"
#include "tests/views/account_dialog_fixture.h"
#include "views/dialogs.h"

namespace {

// Screen point handed to ShowProtectWnd by every run of the panel.
const POINT kCorner = {900, 60};
// Height of the panel with the VPN block shown. Without the block, the first test expects 170
// pixels less, that is 190.
const int kPanelHeight = 360;  // the layout's

// Localised string for |key| from the loaded language, so the expectations do not depend on which
// language is loaded.
std::wstring Text(const wchar_t* key) {
  return LanguageManager::Instance()->GetString(key);
}

// Fixture whose service state starts with one user, "tester", in the internal group. Tests that
// need other users or nodes replace that state before signing in.
class ProtectWndTest : public AccountDialogTest {
 protected:
  void SetUp() override {
    AccountDialogTest::SetUp();
    // After a fatal failure in the base SetUp there is nothing to configure.
    if (HasFatalFailure()) return;
    Json::Value users;
    users["users"].append(User("tester", 1001, kInternalGroup));
    SetServiceState(users);
  }

  // Runs the panel with |steps| acting inside its loop, told that the node
  // list fetch before it gave |listResult|.
  void RunPanel(std::vector<LoopScript::Step> steps, int listResult = 0) {
    // The script must exist before ShowProtectWnd, which blocks in the panel's modal loop while
    // the steps act.
    LoopScript script(std::move(steps));
    ShowProtectWnd(nullptr, kCorner, listResult);
    EXPECT_TRUE(script.Done());
    // A stalled script means some step kept returning false. It is checked apart from Done, so a
    // hang is reported as one.
    EXPECT_FALSE(script.Stalled());
    // Called after every run, whatever the script did, before the next case opens a panel.
    LoopScript::DrainStallQuit();
  }
  // True only while the panel's loop runs and its close button is shown, so a step waiting on it
  // does not act while the node list is on top.
  bool PanelShown() const { return Running(L"ZRProtectWnd") && Shown(L"cancel_btn") != nullptr; }
  // Clicks |button| of the panel, then the row of |id| in the node list it
  // opens; the steps end back in the panel.
  std::vector<LoopScript::Step> Choose(const wchar_t* button, const std::wstring& id) {
    // Four steps: wait for the panel; click |button|; wait until the node list runs and has a row
    // for |id|, then click that row; wait for the panel again, so the next step acts on the panel.
    return {[this] { return PanelShown(); }, [this, button] { return PostClick(button); },
            [this, id] { return Running(L"ZRVNodeListWnd") && ClickControl(RowButton(id)); },
            [this] { return PanelShown(); }};
  }
  // Appends |second| to the copy of |first|; the steps run in the resulting order.
  static std::vector<LoopScript::Step> Then(std::vector<LoopScript::Step> first,
                                            const std::vector<LoopScript::Step>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  }

  std::wstring TipText() const { return Find(L"tip_lbl")->GetText(); }
  DWORD TipColor() const {
    // The tip is reached as a Label through GetInterface to read its text colour.
    return static_cast<CLabelUI*>(Find(L"tip_lbl")->GetInterface(L"Label"))->GetTextColor();
  }
};

TEST_F(ProtectWndTest, TheVpnBlockShowsOnlyForTheInternalGroup) {
  Json::Value users;
  users["users"].append(User("tester", 1001, kInternalGroup));
  users["users"].append(User("vipuser", 1002, "vip"));
  // Two users in different groups. Each case signs out first, so the previous case's account does
  // not carry over.
  SetServiceState(users);
  struct GroupCase {
    const char* signedInAs;  // null: nobody
    bool vpnBlock;
  };
  const GroupCase cases[] = {{"tester", true}, {"vipuser", false}, {nullptr, false}};
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.signedInAs ? c.signedInAs : "signed out");
    AccountSession::Instance()->Logout();
    if (c.signedInAs) SignIn(c.signedInAs);
    // Both start opposite to what is expected, so a step that never ran fails the checks.
    bool regionVisible = !c.vpnBlock, connectShown = !c.vpnBlock;
    int height = 0;
    std::vector<std::wstring> texts;
    std::wstring tip;
    DWORD tipColor = 0;
    RunPanel({[this] { return PanelShown(); },
              [&] {
                regionVisible = Find(L"protect_region")->IsVisible();
                // Connecting goes with the block: no button offers it
                // without one.
                connectShown = Shown(L"ensure_btn") != nullptr || Shown(L"protect/connectbtn") != nullptr;
                RECT rc = {};
                GetWindowRect(DialogHwnd(), &rc);
                height = rc.bottom - rc.top;
                for (const wchar_t* key : {L"protect/protect", L"protect/descript", L"protect/countryselect",
                                           L"protect/connectbtn", L"protect/closebtn"}) {
                  texts.push_back(Find(key)->GetText());
                }
                tip = TipText();
                tipColor = TipColor();
                return Click(L"cancel_btn");
              }});
    EXPECT_EQ(regionVisible, c.vpnBlock);
    EXPECT_EQ(connectShown, c.vpnBlock);
    // 360 with the block, 360 - 170 = 190 without it.
    EXPECT_EQ(height, c.vpnBlock ? kPanelHeight : kPanelHeight - 170);
    EXPECT_EQ(texts, (std::vector<std::wstring>{Text(L"protect/protect"), Text(L"protect/descript"),
                                                Text(L"protect/countryselect"), Text(L"protect/connectbtn"),
                                                Text(L"protect/closebtn")}));
    // The tip text and its colour are the same in every case, with or without the block.
    EXPECT_EQ(tip, Text(L"protect/districtdescript"));
    EXPECT_EQ(tipColor, 0xFF848484u);
  }
}

TEST_F(ProtectWndTest, AListThatCouldNotBeFetchedOrIsEmptyIsSaidAndNoConnectIsOffered) {
  const DWORD kGrey = 0xFF848484, kRed = 0xFFFF0000;
  struct ListCase {
    const char* what;
    bool nodes;      // the service offers its nodes
    int listResult;  // that of the fetch before the panel
    const wchar_t* tipKey;
    DWORD tipColor;
    bool connect;  // Connect is offered
  };
  // A list with a listResult of 0 gives the grey tip and offers Connect. An empty list, a failed
  // fetch (-1, with or without nodes) and -3 each give their own red tip and no Connect.
  const ListCase cases[] = {
      {"a list", true, 0, L"protect/districtdescript", kGrey, true},
      {"an empty list", false, 0, L"protect/nodelist_empty", kRed, false},
      {"no list", true, -1, L"protect/nodelist_failed", kRed, false},
      {"no list, and none before", false, -1, L"protect/nodelist_failed", kRed, false},
      {"no VPN access", true, -3, L"protect/vpn403", kRed, false},
  };
  AccountSession* session = AccountSession::Instance();
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Ends any connection left by an earlier case, so IsConnected below reflects only this run.
    session->CancelConnection();
    Json::Value state;
    state["nodes"] = Json::Value(Json::arrayValue);
    // Two nodes in two countries; country 2 has the single area 21 that is chosen below.
    if (c.nodes) {
      state["nodes"].append(Node(11, 1, "中国", "北京", 18011));
      state["nodes"].append(Node(21, 2, "美国", "纽约", 18021));
    }
    SetServiceState(state);
    SignIn("tester");
    // A stored choice exists in every case, so the empty ApiCalls below shows that the panel made
    // no connect even with a node chosen.
    session->SetSelectedCountryId(L"2");
    session->SetSelectedNodeId(L"21");
    // Cleared after SignIn, so only the requests made while the panel runs are counted.
    m_service.ClearRequests();
    std::wstring tip, tipAfterChoice;
    DWORD tipColor = 0;
    bool connectShown = !c.connect;
    std::vector<LoopScript::Step> steps = {[this] { return PanelShown(); },
                                           [&] {
                                             tip = TipText();
                                             tipColor = TipColor();
                                             connectShown = Shown(L"ensure_btn") != nullptr ||
                                                            Shown(L"protect/connectbtn") != nullptr;
                                             return true;
                                           }};
    // Choosing needs rows, so only the cases whose service offers nodes try it.
    if (c.nodes) {
      // A choice made from the list kept does not take the text back.
      steps = Then(steps, Choose(L"area_cb_btn", L"21"));
      steps.push_back([&] {
        tipAfterChoice = TipText();
        return true;
      });
    }
    steps.push_back([this] { return Click(L"cancel_btn"); });
    RunPanel(steps, c.listResult);
    EXPECT_EQ(tip, Text(c.tipKey));
    EXPECT_EQ(tipColor, c.tipColor);
    EXPECT_EQ(connectShown, c.connect);
    if (c.nodes) {
      EXPECT_EQ(tipAfterChoice, Text(c.tipKey));
    }
    // No case clicks Connect, and opening the panel makes no API call either.
    EXPECT_TRUE(ApiCalls().empty());
    EXPECT_FALSE(session->IsConnected());
  }
}

TEST_F(ProtectWndTest, TheMirrorSwitchTakesEffectAtOnceAndStays) {
  struct SwitchCase {
    bool on;       // the stored state before the click
    bool refused;  // the store refuses to change it
  };
  // Every combination of the starting state and a refusal.
  const SwitchCase cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
  for (const SwitchCase& c : cases) {
    const bool on = c.on;
    SCOPED_TRACE(std::string(on ? "on" : "off") + (c.refused ? ", refused" : ""));
    // Sets the starting state directly through the manager; 0 is its success result.
    ASSERT_EQ(DomainListManager::Instance()->SetEnabled(on), 0);
    if (c.refused) {
      // A temporary trigger aborts any update of the domainlist_enable row in main.info, so the
      // click's write fails. It is dropped after the run, so later cases write normally.
      ASSERT_GE(Database::Instance()->Exec(L"CREATE TEMP TRIGGER refuse_switch BEFORE UPDATE ON main.info "
                                           L"WHEN NEW.key='domainlist_enable' BEGIN SELECT RAISE(ABORT, "
                                           L"'refused'); END;"),
                0);
    }
    // What the store holds after the click: the other state, or the same
    // one when it refused.
    const bool stored = c.refused ? on : !on;
    std::wstring labelBefore, labelAfter;
    // Each starts opposite to what is expected, so an unset value fails.
    bool selectedBefore = !on, selectedAfter = on, storedAfter = on;
    RunPanel({[this] { return PanelShown(); },
              [&] {
                labelBefore = Find(L"protect_lbl")->GetText();
                selectedBefore =
                    static_cast<COptionUI*>(Find(L"protect_btn")->GetInterface(L"Option"))->IsSelected();
                // One click on the option is the switch; the next step reads the result after the
                // loop has handled the click.
                return Click(L"protect_btn");
              },
              [&] {
                labelAfter = Find(L"protect_lbl")->GetText();
                selectedAfter =
                    static_cast<COptionUI*>(Find(L"protect_btn")->GetInterface(L"Option"))->IsSelected();
                // Read while the panel is still open, which shows that the change is stored at the
                // click and not at closing.
                storedAfter = DomainListManager::Instance()->IsEnabled();
                // Closed without connecting: the switch stays as it is.
                return Click(L"cancel_btn");
              }});
    if (c.refused) {
      ASSERT_GE(Database::Instance()->Exec(L"DROP TRIGGER temp.refuse_switch;"), 0);
    }
    EXPECT_EQ(labelBefore, Text(on ? L"protect/protect_switch_on" : L"protect/protect_switch_off"));
    EXPECT_EQ(selectedBefore, on);
    // The switch and its label both show what is stored.
    EXPECT_EQ(labelAfter, Text(stored ? L"protect/protect_switch_on" : L"protect/protect_switch_off"));
    EXPECT_EQ(selectedAfter, stored);
    EXPECT_EQ(storedAfter, stored);
    // Checked again after the panel closed without connecting, so closing neither undoes nor
    // repeats the switch.
    EXPECT_EQ(DomainListManager::Instance()->IsEnabled(), stored);
  }
}

TEST_F(ProtectWndTest, TheChosenNodeBelongsToTheAccountThatChoseIt) {
  Json::Value users;
  users["users"].append(User("tester", 1001, kInternalGroup));
  users["users"].append(User("other", 1003, kInternalGroup));
  SetServiceState(users);
  AccountSession* session = AccountSession::Instance();
  struct AccountCase {
    const char* what;
    bool signOutFirst;
    const char* next;  // the account signed in afterwards
    bool choiceKept;
  };
  // Only signing the same account in again, without a sign-out between, keeps the choice. A
  // sign-out clears it, even when the same account comes back.
  const AccountCase cases[] = {
      {"signed out, then another account", true, "other", false},
      {"another account over the signed-in one", false, "other", false},
      {"signed out, then the same account", true, "tester", false},
      {"the same account again", false, "tester", true},
  };
  for (const AccountCase& c : cases) {
    SCOPED_TRACE(c.what);
    session->CancelConnection();
    session->Logout();
    // Each case starts from tester signed in afresh.
    SignIn("tester");
    // The first account chooses its country and area in the panel.
    RunPanel(Then(Then(Choose(L"country_cb_btn", L"2"), Choose(L"area_cb_btn", L"21")),
                  {[this] { return Click(L"cancel_btn"); }}));
    // The choice is stored at the clicks, even though the panel closed through cancel without
    // connecting.
    ASSERT_EQ(session->GetSelectedCountryId(), L"2");
    ASSERT_EQ(session->GetSelectedNodeId(), L"21");
    // Recorded so the checks below can show that changing accounts resets only the chosen country
    // and node.
    bool whiteListOn = session->IsWhiteListEnabled();
    bool mirrorsOn = DomainListManager::Instance()->IsEnabled();
    size_t nodes = session->GetNodeList().size();

    if (c.signOutFirst) {
      session->Logout();
      // Signed out: nothing chosen, and nothing else forgotten.
      EXPECT_EQ(session->GetSelectedCountryId(), L"");
      EXPECT_EQ(session->GetSelectedNodeId(), L"");
      // The node list survives the sign-out.
      EXPECT_EQ(session->GetNodeList().size(), nodes);
    }
    SignIn(c.next);
    EXPECT_EQ(session->GetSelectedCountryId(), c.choiceKept ? L"2" : L"");
    EXPECT_EQ(session->GetSelectedNodeId(), c.choiceKept ? L"21" : L"");
    EXPECT_EQ(session->IsWhiteListEnabled(), whiteListOn);
    EXPECT_EQ(DomainListManager::Instance()->IsEnabled(), mirrorsOn);

    // The panel of the account now signed in: a connect goes to the node
    // it chose, or nowhere.
    m_service.ClearRequests();
    // Rows that the new account's panel shows before Connect is clicked; their names stay empty
    // when nothing is chosen.
    AccountDialogTest::RowSeen country, area;
    std::vector<LoopScript::Step> steps = {[this] { return PanelShown(); },
                                           [&] {
                                             country = RowOf(FindContainer(L"country_layout"));
                                             area = RowOf(FindContainer(L"area_layout"));
                                             return Click(L"ensure_btn");
                                           }};
    // With no choice, Connect leaves the panel open, so it is closed by hand; with a choice, the
    // connect closes it.
    if (!c.choiceKept) steps.push_back([this] { return Click(L"cancel_btn"); });
    RunPanel(steps);
    EXPECT_EQ(country.name, c.choiceKept ? L"美国" : L"");
    EXPECT_EQ(area.name, c.choiceKept ? L"纽约" : L"");
    EXPECT_EQ(ApiCalls(),
              c.choiceKept ? std::vector<std::string>{"connection_vpn_node"} : std::vector<std::string>{});
    // The service holds node 21 open after a kept choice, and nothing otherwise.
    EXPECT_EQ(OpenConnections(), c.choiceKept ? std::vector<std::string>{"21"} : std::vector<std::string>{});
  }
}

TEST_F(ProtectWndTest, ACountryAndAnAreaChosenFromTheNodeListAreConnected) {
  SignIn("tester");
  m_service.ClearRequests();
  AccountDialogTest::RowSeen countryBefore, countryAfter, areaAfter;
  std::wstring countryPrompt, areaPrompt, tip;
  DWORD tipColor = 0;
  int countryRows = 0, areaRows = 0;
  POINT buttonCorner = {}, listCorner = {};
  std::vector<LoopScript::Step> steps = {
      [this] { return PanelShown(); },
      [&] {
        // Nothing chosen yet: the layout's own country prompt, the area
        // prompt.
        countryBefore = RowOf(FindContainer(L"country_layout"));
        // The first item's name is compared below with the key string itself, not with its
        // localised text.
        countryPrompt = FindContainer(L"country_layout")->GetItemAt(0)->GetName();
        areaPrompt = FindContainer(L"area_layout")->GetItemAt(0)->GetText();
        RECT rc = Find(L"country_cb_btn")->GetPos();
        buttonCorner = {rc.right, rc.bottom};
        // Converted to screen coordinates, to be compared with the node list's window rectangle.
        ClientToScreen(DialogHwnd(), &buttonCorner);
        return PostClick(L"country_cb_btn");
      },
      [&] {
        // Waits until the list runs and has row 2 before counting the rows and clicking.
        if (!Running(L"ZRVNodeListWnd") || !RowButton(L"2")) return false;
        countryRows = static_cast<int>(ListRows().size());
        RECT rc = {};
        GetWindowRect(DialogHwnd(), &rc);
        // The list's top-right corner, compared below with the button's bottom-right corner.
        listCorner = {rc.right, rc.top};
        return ClickControl(RowButton(L"2"));
      },
      [this] { return PanelShown(); },
      [&] {
        countryAfter = RowOf(FindContainer(L"country_layout"));
        return PostClick(L"area_cb_btn");
      },
      [&] {
        // The area list opened after country 2 was chosen holds only that country's area, so it
        // has one row.
        if (!Running(L"ZRVNodeListWnd") || !RowButton(L"21")) return false;
        areaRows = static_cast<int>(ListRows().size());
        return ClickControl(RowButton(L"21"));
      },
      [this] { return PanelShown(); },
      [&] {
        areaAfter = RowOf(FindContainer(L"area_layout"));
        return Click(L"ensure_btn");
      }};
  // The tip as the panel closes.
  steps.insert(steps.begin() + 1, [&] {
    // Inserted second, right after the panel first shows, so the tip is read as the panel's window
    // is destroyed once Connect closes it.
    return WatchDestroy([&] {
      tip = TipText();
      tipColor = TipColor();
    });
  });
  RunPanel(steps);
  EXPECT_EQ(countryBefore.name, L"");
  EXPECT_EQ(countryPrompt, L"protect/countryprompt");
  EXPECT_EQ(areaPrompt, Text(L"protect/districtselect"));
  // The list hangs from the button's bottom-right corner.
  EXPECT_EQ(listCorner.x, buttonCorner.x);
  EXPECT_EQ(listCorner.y, buttonCorner.y);
  // One row for each of the two countries in the service's node list.
  EXPECT_EQ(countryRows, 2);
  EXPECT_EQ(countryAfter.name, L"美国");
  // The figure appends the count of usable areas, 1 for country 2, to the localised prefix.
  EXPECT_EQ(countryAfter.figure, Text(L"protect/canuse") + L"1");
  EXPECT_EQ(countryAfter.picture, L"file='Dialog\\US.png'");
  EXPECT_EQ(areaRows, 1);
  EXPECT_EQ(areaAfter.name, L"纽约");
  EXPECT_EQ(areaAfter.picture, L"file='Dialog\\house.png'");
  AccountSession* session = AccountSession::Instance();
  EXPECT_EQ(session->GetSelectedCountryId(), L"2");
  EXPECT_EQ(session->GetSelectedNodeId(), L"21");
  // Connected to that node, the engine going through its proxy.
  EXPECT_EQ(ApiCalls(), std::vector<std::string>{"connection_vpn_node"});
  EXPECT_EQ(OpenConnections(), std::vector<std::string>{"21"});
  EXPECT_TRUE(session->IsConnected());
  EXPECT_TRUE(session->IsProxyApplied());
  // The engine got node 21's proxy; in ConnectingShowsItsResultInTheTip, a connect that fails
  // leaves the proxy empty.
  EXPECT_EQ(m_engine.proxy, L"127.0.0.1:18021");
  EXPECT_EQ(tip, Text(L"protect/des_success"));
  EXPECT_EQ(tipColor, 0xFF00FF00u);
}

TEST_F(ProtectWndTest, ConnectingShowsItsResultInTheTip) {
  Json::Value answer403, answer500;
  // Bodies the service returns for the connect when it is programmed with them. Both the 403 and
  // the 500 show as a failure in the tip.
  answer403["body"] = "{\"code\": 403, \"message\": \"no VPN access\"}";
  answer500["body"] = "{\"code\": 500, \"message\": \"broken\"}";
  struct ConnectCase {
    const char* what;
    int minutesLeft;
    const wchar_t* nodeId;  // the chosen area
    Json::Value answer;     // the service's answer to the connect, if programmed
    std::vector<std::string> calls;
    const wchar_t* tipKey;
    DWORD tipColor;
    bool closes;
    std::wstring proxy;
  };
  // Only the first case connects and closes the panel. Zero minutes still makes the connect call
  // but shows des_notime. A 403 or a 500 gives des_failed. No area makes no call and keeps the
  // grey tip. The unlisted area 99 makes no call yet shows des_failed.
  const ConnectCase cases[] = {
      {"time left",
       600,
       L"12",
       Json::Value(),
       {"connection_vpn_node"},
       L"protect/des_success",
       0xFF00FF00,
       true,
       L"127.0.0.1:18012"},
      {"no time left",
       0,
       L"12",
       Json::Value(),
       {"connection_vpn_node"},
       L"protect/des_notime",
       0xFFFF0000,
       false,
       L""},
      {"no access",
       600,
       L"12",
       answer403,
       {"connection_vpn_node"},
       L"protect/des_failed",
       0xFFFF0000,
       false,
       L""},
      {"a failure",
       600,
       L"12",
       answer500,
       {"connection_vpn_node"},
       L"protect/des_failed",
       0xFFFF0000,
       false,
       L""},
      {"no area chosen", 600, L"", Json::Value(), {}, L"protect/districtdescript", 0xFF848484, false, L""},
      // Its address is unknown: no other node's address stands in for it.
      {"an area no longer listed",
       600,
       L"99",
       Json::Value(),
       {},
       L"protect/des_failed",
       0xFFFF0000,
       false,
       L""},
  };
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.what);
    AccountSession* session = AccountSession::Instance();
    session->CancelConnection();
    Json::Value users;
    // c.minutesLeft goes into the user's record; 0 is the case with no time left.
    users["users"].append(User("tester", 1001, kInternalGroup, true, c.minutesLeft));
    SetServiceState(users);
    SignIn("tester");
    session->SetSelectedCountryId(L"1");
    session->SetSelectedNodeId(c.nodeId);
    // Only cases with an object answer program the service, and times 1 limits the answer to a
    // single connect.
    if (c.answer.isObject()) {
      Json::Value program = c.answer;
      program["times"] = 1;
      ASSERT_TRUE(m_service.Program("/app/v1.0/connection_vpn_node", program));
    }
    m_service.ClearRequests();
    // Cleared so that an empty proxy shows no proxy was set in this run.
    m_engine.proxy.clear();
    std::wstring tip;
    DWORD tipColor = 0;
    // The tip as the panel closes.
    std::vector<LoopScript::Step> steps = {[this] { return PanelShown(); },
                                           [&] {
                                             return WatchDestroy([&] {
                                               tip = TipText();
                                               tipColor = TipColor();
                                             });
                                           },
                                           [this] { return Click(L"ensure_btn"); }};
    // A panel that stays open is closed by hand.
    if (!c.closes) steps.push_back([this] { return Click(L"cancel_btn"); });
    RunPanel(steps);
    EXPECT_EQ(ApiCalls(), c.calls);
    EXPECT_EQ(tip, Text(c.tipKey));
    EXPECT_EQ(tipColor, c.tipColor);
    // Connected and proxied only when the panel closed on its own.
    EXPECT_EQ(session->IsConnected(), c.closes);
    EXPECT_EQ(session->IsProxyApplied(), c.closes);
    EXPECT_EQ(m_engine.proxy, c.proxy);
  }
}

TEST_F(ProtectWndTest, AReconnectEndsTheOpenConnectionFirst) {
  SignIn("tester");
  AccountSession* session = AccountSession::Instance();
  session->SetSelectedCountryId(L"1");
  // Node 12 comes twice: a reconnect to the same node also cancels the open connection first.
  for (const wchar_t* node : {L"11", L"12", L"12"}) {
    // Narrows the two-digit wide id to a std::string, for the trace and for the comparisons below.
    SCOPED_TRACE(std::string(node, node + 2));
    // Read before the run: the first pass starts unconnected, the later ones connected to the
    // previous node.
    bool wasConnected = session->IsConnected();
    session->SetSelectedNodeId(node);
    m_service.ClearRequests();
    m_engine.log.clear();
    RunPanel({[this] { return PanelShown(); }, [this] { return Click(L"ensure_btn"); }});
    std::vector<std::string> calls = {"connection_vpn_node"};
    if (wasConnected) calls.insert(calls.begin(), "cancel_connection");
    EXPECT_EQ(ApiCalls(), calls);
    // The service holds only the new connection, the engine only its proxy.
    EXPECT_EQ(OpenConnections(), std::vector<std::string>{std::string(node, node + 2)});
    std::wstring proxy = std::wstring(L"127.0.0.1:180") + node;
    EXPECT_EQ(m_engine.log, (wasConnected ? L"disconnect;" : L"") + (L"connect " + proxy + L";"));
    EXPECT_EQ(session->GetConnectedNodeId(), node);
  }
}

TEST_F(ProtectWndTest, AnotherCountryWaitsForItsOwnArea) {
  SignIn("tester");
  AccountSession* session = AccountSession::Instance();
  struct CountryCase {
    const wchar_t* chosen;
    const wchar_t* areaAfter;  // the area box's row, empty: its prompt
    std::vector<std::string> calls;
  };
  // Choosing the country already chosen, 1, keeps area 11 and connects. Choosing 2 clears the
  // area, so Connect makes no call.
  const CountryCase cases[] = {
      {L"1", L"北京", {"connection_vpn_node"}},
      {L"2", L"", {}},
  };
  for (const CountryCase& c : cases) {
    SCOPED_TRACE(std::string(c.chosen, c.chosen + 1));
    session->CancelConnection();
    // Every case starts with country 1 and node 11 chosen, so areaBefore shows that node's row.
    session->SetSelectedCountryId(L"1");
    session->SetSelectedNodeId(L"11");
    m_service.ClearRequests();
    AccountDialogTest::RowSeen areaBefore, areaAfter;
    std::wstring areaPrompt;
    std::vector<LoopScript::Step> steps = Then({[this] { return PanelShown(); },
                                                [&] {
                                                  areaBefore = RowOf(FindContainer(L"area_layout"));
                                                  return true;
                                                }},
                                               Choose(L"country_cb_btn", c.chosen));
    steps.push_back([&] {
      areaAfter = RowOf(FindContainer(L"area_layout"));
      areaPrompt = FindContainer(L"area_layout")->GetItemAt(0)->GetText();
      return Click(L"ensure_btn");
    });
    // Without an area nothing connects, and the panel stays.
    if (c.calls.empty()) steps.push_back([this] { return Click(L"cancel_btn"); });
    RunPanel(steps);
    EXPECT_EQ(areaBefore.name, L"北京");
    EXPECT_EQ(areaAfter.name, c.areaAfter);
    // An empty areaAfter means that the area box shows its prompt instead of a row.
    if (!*c.areaAfter) {
      EXPECT_EQ(areaPrompt, Text(L"protect/districtselect"));
    }
    EXPECT_EQ(session->GetSelectedCountryId(), c.chosen);
    // The node id is cleared together with the area when another country is chosen.
    EXPECT_EQ(session->GetSelectedNodeId(), *c.areaAfter ? L"11" : L"");
    EXPECT_EQ(ApiCalls(), c.calls);
  }
}

TEST_F(ProtectWndTest, AnEmptyListOpensNoDropDown) {
  Json::Value noNodes;
  noNodes["nodes"] = Json::Value(Json::arrayValue);
  SetServiceState(noNodes);
  SignIn("tester");
  // Neither list has anything to offer: the clicks leave the panel
  // running alone.
  RunPanel({[this] { return PanelShown(); }, [this] { return PostClick(L"country_cb_btn"); },
            [this] { return MouseQueueEmpty() && PostClick(L"area_cb_btn"); },
            [this] { return MouseQueueEmpty() && Running(L"ZRProtectWnd") && Click(L"cancel_btn"); }});
  // Only the panel itself ran; neither click opened a node list.
  EXPECT_EQ(m_dialogsRun, 1);
}

TEST_F(ProtectWndTest, ThePanelWithItsNodeListOpenIsKeptAsAPicture) {
  SignIn("tester");
  // With country 1 chosen, the area list opened below lists its two nodes, 11 and 12.
  AccountSession::Instance()->SetSelectedCountryId(L"1");
  AccountSession::Instance()->SetSelectedNodeId(L"12");
  HWND panel = nullptr;
  WindowPicture picture;
  RECT list = {};
  bool captured = false;
  RunPanel({[&] {
              if (!PanelShown()) return false;
              panel = DialogHwnd();
              return PostClick(L"area_cb_btn");
            },
            [&] {
              if (!Running(L"ZRVNodeListWnd") || ListRows().size() != 2) return false;
              // Paints the list before the capture, so the picture holds its drawn rows.
              UpdateWindow(DialogHwnd());
              GetWindowRect(DialogHwnd(), &list);
              // Both windows go into one picture.
              captured = CaptureWindows({panel, DialogHwnd()}, &picture);
              // After the row click, the last step waits for the panel again and closes it.
              return ClickControl(RowButton(L"11"));
            },
            [this] { return PanelShown() && Click(L"cancel_btn"); }});
  ASSERT_TRUE(captured);
  // Saved as an artifact; the checks below read the picture held in memory.
  EXPECT_TRUE(SavePng(picture, ArtifactPath(L"protect_panel_node_list.png")));
  // Two 40-pixel rows on their light background, each with its house.
  EXPECT_EQ(list.bottom - list.top, 80);
  // At least 2 * 200 * 30 = 12000 pixels of the background colour lie inside the list's rectangle.
  EXPECT_GT(picture.Count(list, [](uint32_t p) { return p == 0xF4F4F4; }), 2 * 200 * 30);
  // More than 80 pixels, 40 for each row, must pass this colour test.
  EXPECT_GT(picture.Count(list,
                          [](uint32_t p) {
                            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                            return b > 150 && r < 120 && g < 180;
                          }),
            2 * 40);
}

}  // namespace
