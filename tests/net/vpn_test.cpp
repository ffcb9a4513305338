/*
 * Tests AccountSession's VPN behaviour against the fake service of ProtectionServiceTest: node
 * lists and their grouping, ping measurement, connecting, applying and cancelling a proxy,
 * anonymous connections, answers to node proxy challenges, and races between threads.
 * FakeProxySwitch stands in for the engine. It records the proxy it was last set to and a log of
 * switch calls. VpnTest wires it into the session in SetUp and turns automatic ping measurement
 * off. Tests program the service's answers with ProgramBody or ProgramAnswer, then check what was
 * sent with Calls and what the service holds with its State. The second namespace holds the thread
 * entry points and job records for the concurrency tests.
 */
#include <windows.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/config.h"
#include "data/database.h"
#include "net/accountsession.h"
#include "net/vpnproxyswitch.h"
#include "tests/net/protection_fixture.h"

namespace {

// Endpoint paths passed to Calls and ProgramBody to count requests or program one endpoint's
// answer; they must match the paths the session requests.
const char kUserNodeList[] = "app/v1.2/user_node_list";
const char kAnonymousNodeList[] = "app/v1.1/no_login_user_node_list";
const char kConnect[] = "app/v1.0/connection_vpn_node";
const char kAnonymousConnect[] = "app/v1.0/no_login_connection_vpn_node";
const char kUserInfo[] = "app/v1.0/user_info";

// The engine side as the proxy tasks see it: each switch takes the node's
// address from the session when it runs, and only while connected.
class FakeProxySwitch : public VpnProxySwitch {
 public:
  // The session is not owned; the fixture declares the session before this object, so the session
  // outlives it.
  explicit FakeProxySwitch(AccountSession* session) : m_session(session) {}
  bool PostConnect() override {
    std::wstring server;
    // The address is read at switch time; when NodeServer gives nothing, proxy keeps its previous
    // value, yet the connect is still logged.
    if (m_session->NodeServer(&server)) proxy = server;
    log += L"connect " + proxy + L";";
    // The return value reports whether a browser exists; ProxyStateWithoutABrowser sets it false
    // to check the session still tracks the applied state.
    return hasBrowser;
  }
  bool PostDisconnect() override {
    // Tests compare proxy with empty text to see that a disconnect reached the engine.
    proxy.clear();
    log += L"disconnect;";
    return hasBrowser;
  }

  std::wstring proxy;  // what the engine's proxy is set to, empty: direct
  // Semicolon-terminated record of switch calls in order, for example "disconnect;" after
  // switching nodes.
  std::wstring log;
  bool hasBrowser = true;

 private:
  AccountSession* m_session;
};

class VpnTest : public ProtectionServiceTest {
 protected:
  void SetUp() override {
    ProtectionServiceTest::SetUp();
    // Runs after the base SetUp so the service exists; with pings off, a test decides when
    // measurement happens.
    session.SetProxySwitch(&engine);
    session.SetAutoMeasurePingsForTesting(false);
  }
  void SignIn() {
    session.SetUsername(L"tester");
    session.SetPassword(L"secret123");
    // A fatal assertion here only returns from this helper, so a failed login shows up through the
    // caller's next assertions.
    ASSERT_EQ(0, session.Login());
  }
  // Connections the service holds open, as "node/user" texts.
  std::vector<std::string> OpenConnections() {
    std::vector<std::string> out;
    Json::Value state = service.State();
    for (const Json::Value& c : state["connections"]) {
      // A connection with a null user id is an anonymous one and reads "-", so anonymous node 31
      // gives "31/-" and user 1001 on node 11 gives "11/1001".
      out.push_back(c["node_id"].asString() + "/" + (c["user_id"].isNull() ? "-" : c["user_id"].asString()));
    }
    return out;
  }

