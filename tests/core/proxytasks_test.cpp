// The VPN proxy switch with the real VPN connection behind it, made through
// the local web service: the tasks that point the engine at the connected
// node's proxy and back (and nowhere without a connection), the switch
// before every navigation while connected, a navigation in the middle of a
// cancel, the proxy's challenge answered for the connected node alone and
// without asking the service, and a switch the engine refuses.

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "core/iconmanager.h"
#include "core/processend.h"
#include "core/proxytasks.h"
#include "include/cef_request_context.h"
#include "include/cef_values.h"
#include "net/accountsession.h"
#include "tests/core/webclient_fixture.h"
#include "tests/support/net/local_service.h"

namespace {

class ProxyTasksTest : public WebClientTest {
 protected:
  void SetUp() override {
    WebClientTest::SetUp();
    if (HasFatalFailure()) return;
    UseWebService(&m_service);
    if (HasFatalFailure()) return;

    for (const char* path : {"/start", "/listed/a", "/listed/b", "/other", "/inner"})
      AddPage(path, std::string("<title>direct ") + path + "</title>");
    m_proxy.reset(new MiniHttpServer([this](const MiniHttpRequest& r) {
      std::string auth = r.Header("proxy-authorization");
      std::string expected;
      {
        std::lock_guard<std::mutex> hold(m_authLock);
        m_lastAuth = auth;
        expected = m_expectedAuth;
      }
      if (!expected.empty() && auth != expected) {
        MiniHttpResponse challenge = MiniHttpResponse::Status(407, "<title>proxy says no</title>");
        challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"zr-node\"");
        return challenge;
      }
      std::string frame =
          r.Path() == "/listed/framed" ? "<iframe src=\"" + m_server->Url("/inner") + "\"></iframe>" : "";
      return MiniHttpResponse::Html("<title>proxy " + r.Path() + "</title>" + frame);
    }));
    ASSERT_TRUE(m_proxy->Start());
    // Every node is this proxy.
    Json::Value state;
    state["anonymous_nodes"].append(Node(31, "127.0.0.1", m_proxy->Port()));
    state["nodes"].append(Node(11, "127.0.0.1", m_proxy->Port()));
    state["white_list"].append("localhost");
    ASSERT_TRUE(m_service.SetState(state));

    AccountSession::Instance()->SetWhiteListEnabled(false);  // as the start-up leaves it
    InstallEngineProxySwitch();
  }
  void TearDown() override {
    WebClientTest::TearDown();
    AccountSession::Instance()->SetProxySwitch(nullptr);
    if (m_proxy) m_proxy->Stop();
    m_service.Stop();
  }

  static Json::Value Node(int id, const std::string& ip, int port) {
    Json::Value node;
    node["id"] = id;
    node["country_id"] = 3;
    node["country"] = "韩国";
    node["ip"] = ip;
    node["area"] = "首尔";
    node["port"] = port;
    node["status"] = 1;
    return node;
  }
  // A tab showing the server's start page.
  Page* OpenStartPage() {
    Page* page = OpenPage(Url("/start"));
    return page && WaitLoaded(page) ? page : nullptr;
  }
  // An anonymous connection to the node, with the engine's traffic on it.
  void ConnectToTheNode() {
    AccountSession* session = AccountSession::Instance();
    ASSERT_EQ(0, session->ConnectAnonymous());
    ASSERT_EQ(0, session->ApplyProxy());
    ASSERT_TRUE(session->IsProxyApplied());
  }
  std::string ProxyAddress() const { return "127.0.0.1:" + std::to_string(m_proxy->Port()); }
  // The engine's "proxy" preference as "mode|server".
  std::string ProxyPreference() {
    std::string out = "unset";
    OnUiThread([&]() {
      CefRefPtr<CefValue> value = CefRequestContext::GetGlobalContext()->GetPreference("proxy");
      CefRefPtr<CefDictionaryValue> dict = value ? value->GetDictionary() : nullptr;
      if (dict) out = dict->GetString("mode").ToString() + "|" + dict->GetString("server").ToString();
    });
    return out;
  }
  // Points the engine at |server| ("ip:port", empty: direct) itself, as no
  // switch of the browser does without a connection.
  void PointEngineAt(const std::string& server) {
    OnUiThread([&]() {
      CefRefPtr<CefValue> value = CefValue::Create();
      CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
      dict->SetString("server", server);
      dict->SetString("mode", server.empty() ? "" : "fixed_servers");
      value->SetDictionary(dict);
      CefString error;
      EXPECT_TRUE(CefRequestContext::GetGlobalContext()->SetPreference("proxy", value, error));
    });
  }
  // Loads |url| in |page| and gives the title it got.
  std::wstring Load(Page* page, const std::wstring& url) {
    int ends = m_strip->LoadEnds(page);
    page->GetCefBody()->Navigate(url, L"", L"");
    if (!WaitLoaded(page, ends + 1)) return L"(timeout)";
    return page->GetTitle();
  }
  void ExpectAuth(const std::string& user, const std::wstring& token) {
    std::lock_guard<std::mutex> hold(m_authLock);
    m_expectedAuth = "Basic " + Base64(user + ":" + std::string(token.begin(), token.end()));
  }
  std::string LastAuth() {
    std::lock_guard<std::mutex> hold(m_authLock);
    return m_lastAuth;
  }

