// The VPN proxy switch: the tasks that point the engine at the connected
// node's proxy and back, the switch before every navigation while connected,
// and the proxy's challenge answered for the connected node alone.

#include "core/proxytasks.h"
#include "include/cef_request_context.h"
#include "include/cef_values.h"
#include "tests/core/webclient_fixture.h"

namespace {

class ProxyTasksTest : public WebClientTest {
 protected:
  void SetUp() override {
    WebClientTest::SetUp();
    for (const char* path : {"/start", "/listed/a", "/listed/b", "/other", "/listed/inner"})
      AddPage(path, std::string("<title>direct ") + path + "</title>");
    AddPage("/listed/framed", "<title>framed</title><iframe src=\"/listed/inner\"></iframe>");
    m_proxy.reset(new MiniHttpServer([this](const MiniHttpRequest& r) {
      std::string expected = m_expectedAuth;
      if (!expected.empty() && r.Header("proxy-authorization") != expected) {
        MiniHttpResponse challenge = MiniHttpResponse::Status(407, "<title>proxy says no</title>");
        challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"zr-node\"");
        return challenge;
      }
      std::string frame = r.Path() == "/listed/framed" ? "<iframe src=\"/listed/inner\"></iframe>" : "";
      return MiniHttpResponse::Html("<title>proxy " + r.Path() + "</title>" + frame);
    }));
    ASSERT_TRUE(m_proxy->Start());
  }
  void TearDown() override {
    WebClientTest::TearDown();
    m_proxy->Stop();
  }
  std::wstring ProxyPort() const { return std::to_wstring(m_proxy->Port()); }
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
  // Loads |path| in |page| and gives the title it got.
  std::wstring Load(FakePage* page, const std::string& path) {
    size_t before = page->titles.size();
    page->body->Navigate(Url(path), L"", L"");
    if (!PumpUntil([&]() { return page->titles.size() > before && !page->loading.back(); }))
      return L"(timeout)";
    return page->titles.back();
  }
  size_t SwitchCount() { return m_world->ProxySwitches().size(); }

  std::unique_ptr<MiniHttpServer> m_proxy;
  std::string m_expectedAuth;  // empty: the proxy asks for nothing
};