  AccountSession session;
  // Built after session, which it points to, and destroyed before it.
  FakeProxySwitch engine{&session};
};

TEST_F(VpnTest, SignedInListIsGroupedByCountryAndArea) {
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  std::vector<NodeRecord> nodes = session.GetNodeList();
  ASSERT_EQ(3u, nodes.size());
  EXPECT_EQ(L"11", nodes[0][L"id"]);
  EXPECT_EQ(L"127.0.0.1", nodes[0][L"ip"]) << "the address arrives sealed";
  EXPECT_EQ(L"北京", nodes[0][L"area"]);
  EXPECT_EQ(L"中国", nodes[0][L"country"]);
  EXPECT_EQ(L"18011", nodes[0][L"port"]);
  // Indexing an absent key yields empty text without inserting it, as the Has check confirms.
  EXPECT_EQ(L"", nodes[0][L"missing"]);
  EXPECT_FALSE(nodes[0].Has(L"missing"));
  // A fetch must also leave something stored under the vpnnodelist info key.
  EXPECT_NE(L"<none>", Info(L"vpnnodelist"));

  Json::Value calls = Calls(kUserNodeList);
  ASSERT_EQ(1u, calls.size());
  // The list request carries the signed-in user's id and a non-empty token.
  EXPECT_EQ("1001", Field(calls[0], "id"));
  EXPECT_FALSE(Field(calls[0], "token").empty());

  std::vector<CountryRecord> countries = session.GetCountries();
  // Countries are derived from the nodes: country 1 has two areas, 11 and 12, country 2 has one,
  // hence region_num "2" and "1".
  ASSERT_EQ(2u, countries.size());
  EXPECT_EQ(L"1", countries[0][L"country_id"]);
  EXPECT_EQ(L"2", countries[0][L"region_num"]);
  EXPECT_EQ(L"美国", countries[1][L"country"]);
  EXPECT_EQ(L"1", countries[1][L"region_num"]);
  std::vector<AreaRecord> areas = session.GetAreas(L"1");
  ASSERT_EQ(2u, areas.size());
  EXPECT_EQ(L"12", areas[1][L"id"]);
  EXPECT_EQ(L"上海", areas[1][L"area"]);
  // An unknown country id gives an empty list, not an error.
  EXPECT_TRUE(session.GetAreas(L"9").empty());

  struct Flag {
    const wchar_t* id;
    const wchar_t* file;
  } flags[] = {{L"1", L"CN.png"}, {L"02", L"US.png"}, {L"3", L"KR.png"},
               {L"4", L"JP.png"}, {L"5", L""},        {L"x", L""}};
  // "02" maps like "2"; an unmapped id such as "5" and a non-numeric "x" both give empty text.
  for (const Flag& f : flags) EXPECT_EQ(f.file, AccountSession::GetCountryFlag(f.id));
}

TEST_F(VpnTest, AreaPingIsAMeasurementOrNothing) {
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  // Before any measurement an area's ping is empty, not a placeholder.
  for (const AreaRecord& area : session.GetAreas(L"1")) EXPECT_EQ(L"", area[L"ping"]);
  session.MeasureNodePings();
  // A measurement reads "Ping", a full-width colon, digits, then "ms".
  std::wregex measured(L"Ping\uFF1A[0-9]+ms");
  for (const AreaRecord& area : session.GetAreas(L"1")) {
    EXPECT_TRUE(std::regex_match(area[L"ping"], measured))
        << std::string(area[L"ping"].begin(), area[L"ping"].end());
  }
}

TEST_F(VpnTest, FetchedListMeasuresItsNodesOnItsOwn) {
  // With automatic measurement on, the fetch starts measuring by itself; nothing in the test calls
  // MeasureNodePings.
  session.SetAutoMeasurePingsForTesting(true);
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  std::wregex measured(L"Ping\uFF1A[0-9]+ms");
  bool done = false;
  // Polls at most 200 times, 50 ms apart, about ten seconds, for area 2's single node to carry a
  // measurement.
  for (int i = 0; i < 200 && !done; ++i) {
    std::vector<AreaRecord> areas = session.GetAreas(L"2");
    done = areas.size() == 1 && std::regex_match(areas[0][L"ping"], measured);
    if (!done) Sleep(50);
  }
  EXPECT_TRUE(done);
}

TEST_F(VpnTest, ListAnswersThatAreNotListsKeepTheOldOne) {
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  struct Case {
    const char* body;
    int result;
  } cases[] = {
      {R"({"code":200,"data":{"id":1}})", -1},
      {R"({"code":403,"message":"no access"})", -3},
      {R"({"code":500})", -1},
      {"[1,2", -1},
  };
  // Success with object data, a 500 and broken JSON each give -1, a 403 gives -3; in every case
  // the three nodes from the first fetch remain.
  for (const Case& c : cases) {
    ASSERT_TRUE(ProgramBody(kUserNodeList, c.body));
    EXPECT_EQ(c.result, session.FetchNodeList()) << c.body;
    EXPECT_EQ(3u, session.GetNodeList().size()) << c.body;
  }
}

TEST_F(VpnTest, ConnectApplyAndCancelMoveTheProxy) {
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  ASSERT_EQ(0, session.ConnectFirstNode());
  EXPECT_TRUE(session.IsConnected());
  // Connecting alone does not touch the engine; ApplyProxy does.
  EXPECT_FALSE(session.IsProxyApplied());
  EXPECT_EQ(L"11", session.GetConnectedNodeId());
  EXPECT_FALSE(session.GetProxyToken().empty());
  EXPECT_EQ(L"127.0.0.1", session.GetNodeIp());
  EXPECT_EQ(L"18011", session.GetNodePort());
  EXPECT_EQ(std::vector<std::string>{"11/1001"}, OpenConnections());

  ASSERT_EQ(0, session.ApplyProxy());
  EXPECT_TRUE(session.IsProxyApplied());
  // The engine gets the node's address as ip:port.
  EXPECT_EQ(L"127.0.0.1:18011", engine.proxy);

  ASSERT_EQ(0, session.CancelConnection());
  EXPECT_FALSE(session.IsConnected());
  EXPECT_FALSE(session.IsProxyApplied());
  EXPECT_EQ(L"", engine.proxy);
  EXPECT_EQ(L"", session.GetProxyToken());
  EXPECT_TRUE(OpenConnections().empty());
  // Nothing to apply without a connection.
  EXPECT_EQ(0, session.ApplyProxy());
  EXPECT_FALSE(session.IsProxyApplied());
  EXPECT_EQ(L"", engine.proxy);
}

TEST_F(VpnTest, ConnectingElsewhereEndsTheOldConnectionFirst) {
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  ASSERT_EQ(0, session.ConnectNode(L"11"));
  // The node's address is set by hand here instead of being taken from the list.
  session.SetNodeIp(L"127.0.0.1");
  session.SetNodePort(L"18011");
  ASSERT_EQ(0, session.ApplyProxy());
  engine.log.clear();

  ASSERT_EQ(0, session.ConnectNode(L"21"));
  EXPECT_EQ(std::vector<std::string>{"21/1001"}, OpenConnections()) << "the service holds only the new one";
  // Switching posts only a disconnect; the new node waits for ApplyProxy, which is why the applied
  // flag is false next.
  EXPECT_EQ(L"disconnect;", engine.log);
  EXPECT_TRUE(session.IsConnected());
  EXPECT_FALSE(session.IsProxyApplied());
  // Node 21's port is set by hand before applying, so the engine shows 18021.
  session.SetNodePort(L"18021");
  ASSERT_EQ(0, session.ApplyProxy());
  EXPECT_EQ(L"127.0.0.1:18021", engine.proxy);
}

TEST_F(VpnTest, FailedConnectLeavesNoProxy) {
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  session.SetNodeIp(L"127.0.0.1");
  session.SetNodePort(L"18011");
  struct Case {
    const char* what;
    const char* body;  // programmed answer; null: the service's own
    const wchar_t* node;
    int result;
  } cases[] = {
      {"unknown node", nullptr, L"99", -1},
      {"no time left", R"({"code":421,"message":"no time"})", L"12", -2},
      {"no proxy token", R"({"code":200,"data":{}})", L"12", -1},
      {"not JSON", "<html>", L"12", -1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(0, session.ConnectNode(L"11")) << c.what;
    ASSERT_EQ(0, session.ApplyProxy()) << c.what;
    ASSERT_EQ(L"127.0.0.1:", engine.proxy.substr(0, 10)) << c.what;
    if (c.body) {
      ASSERT_TRUE(ProgramBody(kConnect, c.body)) << c.what;
    }
    // A failed connect also ends the connection that existed: nothing connected, the proxy
    // removed, the service holding no connection.
    EXPECT_EQ(c.result, session.ConnectNode(c.node)) << c.what;
    EXPECT_FALSE(session.IsConnected()) << c.what;
    EXPECT_FALSE(session.IsProxyApplied()) << c.what;
    EXPECT_EQ(L"", engine.proxy) << c.what;
    EXPECT_TRUE(OpenConnections().empty()) << c.what;
  }
  // The first node of the list answers 421 too: ConnectFirstNode reports a
  // plain failure.
  ASSERT_TRUE(ProgramBody(kConnect, R"({"code":421})"));
  // The same 421 that gives -2 from ConnectNode gives -1 from ConnectFirstNode.
  EXPECT_EQ(-1, session.ConnectFirstNode());
}

TEST_F(VpnTest, TheNodesAddressIsSetInTheStepThatConnects) {
  // Every address goes through the node.
  session.SetWhiteListEnabled(false);
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  const std::wstring url = L"http://site.example/";
  // What the engine's readers get the moment a connect has marked the
  // session connected: the new node's address and token already, never
  // the old node's address or none.
  struct Seen {
    bool routed = false;
    std::wstring server;
    std::wstring token;
    bool answered = false;
    std::wstring answerToken;
  } seen;
  std::wstring expectedServer;
  // The observer runs when a connect marks the session connected, capturing what the engine's
  // readers would get at that moment.
  session.SetConnectObserverForTesting([&]() {
    std::wstring user;
    seen.routed = session.NodeProxyFor(url, &seen.server, &user, &seen.token);
    int port = _wtoi(expectedServer.substr(expectedServer.find(L':') + 1).c_str());
    seen.answered = session.NodeProxyAnswer(L"127.0.0.1", port, &user, &seen.answerToken);
  });
  struct Case {
    const wchar_t* node;
    const wchar_t* server;   // the node's proxy
    const wchar_t* earlier;  // the proxy of the node connected before, if another
  } cases[] = {
      {L"11", L"127.0.0.1:18011", nullptr},
      {L"21", L"127.0.0.1:18021", L"18011"},
      {L"12", L"127.0.0.1:18012", L"18021"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.node, c.node + wcslen(c.node)));
    // Nothing but the connect: the address comes with it.
    seen = Seen();
    expectedServer = c.server;
    ASSERT_EQ(0, session.ConnectNode(c.node));
    std::wstring token = session.GetProxyToken();
    ASSERT_FALSE(token.empty());
    EXPECT_TRUE(seen.routed);
    EXPECT_EQ(c.server, seen.server);
    EXPECT_EQ(token, seen.token);
    EXPECT_TRUE(seen.answered);
    EXPECT_EQ(token, seen.answerToken);
    std::wstring server, user, password;
    ASSERT_TRUE(session.NodeProxyFor(url, &server, &user, &password));
    EXPECT_EQ(c.server, server);
    EXPECT_EQ(token, password);
    // The node's own proxy gets the token; the node of before gets nothing.
    std::wstring port = std::wstring(c.server).substr(10);
    EXPECT_TRUE(session.NodeProxyAnswer(L"127.0.0.1", _wtoi(port.c_str()), &user, &password));
    EXPECT_EQ(token, password);
    if (c.earlier) {
      password.clear();
      // The previous node's port is refused and the password is left untouched.
      EXPECT_FALSE(session.NodeProxyAnswer(L"127.0.0.1", _wtoi(c.earlier), &user, &password));
      EXPECT_EQ(L"", password);
    }
  }
  // A node the service does not know: no connection, and nothing for any
  // proxy.
  EXPECT_EQ(-1, session.ConnectNode(L"99"));
  EXPECT_FALSE(session.IsConnected());
  std::wstring server, user, password;
  EXPECT_FALSE(session.NodeProxyFor(url, &server, &user, &password));
  EXPECT_FALSE(session.NodeProxyAnswer(L"127.0.0.1", 18012, &user, &password));
}

TEST_F(VpnTest, TheNodesChallengeIsAnsweredFromTheHeldAccountWithoutAskingTheService) {
  session.SetWhiteListEnabled(false);
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  ASSERT_EQ(0, session.ConnectNode(L"11"));
  // Another session restores the saved sign-in and connects too; a third
  // holds no account and connects anonymously.
  AccountSession restored;
  restored.SetWhiteListEnabled(false);
  restored.SetAutoMeasurePingsForTesting(false);
  // This session takes the signed-in account from the saved database entries, not from a login
  // call.
  ASSERT_TRUE(restored.RestoreLogin());
  ASSERT_EQ(0, restored.FetchNodeList());
  ASSERT_EQ(0, restored.ConnectNode(L"21"));
  AccountSession stranger;
  stranger.SetWhiteListEnabled(false);
  stranger.SetAutoMeasurePingsForTesting(false);
  // Anonymous connections go to node 31 on port 18031.
  ASSERT_EQ(0, stranger.ConnectAnonymous());
  struct Connected {
    AccountSession* session;
    int port;
    bool holdsAccount;
  } connected[] = {{&session, 18011, true}, {&restored, 18021, true}, {&stranger, 18031, false}};

  // From now on the service sends its profile answer a byte at a time and
  // never ends it: a challenge that asked would wait for it.
  Json::Value trickle;
  trickle["code"] = 200;
  trickle["data"]["name"] = "tester";
  trickle["mode"] = "held";
  trickle["gate"] = "never opened";
  ASSERT_TRUE(ProgramAnswer(kUserInfo, trickle, 50));
  // Remembers the request count so the end of the test can show no challenge reached the profile
  // endpoint.
  const size_t asked = Calls(kUserInfo).size();

  struct Case {
    const char* what;
    bool serviceGone;
    const wchar_t* key;  // the saved sign-in's key changed, null: none
    std::wstring value;
    bool passes;  // the saved sign-in still passes the local checks
  } cases[] = {
      {"the service slow", false, nullptr, L"", true},
      {"the service gone", true, nullptr, L"", true},
      {"signed in twelve hours and a second ago", false, L"vpnlogintime",
       std::to_wstring(static_cast<long long>(time(nullptr)) - 12 * 60 * 60 - 1), false},
      {"signed out", false, L"vpnlogintime", L"0", false},
      {"no user id", false, L"vpnuserid", L"", false},
      {"no user name", false, L"vpnusername", L"", false},
      {"no token", false, L"vpnusertoken", L"", false},
      {"a token that does not unprotect", false, L"vpnusertoken", L"bm90IHByb3RlY3RlZA==", false},
  };
  const std::wstring serviceUrl = Config::Instance()->Get(L"app/apiurl");
  Database* db = Database::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the stored value so it can be put back after the case.
    std::wstring saved = c.key ? Info(c.key) : L"";
    if (c.key) {
      ASSERT_EQ(0, db->SetInfo(c.key, c.value));
    }
    // Nothing listens on the discard port.
    if (c.serviceGone) Config::Instance()->Set(L"app/apiurl", L"http://127.0.0.1:9/");
    for (const Connected& on : connected) {
      std::wstring user, password;
      EXPECT_TRUE(on.session->NodeProxyAnswer(L"127.0.0.1", on.port, &user, &password)) << on.port;
      // The user name is "tester" only when the saved sign-in passes and the session holds an
      // account; otherwise it is "nobody".
      EXPECT_EQ(c.passes && on.holdsAccount ? L"tester" : L"nobody", user) << on.port;
      // The password is each session's own proxy token whatever the saved sign-in holds.
      EXPECT_EQ(on.session->GetProxyToken(), password) << on.port;
      std::wstring server;
      user.clear();
      EXPECT_TRUE(on.session->NodeProxyFor(L"http://site.example/", &server, &user, &password)) << on.port;
      EXPECT_EQ(c.passes && on.holdsAccount ? L"tester" : L"nobody", user) << on.port;
    }
    // Restores the service address each round so the next case reaches the service again.
    Config::Instance()->Set(L"app/apiurl", serviceUrl);
    if (c.key) {
      ASSERT_EQ(0, db->SetInfo(c.key, saved));
    }
  }
  EXPECT_EQ(asked, Calls(kUserInfo).size()) << "no challenge asked the service";
}