  LocalService m_service;
  std::unique_ptr<MiniHttpServer> m_proxy;
  std::mutex m_authLock;
  std::string m_expectedAuth;  // empty: the proxy asks for nothing
  std::string m_lastAuth;
};

TEST_F(ProxyTasksTest, PostedSwitchesMoveTrafficToTheNodeAndBack) {
  EXPECT_FALSE(PostConnectVpn());  // no browser yet: nothing to switch through
  Page* page = OpenStartPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(PostDisconnectVpn());
  ASSERT_EQ(ProxyPreference(), "|");
  // A node's address known, no connection open: a switch to the node,
  // posted or run on the engine's thread, switches to nothing.
  AccountSession* session = AccountSession::Instance();
  session->SetNodeIp(L"127.0.0.1");
  session->SetNodePort(std::to_wstring(m_proxy->Port()));
  ASSERT_TRUE(PostConnectVpn());
  EXPECT_EQ(ProxyPreference(), "|");
  CefRefPtr<CefBrowser> browser = BrowserOf(page);
  OnUiThread([&]() {
    CefRefPtr<ConnectVpn> task = new ConnectVpn(browser);
    task->Execute();
  });
  EXPECT_EQ(ProxyPreference(), "|");
  EXPECT_EQ(Load(page, Url("/listed/a")), L"direct /listed/a");
  EXPECT_EQ(m_proxy->CountPath("/listed/a"), 0);

  // Connected: the posted switches move traffic.
  ASSERT_EQ(0, session->ConnectAnonymous());
  ASSERT_EQ(ProxyPreference(), "|");
  ASSERT_TRUE(PostConnectVpn());
  EXPECT_EQ(ProxyPreference(), "fixed_servers|" + ProxyAddress());
  EXPECT_EQ(Load(page, Url("/other")), L"proxy /other");
  // Running it twice sets the same preference again.
  ASSERT_TRUE(PostConnectVpn());
  EXPECT_EQ(ProxyPreference(), "fixed_servers|" + ProxyAddress());
  ASSERT_TRUE(PostDisconnectVpn());
  EXPECT_EQ(ProxyPreference(), "|");
  ASSERT_EQ(0, session->CancelAnonymousConnection());
}