TEST_F(ProxyTasksTest, PostedSwitchesMoveTrafficToTheNodeAndBack) {
  EXPECT_FALSE(PostConnectVpn());  // no browser yet: nothing to switch through
  FakePage* page = OpenPage(Url("/start"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  m_world->SetVpn(false, L"127.0.0.1", ProxyPort(), L"token");

  ASSERT_TRUE(PostConnectVpn());
  ASSERT_TRUE(PumpUntil([&]() { return SwitchCount() == 1; }));
  EXPECT_EQ(m_world->ProxySwitches().back(), std::make_pair(true, true));
  EXPECT_EQ(ProxyPreference(), "fixed_servers|127.0.0.1:" + std::to_string(m_proxy->Port()));
  EXPECT_EQ(Load(page, "/other"), L"proxy /other");

  // Running it twice sets the same preference again.
  ASSERT_TRUE(PostConnectVpn());
  ASSERT_TRUE(PumpUntil([&]() { return SwitchCount() == 2; }));
  EXPECT_EQ(ProxyPreference(), "fixed_servers|127.0.0.1:" + std::to_string(m_proxy->Port()));

  ASSERT_TRUE(PostDisconnectVpn());
  ASSERT_TRUE(PumpUntil([&]() { return SwitchCount() == 3; }));
  EXPECT_EQ(m_world->ProxySwitches().back(), std::make_pair(false, true));
  EXPECT_EQ(ProxyPreference(), "|");
  EXPECT_EQ(Load(page, "/listed/a"), L"direct /listed/a");
  EXPECT_EQ(m_proxy->CountPath("/listed/a"), 0);
}

TEST_F(ProxyTasksTest, SwitchOffTheEngineThreadIsRefusedAndReported) {
  FakePage* page = OpenPage(Url("/start"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  m_world->SetVpn(false, L"127.0.0.1", ProxyPort(), L"token");
  std::string before = ProxyPreference();

  CefRefPtr<ConnectVpn> task = new ConnectVpn(BrowserOf(page));
  task->Execute();  // on the main thread: the engine does not take it
  ASSERT_EQ(SwitchCount(), 1u);
  EXPECT_EQ(m_world->ProxySwitches().back(), std::make_pair(true, false));
  EXPECT_EQ(ProxyPreference(), before);

  // Without a browser to reach the engine through, nothing changes either.
  OnUiThread([]() {
    CefRefPtr<ConnectVpn> orphan = new ConnectVpn(nullptr);
    orphan->Execute();
  });
  EXPECT_EQ(m_world->ProxySwitches().back(), std::make_pair(true, false));
  EXPECT_EQ(ProxyPreference(), before);
  EXPECT_EQ(Load(page, "/other"), L"direct /other");
}

TEST_F(ProxyTasksTest, WhileConnectedEveryNavigationFollowsTheWhiteList) {
  FakePage* page = OpenPage(Url("/start"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  EXPECT_EQ(SwitchCount(), 0u);  // not connected: no switch at all

  m_expectedAuth = "Basic " + Base64("nobody:tok-123");
  m_world->SetVpn(true, L"127.0.0.1", ProxyPort(), L"tok-123");
  m_world->inWhiteList = [](const std::wstring& url) { return url.find(L"/listed/") != std::wstring::npos; };

  EXPECT_EQ(Load(page, "/listed/a"), L"proxy /listed/a");
  EXPECT_EQ(m_world->ProxySwitches().back(), std::make_pair(true, true));
  EXPECT_EQ(Load(page, "/other"), L"direct /other");
  EXPECT_EQ(m_world->ProxySwitches().back(), std::make_pair(false, true));
  EXPECT_EQ(Load(page, "/listed/b"), L"proxy /listed/b");
  EXPECT_EQ(m_proxy->CountPath("/other"), 0);
  EXPECT_EQ(m_server->CountPath("/listed/b"), 0);

  // A sub-frame is checked as well: one switch per frame.
  size_t before = SwitchCount();
  EXPECT_EQ(Load(page, "/listed/framed"), L"proxy /listed/framed");
  EXPECT_TRUE(PumpUntil([&]() { return m_proxy->CountPath("/listed/inner") >= 1; }));
  EXPECT_EQ(SwitchCount(), before + 2);
}

TEST_F(ProxyTasksTest, SignedInUserAnswersTheNodeWithItsName) {
  FakePage* page = OpenPage(Url("/start"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  m_expectedAuth = "Basic " + Base64("alice:tok-9");
  m_world->SetVpn(true, L"127.0.0.1", ProxyPort(), L"tok-9");
  m_world->SetLogin(true, L"alice");
  EXPECT_EQ(Load(page, "/other"), L"proxy /other");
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
  struct Case {
    const char* name;
    bool connected;
    bool isProxy;
    const wchar_t* host;
    int port;
    bool login;
    const wchar_t* answer;  // null: refused
  } cases[] = {
      {"not connected", false, true, L"10.0.0.7", 8080, false, nullptr},
      {"web server", true, false, L"10.0.0.7", 8080, false, nullptr},
      {"other proxy host", true, true, L"10.0.0.8", 8080, false, nullptr},
      {"other proxy port", true, true, L"10.0.0.7", 8081, false, nullptr},
      {"the node", true, true, L"10.0.0.7", 8080, false, L"nobody:tok"},
      {"the node, signed in", true, true, L"10.0.0.7", 8080, true, L"bob:tok"},
  };
  for (const Case& c : cases) {
    m_world->SetVpn(c.connected, L"10.0.0.7", L"8080", L"tok");
    m_world->SetLogin(c.login, L"bob");
    CefRefPtr<RecordingAuth> auth = new RecordingAuth();
    bool answered = WebClient::GetInstance()->GetAuthCredentials(nullptr, nullptr, c.isProxy, c.host, c.port,
                                                                 "zr-node", "basic", auth.get());
    EXPECT_EQ(answered, c.answer != nullptr) << c.name;
    EXPECT_EQ(auth->answer, c.answer ? c.answer : L"") << c.name;
  }
}

}  // namespace