TEST_F(VpnTest, EmptyListConnectsNowhereWithoutARequest) {
  // With no fetched list, the connect fails with -1 before any request is sent.
  EXPECT_EQ(-1, session.ConnectFirstNode());
  EXPECT_EQ(0u, Calls(kConnect).size());
}

TEST_F(VpnTest, AnonymousConnectionKeepsItsFirstNode) {
  ASSERT_EQ(0, session.ConnectAnonymous());
  EXPECT_EQ(L"31", session.GetAnonymousNode()[L"id"]);
  EXPECT_EQ(L"首尔", session.GetAnonymousNode()[L"area"]);
  EXPECT_EQ(L"127.0.0.1", session.GetNodeIp());
  EXPECT_EQ(L"18031", session.GetNodePort());
  // An anonymous connection has no user, hence "31/-".
  EXPECT_EQ(std::vector<std::string>{"31/-"}, OpenConnections());
  ASSERT_EQ(0, session.ApplyProxy());
  EXPECT_EQ(L"127.0.0.1:18031", engine.proxy);

  // A later list with other nodes changes nothing.
  Json::Value state;
  state["anonymous_nodes"][0]["id"] = 32;
  state["anonymous_nodes"][0]["country_id"] = 4;
  state["anonymous_nodes"][0]["country"] = "日本";
  state["anonymous_nodes"][0]["ip"] = "127.0.0.3";
  state["anonymous_nodes"][0]["area"] = "东京";
  state["anonymous_nodes"][0]["port"] = 18032;
  state["anonymous_nodes"][0]["status"] = 1;
  // Replaces the service's anonymous list with a single node 32; the session's chosen node must
  // still be 31 after fetching it.
  ASSERT_TRUE(service.SetState(state));
  EXPECT_EQ(0, session.FetchAnonymousNodeList());
  EXPECT_EQ(L"31", session.GetAnonymousNode()[L"id"]);

  ASSERT_EQ(0, session.CancelAnonymousConnection());
  EXPECT_FALSE(session.IsConnected());
  EXPECT_EQ(L"", engine.proxy);
  EXPECT_TRUE(OpenConnections().empty());
}