TEST_F(ProxyTasksTest, ConnectingMovesTheTabsOntoTheNodeAndCancellingBringsThemBack) {
  Page* page = OpenStartPage();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(ConnectToTheNode());
  AccountSession* session = AccountSession::Instance();
  std::wstring token = session->GetProxyToken();
  ASSERT_FALSE(token.empty());
  ExpectAuth("nobody", token);
  // The node's challenge is answered with the connection's token, for
  // nobody: no account is signed in.
  EXPECT_EQ(Load(page, Url("/anywhere")), L"proxy /anywhere");
  EXPECT_EQ(LastAuth(), m_expectedAuth);
  EXPECT_EQ(m_server->CountPath("/anywhere"), 0);

  ASSERT_EQ(0, session->CancelAnonymousConnection());
  EXPECT_FALSE(session->IsProxyApplied());
  // The disconnect is queued on the engine's thread; the next load is direct.
  EXPECT_EQ(ProxyPreference(), "|");
  EXPECT_EQ(Load(page, Url("/other")), L"direct /other");
  EXPECT_EQ(m_proxy->CountPath("/other"), 0);
}

TEST_F(ProxyTasksTest, WhileConnectedFaviconsAreNeverFetchedDirectly) {
  auto iconsSettled = []() { return IconManager::GetInstance()->InFlightForTesting() == 0; };
  Page* page = OpenStartPage();
  ASSERT_NE(page, nullptr);
  // Not connected: the page's icon is fetched from its server.
  ASSERT_TRUE(Pump([&]() { return m_server->CountPath("/favicon.ico") >= 1; }));
  ASSERT_TRUE(Pump(iconsSettled));
  int direct = m_server->CountPath("/favicon.ico");

  ASSERT_NO_FATAL_FAILURE(ConnectToTheNode());
  ExpectAuth("nobody", AccountSession::Instance()->GetProxyToken());
  // The page goes through the node; its icon is fetched neither directly
  // nor through the node, and the tab keeps its default images.
  EXPECT_EQ(Load(page, Url("/other")), L"proxy /other");
  EXPECT_EQ(page->GetFaviconUrl(), Url("/favicon.ico"));
  EXPECT_TRUE(Pump(iconsSettled));
  EXPECT_EQ(m_server->CountPath("/favicon.ico"), direct);
  EXPECT_EQ(m_proxy->CountPath("/favicon.ico"), 0);
  EXPECT_EQ(std::wstring(page->GetTab()->GetIcon()->GetNormalImage()), kDefaultIcon);
  ASSERT_EQ(0, AccountSession::Instance()->CancelAnonymousConnection());
}

TEST_F(ProxyTasksTest, SwitchTheEngineRefusesIsNotShownAsProtected) {
  Page* page = OpenStartPage();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(ConnectToTheNode());
  AccountSession* session = AccountSession::Instance();
  ASSERT_EQ(ProxyPreference(), "fixed_servers|" + ProxyAddress());

  // Off the engine's thread the engine refuses the preference: the
  // connection stays, but no longer counts as protected, and the engine is
  // told to drop the proxy.
  CefRefPtr<ConnectVpn> task = new ConnectVpn(BrowserOf(page));
  task->Execute();
  EXPECT_FALSE(session->IsProxyApplied());
  EXPECT_TRUE(session->IsConnected());
  EXPECT_EQ(ProxyPreference(), "|");

  // Without a browser to reach the engine through, nothing changes either.
  ASSERT_EQ(0, session->ApplyProxy());
  ASSERT_EQ(ProxyPreference(), "fixed_servers|" + ProxyAddress());
  OnUiThread([]() {
    CefRefPtr<ConnectVpn> orphan = new ConnectVpn(nullptr);
    orphan->Execute();
  });
  EXPECT_FALSE(session->IsProxyApplied());
  ASSERT_EQ(0, session->CancelAnonymousConnection());
}

