// The VPN connection and the engine together: connecting through the web
// service moves the tabs' traffic onto the node's proxy, answered with the
// connection's token; cancelling brings it back; a switch the engine refuses
// stops the connection from counting as protected.

#include <json/json.h>

#include "base/config.h"
#include "core/proxytasks.h"
#include "data/database.h"
#include "net/accountsession.h"
#include "tests/core/webclient_fixture.h"
#include "tests/support/net/local_service.h"

namespace {

class ProxyTasksVpnTest : public WebClientTest {
 protected:
  void SetUp() override {
    Config* config = Config::Instance();
    config->Set(L"app/brand", L"维洛浏览器");
    config->Set(L"app/version", L"5.5.2");
    config->Set(L"cipher/key", L"plumtree_harbor1");
    config->Set(L"cipher/iv", L"lantern_mosaic42");
    config->Set(L"appdata/path", m_dir.Path());
    ASSERT_EQ(0, Database::Instance()->Open(m_dir.File(L"zr.dat")));
    ASSERT_EQ(0, Database::Instance()->Migrate());
    ASSERT_TRUE(m_service.Start()) << m_service.Error();
    config->Set(L"app/apiurl", m_service.Url());

    WebClientTest::SetUp();
    if (HasFatalFailure()) return;
    AddPage("/start", "<title>direct /start</title>");
    AddPage("/after", "<title>direct /after</title>");
    m_proxy.reset(new MiniHttpServer([this](const MiniHttpRequest& r) {
      std::string auth = r.Header("proxy-authorization");
      {
        std::lock_guard<std::mutex> hold(m_authLock);
        m_auth = auth;
      }
      if (auth.empty()) {
        MiniHttpResponse challenge = MiniHttpResponse::Status(407, "<title>proxy says no</title>");
        challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"zr-node\"");
        return challenge;
      }
      return MiniHttpResponse::Html("<title>node " + r.Path() + "</title>");
    }));
    ASSERT_TRUE(m_proxy->Start());
    // The anonymous node is this proxy.
    Json::Value node;
    node["id"] = 31;
    node["country_id"] = 3;
    node["country"] = "韩国";
    node["ip"] = "127.0.0.1";
    node["area"] = "首尔";
    node["port"] = m_proxy->Port();
    node["status"] = 1;
    Json::Value parts;
    parts["anonymous_nodes"].append(node);
    ASSERT_TRUE(m_service.SetState(parts));

    SetWebClientDelegate(nullptr);
    m_world->UseVpnParts(GetWebClientDelegate());
    SetWebClientDelegate(m_world.get());
    AccountSession* account = AccountSession::Instance();
    account->SetAutoMeasurePings(false);
    account->SetWhiteListEnabled(false);  // as the start-up leaves it
    InstallEngineProxySwitch();
  }
  void TearDown() override {
    WebClientTest::TearDown();
    AccountSession::Instance()->SetProxySwitch(nullptr);
    if (m_proxy) m_proxy->Stop();
    m_service.Stop();
  }
  std::wstring Load(FakePage* page, const std::string& path) {
    size_t before = page->titles.size();
    page->body->Navigate(Url(path), L"", L"");
    if (!PumpUntil([&]() { return page->titles.size() > before && !page->loading.back(); }))
      return L"(timeout)";
    return page->titles.back();
  }
  std::string LastAuth() {
    std::lock_guard<std::mutex> hold(m_authLock);
    return m_auth;
  }

  LocalService m_service;
  std::unique_ptr<MiniHttpServer> m_proxy;
  std::mutex m_authLock;
  std::string m_auth;
};

TEST_F(ProxyTasksVpnTest, ConnectingMovesTheTabsOntoTheNodeAndCancellingBringsThemBack) {
  FakePage* page = OpenPage(Url("/start"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  AccountSession* account = AccountSession::Instance();

  ASSERT_EQ(0, account->ConnectAnonymous());
  ASSERT_EQ(0, account->ApplyProxy());
  EXPECT_TRUE(account->IsProxyApplied());
  std::wstring token = account->GetProxyToken();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(Load(page, "/anywhere"), L"node /anywhere");
  // The node's challenge was answered with the connection's token, for
  // nobody: no account is signed in.
  std::string expected = "nobody:" + std::string(token.begin(), token.end());
  EXPECT_EQ(LastAuth(), "Basic " + Base64(expected));
  EXPECT_EQ(m_server->CountPath("/anywhere"), 0);

  ASSERT_EQ(0, account->CancelAnonymousConnection());
  EXPECT_FALSE(account->IsProxyApplied());
  // The disconnect is queued on the engine's thread; the next load is direct.
  OnUiThread([]() {});
  EXPECT_EQ(Load(page, "/after"), L"direct /after");
  EXPECT_EQ(m_proxy->CountPath("/after"), 0);
}

TEST_F(ProxyTasksVpnTest, SwitchTheEngineRefusesIsNotShownAsProtected) {
  FakePage* page = OpenPage(Url("/start"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  AccountSession* account = AccountSession::Instance();
  ASSERT_EQ(0, account->ConnectAnonymous());
  ASSERT_EQ(0, account->ApplyProxy());
  ASSERT_TRUE(account->IsProxyApplied());

  // Off the engine's thread the engine refuses the preference.
  CefRefPtr<ConnectVpn> task = new ConnectVpn(BrowserOf(page));
  task->Execute();
  EXPECT_FALSE(account->IsProxyApplied());
  EXPECT_TRUE(account->IsConnected());
  ASSERT_EQ(0, account->CancelAnonymousConnection());
}

}  // namespace