TEST_F(VpnTest, AnonymousFailures) {
  // No access at all.
  ASSERT_TRUE(ProgramBody(kAnonymousNodeList, R"({"code":403})"));
  // A 403 on the anonymous list makes the anonymous connect return -3.
  EXPECT_EQ(-3, session.ConnectAnonymous());
  // An empty list is a list, but there is nothing to connect to.
  ASSERT_TRUE(ProgramBody(kAnonymousNodeList, R"({"code":200,"data":[]})", 2));
  EXPECT_EQ(0, session.FetchAnonymousNodeList());
  // With an empty list the connect fails with -1 and sends no connect request.
  EXPECT_EQ(-1, session.ConnectAnonymous());
  EXPECT_EQ(0u, Calls(kAnonymousConnect).size());
  // No time left for anonymous users.
  ASSERT_TRUE(ProgramBody(kAnonymousConnect, R"({"code":421})"));
  // A 421 on the anonymous connect gives -1, not the -2 ConnectNode gives.
  EXPECT_EQ(-1, session.ConnectAnonymous());
  EXPECT_FALSE(session.IsConnected());
}

TEST_F(VpnTest, SigningInEndsAnAnonymousConnection) {
  ASSERT_EQ(0, session.ConnectAnonymous());
  ASSERT_EQ(0, session.ApplyProxy());
  SignIn();
  // Signing in cancels the anonymous connection and removes the engine's proxy.
  EXPECT_FALSE(session.IsConnected());
  EXPECT_EQ(L"", engine.proxy);
  EXPECT_TRUE(OpenConnections().empty()) << "cancelled through the anonymous call";
}