TEST_F(ProxyTasksTest, WhileConnectedEveryNavigationFollowsTheWhiteList) {
  Page* page = OpenStartPage();
  ASSERT_NE(page, nullptr);
  AccountSession* session = AccountSession::Instance();
  session->SetWhiteListEnabled(true);
  ASSERT_EQ(0, session->LoadWhiteList());
  // Not connected: no navigation switches, not even for an unlisted address.
  PointEngineAt(ProxyAddress());
  EXPECT_EQ(Load(page, Url("/before")), L"proxy /before");
  EXPECT_EQ(ProxyPreference(), "fixed_servers|" + ProxyAddress());
  PointEngineAt("");

  ASSERT_EQ(0, session->ConnectAnonymous());
  ExpectAuth("nobody", session->GetProxyToken());
  EXPECT_EQ(Load(page, LocalhostUrl("/listed/a")), L"proxy /listed/a");
  EXPECT_EQ(Load(page, Url("/other")), L"direct /other");
  EXPECT_EQ(Load(page, LocalhostUrl("/listed/b")), L"proxy /listed/b");
  EXPECT_EQ(m_proxy->CountPath("/other"), 0);
  EXPECT_EQ(m_server->CountPath("/listed/b"), 0);

  // A sub-frame is checked on its own: a listed page's unlisted frame goes
  // direct.
  EXPECT_EQ(Load(page, LocalhostUrl("/listed/framed")), L"proxy /listed/framed");
  EXPECT_TRUE(Pump([&]() { return m_server->CountPath("/inner") >= 1; }));
  EXPECT_EQ(m_proxy->CountPath("/inner"), 0);

  // The navigations alone put the engine on the node, the proxy never
  // counted as applied: the cancel still switches the engine off.
  EXPECT_EQ(Load(page, LocalhostUrl("/listed/a")), L"proxy /listed/a");
  ASSERT_FALSE(session->IsProxyApplied());
  ASSERT_EQ(ProxyPreference(), "fixed_servers|" + ProxyAddress());
  ASSERT_EQ(0, session->CancelAnonymousConnection());
  EXPECT_EQ(ProxyPreference(), "|");
}

// The engine's own switch, with a navigation of a page run in the middle of
// a cancel: as the engine is told to go direct, once before the switch is
// posted and once after the engine has run it.
class SwitchWithNavigations : public VpnProxySwitch {
 public:
  bool PostConnect() override { return PostConnectVpn(); }
  bool PostDisconnect() override {
    if (navigate) navigate();
    bool posted = PostDisconnectVpn();
    if (navigate) navigate();
    return posted;
  }
  std::function<void()> navigate;
};

TEST_F(ProxyTasksTest, ANavigationRacingACancelNeverPutsTheNodeBack) {
  for (const char* path : {"/during", "/after"})
    AddPage(path, std::string("<title>direct ") + path + "</title>");
  Page* page = OpenStartPage();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(ConnectToTheNode());
  ASSERT_EQ(ProxyPreference(), "fixed_servers|" + ProxyAddress());
  std::vector<std::wstring> during;
  SwitchWithNavigations racing;
  racing.navigate = [&]() {
    OnUiThread([]() {});  // the switches posted so far have run
    during.push_back(Load(page, Url("/during")));
  };
  AccountSession* session = AccountSession::Instance();
  session->SetProxySwitch(&racing);
  ASSERT_EQ(0, session->CancelAnonymousConnection());
  InstallEngineProxySwitch();
  ASSERT_EQ(during.size(), 2u);
  // Once the engine went direct, the navigation stays direct.
  EXPECT_EQ(during[1], L"direct /during");
  EXPECT_EQ(ProxyPreference(), "|");
  EXPECT_EQ(Load(page, Url("/after")), L"direct /after");
  EXPECT_EQ(ProxyPreference(), "|");
  EXPECT_EQ(m_proxy->CountPath("/after"), 0);
}