TEST_F(VpnTest, ProxyStateWithoutABrowser) {
  engine.hasBrowser = false;
  ASSERT_EQ(0, session.ConnectAnonymous());
  // Without a browser ApplyProxy still returns 0 and records the proxy as applied.
  EXPECT_EQ(0, session.ApplyProxy());
  EXPECT_TRUE(session.IsProxyApplied());
  session.SetProxySwitch(nullptr);
  // With no switch at all, removing and applying still succeed and only update the flag.
  EXPECT_EQ(0, session.RemoveProxy());
  EXPECT_FALSE(session.IsProxyApplied());
  EXPECT_EQ(0, session.ApplyProxy());
  EXPECT_TRUE(session.IsProxyApplied());
}

TEST_F(VpnTest, CheckDurationFailsOnlyOnARefusal) {
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  ASSERT_EQ(0, session.ConnectFirstNode());
  EXPECT_TRUE(session.CheckDuration());
  ASSERT_TRUE(ProgramBody("app/v1.0/check_duration", R"({"code":421})"));
  // Only a 421 refusal makes CheckDuration false.
  EXPECT_FALSE(session.CheckDuration());
  ASSERT_TRUE(ProgramBody("app/v1.0/check_duration", "garbage"));
  // An answer that cannot be parsed counts as time still left.
  EXPECT_TRUE(session.CheckDuration());
}

}  // namespace

namespace {

// The thread writes result; the test reads it only after WaitForSingleObject has returned.
struct ConnectJob {
  AccountSession* session;
  int result;
};

// Thread entry point that connects node 11 once.
DWORD WINAPI ConnectOnAThread(LPVOID argument) {
  ConnectJob* job = static_cast<ConnectJob*>(argument);
  job->result = job->session->ConnectNode(L"11");
  return 0;
}

struct SwitchJob {
  AccountSession* session;
  int rounds;
  // What each connect gave, read by the one thread that connects: the
  // proxy token and the port of the node it belongs to.
  std::map<std::wstring, std::wstring> portOfToken;
  int failures = 0;
  // Set through InterlockedExchange and polled with InterlockedCompareExchange as an atomic read.
  volatile LONG done = 0;
};

DWORD WINAPI SwitchNodes(LPVOID argument) {
  SwitchJob* job = static_cast<SwitchJob*>(argument);
  const wchar_t* const nodes[] = {L"11", L"21"};
  for (int i = 0; i < job->rounds; ++i) {
    // Alternates nodes 11 and 21, so each round switches away from the node connected before.
    if (job->session->ConnectNode(nodes[i % 2]) != 0) {
      ++job->failures;
      continue;
    }
    job->portOfToken[job->session->GetProxyToken()] = job->session->GetNodePort();
  }
  InterlockedExchange(&job->done, 1);
  return 0;
}

TEST_F(VpnTest, AProxyChallengeRacingANodeSwitchNeverGetsAnotherNodesToken) {
  session.SetWhiteListEnabled(false);
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  // Fields in order: session, 40 rounds, an empty map, no failures, not done.
  SwitchJob job{&session, 40, {}, 0, 0};
  HANDLE thread = CreateThread(nullptr, 0, SwitchNodes, &job, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  // Meanwhile the engine's navigations ask for the route and answer the
  // challenges of both nodes' proxies, as fast as they can.
  struct Seen {
    std::wstring port;
    std::wstring token;
  };
  std::vector<Seen> seen;
  // portOfToken is only read after the thread has been joined, so this loop touches only the
  // session.
  while (InterlockedCompareExchange(&job.done, 0, 0) == 0) {
    std::wstring server, user, password;
    if (session.NodeProxyFor(L"http://site.example/", &server, &user, &password))
      seen.push_back({server.substr(server.find(L':') + 1), password});
    for (int port : {18011, 18021}) {
      if (session.NodeProxyAnswer(L"127.0.0.1", port, &user, &password))
        seen.push_back({std::to_wstring(port), password});
    }
  }
  // Waits up to two minutes for the switching thread to end.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 120000));
  CloseHandle(thread);
  EXPECT_EQ(0, job.failures);
  // Forty distinct tokens mean each connect got a fresh one.
  ASSERT_EQ(40u, job.portOfToken.size());
  EXPECT_FALSE(seen.empty());
  int wrong = 0;
  for (const Seen& s : seen) {
    auto it = job.portOfToken.find(s.token);
    // Every token the session handed out is one of a connection to the
    // node it went to.
    if (it == job.portOfToken.end() || it->second != s.port) ++wrong;
  }
  EXPECT_EQ(0, wrong) << "of " << seen.size();
}

TEST_F(VpnTest, ReadersDoNotWaitForARequestInFlight) {
  SignIn();
  ASSERT_EQ(0, session.FetchNodeList());
  Json::Value slow;
  slow["code"] = 200;
  slow["data"]["proxy_token"] = "slow-token";
  slow["delay"] = 5;
  ASSERT_TRUE(ProgramAnswer(kConnect, slow));
  // Result starts at 1, so a thread that never finished is not mistaken for success.
  ConnectJob job{&session, 1};
  HANDLE thread = CreateThread(nullptr, 0, ConnectOnAThread, &job, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  // Once the service holds the request, the engine's reads still answer.
  bool arrived = false;
  // Polls up to 400 times, 25 ms apart, about ten seconds, until the service has received the
  // connect request.
  for (int i = 0; i < 400 && !arrived; ++i) {
    arrived = Calls(kConnect).size() == 1;
    if (!arrived) Sleep(25);
  }
  ASSERT_TRUE(arrived);
  // While the request is pending, the reads and the setter below return without waiting for it.
  EXPECT_FALSE(session.IsConnected());
  EXPECT_EQ(L"", session.GetProxyToken());
  EXPECT_EQ(L"tester", session.GetUsername());
  session.SetSelectedNodeId(L"12");
  // A zero timeout shows the connect thread is still inside its request.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 0)) << "the request is still running";
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 60000));
  CloseHandle(thread);
  EXPECT_EQ(0, job.result);
  EXPECT_EQ(L"slow-token", session.GetProxyToken());
  // The selection made during the request survives the connect's completion.
  EXPECT_EQ(L"12", session.GetSelectedNodeId());
}

}  // namespace