TEST_F(ProxyTasksTest, SignedInUserAnswersTheNodeWithItsNameWithoutAskingTheService) {
  Page* page = OpenStartPage();
  ASSERT_NE(page, nullptr);
  AccountSession* session = AccountSession::Instance();
  session->SetUsername(L"tester");
  session->SetPassword(L"secret123");
  ASSERT_EQ(0, session->Login());
  ASSERT_EQ(0, session->FetchNodeList());
  ASSERT_EQ(0, session->ConnectFirstNode());
  ASSERT_EQ(0, session->ApplyProxy());
  ExpectAuth("tester", session->GetProxyToken());
  EXPECT_EQ(Load(page, Url("/other")), L"proxy /other");
  EXPECT_EQ(LastAuth(), m_expectedAuth);

  // The service now sends its profile answer a byte at a time and never
  // ends it; then it is gone. The node's challenge never waits for it.
  Json::Value trickle;
  trickle["code"] = 200;
  trickle["data"]["name"] = "tester";
  trickle["mode"] = "held";
  trickle["gate"] = "never opened";
  trickle["times"] = 10;
  ASSERT_TRUE(m_service.Program("/app/v1.0/user_info", trickle));
  const size_t asked = m_service.RequestsTo("/app/v1.0/user_info").size();
  EXPECT_EQ(Load(page, Url("/slow")), L"proxy /slow");
  EXPECT_EQ(LastAuth(), m_expectedAuth);
  EXPECT_EQ(m_service.RequestsTo("/app/v1.0/user_info").size(), asked);
  m_service.Stop();
  EXPECT_EQ(Load(page, Url("/gone")), L"proxy /gone");
  EXPECT_EQ(LastAuth(), m_expectedAuth);
  ASSERT_EQ(0, session->CancelConnection());
}

// Writes down how a challenge was answered.
class RecordingAuth : public CefAuthCallback {
 public:
  void Continue(const CefString& user, const CefString& password) override {
    answer = user.ToWString() + L":" + password.ToWString();
  }
  void Cancel() override { answer = L"cancelled"; }
  std::wstring answer;
  IMPLEMENT_REFCOUNTING(RecordingAuth);
};

TEST_F(ProxyTasksTest, ChallengeIsAnsweredOnlyForTheConnectedNode) {
  Json::Value state;
  state["anonymous_nodes"].append(Node(31, "10.0.0.7", 8080));
  state["nodes"].append(Node(11, "10.0.0.7", 8080));
  ASSERT_TRUE(m_service.SetState(state));
  AccountSession* session = AccountSession::Instance();
  struct Case {
    const char* name;
    bool connected;
    bool isProxy;
    const wchar_t* host;
    int port;
    bool login;
    const char* scheme;   // as the engine passes it, lower case
    const wchar_t* user;  // null: refused
  } cases[] = {
      {"not connected", false, true, L"10.0.0.7", 8080, false, "basic", nullptr},
      {"web server", true, false, L"10.0.0.7", 8080, false, "basic", nullptr},
      {"other proxy host", true, true, L"10.0.0.8", 8080, false, "basic", nullptr},
      {"other proxy port", true, true, L"10.0.0.7", 8081, false, "basic", nullptr},
      {"the node offering NTLM", true, true, L"10.0.0.7", 8080, false, "ntlm", nullptr},
      {"the node offering Negotiate", true, true, L"10.0.0.7", 8080, false, "negotiate", nullptr},
      {"the node offering no scheme", true, true, L"10.0.0.7", 8080, false, "", nullptr},
      {"the node", true, true, L"10.0.0.7", 8080, false, "basic", L"nobody"},
      {"the node offering Digest", true, true, L"10.0.0.7", 8080, false, "digest", L"nobody"},
      {"the node, signed in", true, true, L"10.0.0.7", 8080, true, "basic", L"tester"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.login) {
      session->SetUsername(L"tester");
      session->SetPassword(L"secret123");
      ASSERT_EQ(0, session->Login());
      ASSERT_EQ(0, session->FetchNodeList());
      ASSERT_EQ(0, session->ConnectFirstNode());
    } else if (c.connected) {
      ASSERT_EQ(0, session->ConnectAnonymous());
    }
    CefRefPtr<RecordingAuth> auth = new RecordingAuth();
    bool answered = WebClient::GetInstance()->GetAuthCredentials(nullptr, nullptr, c.isProxy, c.host, c.port,
                                                                 "zr-node", c.scheme, auth.get());
    EXPECT_EQ(answered, c.user != nullptr);
    EXPECT_EQ(auth->answer, c.user ? std::wstring(c.user) + L":" + session->GetProxyToken() : L"");
    if (session->IsConnected()) CancelVpnConnection();
  }
}

}  // namespace
