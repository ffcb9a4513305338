// The proxy preference of the global request context, and proxy
// authentication through GetAuthCredentials, against a small proxy on
// 127.0.0.1 that asks for credentials and then forwards.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_request_context.h"
#include "include/cef_values.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/download_answers.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

// "user:secret" in base64.
const char kExpectedAuth[] = "Basic dXNlcjpzZWNyZXQ=";

class ProxyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_origin.reset(new MiniHttpServer([](const MiniHttpRequest& r) {
      // /file/<size>: a file of that many bytes.
      if (r.Path().compare(0, 6, "/file/") == 0) {
        MiniHttpResponse file = DownloadAnswer(DownloadBody(atoi(r.Path().c_str() + 6)), true);
        file.headers.emplace_back("Content-Disposition", "attachment; filename=\"file.bin\"");
        return file;
      }
      MiniHttpResponse page = MiniHttpResponse::Html("<title>Origin " + r.Path() + "</title><p>through</p>");
      if (r.Path() == "/setcookie") page.headers.emplace_back("Set-Cookie", "site_said=1; Path=/");
      return page;
    }));
    ASSERT_TRUE(m_origin->Start());
    m_proxy.reset(new MiniHttpServer([this](const MiniHttpRequest& r) {
      if (r.Header("proxy-authorization") != kExpectedAuth) {
        MiniHttpResponse challenge = MiniHttpResponse::Status(407, "<title>Proxy says no</title>");
        // Schemes the engine does not answer come first; it takes Basic.
        challenge.headers.emplace_back("Proxy-Authenticate", "Negotiate");
        challenge.headers.emplace_back("Proxy-Authenticate", "NTLM");
        challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"zr-node\"");
        // The proxy's own cookie, which no site may get.
        challenge.headers.emplace_back("Set-Cookie", "proxy_said=1; Path=/");
        return challenge;
      }
      // Forward to the origin named in the absolute request target.
      MiniHttpResponse forwarded;
      forwarded.raw = MiniHttpExchange(m_origin->Port(), "GET " + r.Path() +
                                                             " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                             "Connection: close\r\n\r\n");
      return forwarded;
    }));
    ASSERT_TRUE(m_proxy->Start());
  }
  void TearDown() override {
    EngineTest::TearDown();
    m_proxy->Stop();
    m_origin->Stop();
  }

  // Sets the "proxy" preference on the engine's UI thread, as the program's
  // proxy tasks do; true when the engine took it.
  bool SetProxy(const std::string& mode, const std::string& server) {
    bool ok = false;
    OnUiThread([&]() {
      CefRefPtr<CefValue> value = CefValue::Create();
      CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
      dict->SetString("server", server);
      dict->SetString("mode", mode);
      value->SetDictionary(dict);
      CefString error;
      ok = CefRequestContext::GetGlobalContext()->SetPreference("proxy", value, error);
    });
    return ok;
  }

  std::string ProxyServer() const { return "127.0.0.1:" + std::to_string(m_proxy->Port()); }

  std::unique_ptr<MiniHttpServer> m_origin;
  std::unique_ptr<MiniHttpServer> m_proxy;
};

TEST_F(ProxyTest, ChallengeIsAnsweredThroughGetAuthCredentials) {
  ASSERT_TRUE(SetProxy("fixed_servers", ProxyServer()));
  CefRefPtr<CefBrowser> b = Open(m_origin->WUrl("/page"));
  ASSERT_TRUE(WaitLoaded(b));
  int id = b->GetIdentifier();
  EXPECT_TRUE(m_client->Has(id, "auth:proxy:127.0.0.1:" + std::to_string(m_proxy->Port()) + ":zr-node:basic"))
      << ::testing::PrintToString(m_client->Events(id));
  EXPECT_TRUE(m_client->Has(id, "title:Origin /page"));
  EXPECT_TRUE(m_client->Has(id, "end:200"));
  std::vector<MiniHttpRequest> seen = m_proxy->Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Header("proxy-authorization"), "");
  EXPECT_EQ(seen[1].Header("proxy-authorization"), kExpectedAuth);
  // The credentials stop at the proxy.
  ASSERT_EQ(m_origin->Requests().size(), 1u);
  EXPECT_EQ(m_origin->Requests()[0].Header("proxy-authorization"), "");
}

TEST_F(ProxyTest, RefusedChallengeShowsTheProxyAnswer) {
  m_client->answerAuth = false;
  ASSERT_TRUE(SetProxy("fixed_servers", ProxyServer()));
  CefRefPtr<CefBrowser> b = Open(m_origin->WUrl("/page"));
  ASSERT_TRUE(WaitLoaded(b));
  EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "end:407"));
  EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "title:Proxy says no"));
  EXPECT_EQ(m_proxy->Requests().size(), 1u);
  EXPECT_EQ(m_origin->Requests().size(), 0u);
}

TEST_F(ProxyTest, DownloadsAnswerTheProxyChallengeAsNavigationsDo) {
  // The proxy as the VPN connection sets it: fixed, "<ip>:<port>".
  ASSERT_TRUE(SetProxy("fixed_servers", ProxyServer()));
  CefRefPtr<CefBrowser> b = Open(m_origin->WUrl("/page"));
  ASSERT_TRUE(WaitLoaded(b));
  int id = b->GetIdentifier();
  const std::string challenge = "auth:proxy:127.0.0.1:" + std::to_string(m_proxy->Port()) + ":zr-node:basic";
  struct Case {
    const char* what;
    bool started;  // "save link as"; else the link is followed
    int size;
  } cases[] = {{"save link as", true, 70001}, {"a click", false, 70002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> before = m_client->Events(id);
    size_t asked = std::count(before.begin(), before.end(), challenge);
    size_t proxied = m_proxy->Requests().size();
    std::wstring file = m_dir.File(L"through" + std::to_wstring(c.size) + L".bin");
    m_client->downloadPath = file;
    std::string path = "/file/" + std::to_string(c.size);
    if (c.started)
      b->GetHost()->StartDownload(m_origin->WUrl(path));
    else
      b->GetMainFrame()->LoadURL(m_origin->WUrl(path));
    ASSERT_TRUE(WaitEvent(b, "download_complete:" + std::to_string(c.size)))
        << ::testing::PrintToString(m_client->Events(id));
    std::vector<std::string> after = m_client->Events(id);
    EXPECT_EQ(static_cast<size_t>(std::count(after.begin(), after.end(), challenge)), asked + 1);
    EXPECT_TRUE(ReadFileBytes(file) == DownloadBody(c.size));
    // Refused once, then let through with the credentials.
    std::vector<MiniHttpRequest> seen = m_proxy->Requests();
    ASSERT_EQ(seen.size(), proxied + 2);
    EXPECT_EQ(seen[proxied].Header("proxy-authorization"), "");
    EXPECT_EQ(seen[proxied + 1].Header("proxy-authorization"), kExpectedAuth);
  }
}

TEST_F(ProxyTest, TheProxysOwnChallengeStoresNoCookieForNavigationsAndDownloads) {
  ASSERT_TRUE(SetProxy("fixed_servers", ProxyServer()));
  CefRefPtr<CefBrowser> b = Open(m_origin->WUrl("/setcookie"));
  ASSERT_TRUE(WaitLoaded(b));
  int id = b->GetIdentifier();
  // Each download meets the proxy's challenge too: "save link as", then a
  // followed address whose answer is a file.
  m_client->downloadPath = m_dir.File(L"saved.bin");
  b->GetHost()->StartDownload(m_origin->WUrl("/file/5001"));
  ASSERT_TRUE(WaitEvent(b, "download_complete:5001")) << ::testing::PrintToString(m_client->Events(id));
  m_client->downloadPath = m_dir.File(L"followed.bin");
  b->GetMainFrame()->LoadURL(m_origin->WUrl("/file/5002"));
  ASSERT_TRUE(WaitEvent(b, "download_complete:5002")) << ::testing::PrintToString(m_client->Events(id));
  b->GetMainFrame()->LoadURL(m_origin->WUrl("/last"));
  ASSERT_TRUE(WaitEvent(b, "title:Origin /last"));

  // Every request after the site's own answer carries the site's cookie,
  // none the proxy's.
  std::vector<std::string> cookies;
  for (const MiniHttpRequest& r : m_proxy->Requests()) cookies.push_back(r.Path() + " " + r.Header("cookie"));
  ASSERT_EQ(cookies.size(), 8u) << ::testing::PrintToString(cookies);
  EXPECT_EQ(cookies,
            (std::vector<std::string>{"/setcookie ", "/setcookie ", "/file/5001 site_said=1",
                                      "/file/5001 site_said=1", "/file/5002 site_said=1",
                                      "/file/5002 site_said=1", "/last site_said=1", "/last site_said=1"}));
}

TEST_F(ProxyTest, ProxyFollowsThePreferenceAtEachNavigation) {
  struct Step {
    std::string mode;
    bool viaProxy;
  } steps[] = {
      {"fixed_servers", true},
      {"", false},  // an empty mode clears the proxy
      {"fixed_servers", true},
      {"direct", false},
  };
  CefRefPtr<CefBrowser> b = Open(L"");
  int loads = 0;
  for (const Step& s : steps) {
    ASSERT_TRUE(SetProxy(s.mode, s.mode.empty() ? "" : ProxyServer())) << s.mode;
    size_t proxied = m_proxy->Requests().size();
    size_t direct = m_origin->Requests().size();
    b->GetMainFrame()->LoadURL(m_origin->Url("/step"));
    ASSERT_TRUE(WaitLoaded(b, ++loads)) << s.mode;
    EXPECT_EQ(m_proxy->Requests().size() > proxied, s.viaProxy) << s.mode;
    // Through the proxy the origin sees the forwarded request; direct it sees ours.
    EXPECT_EQ(m_origin->Requests().size(), direct + 1) << s.mode;
  }
}

TEST_F(ProxyTest, PreferencesAreSetOnlyOnTheEngineThread) {
  CefRefPtr<CefRequestContext> context = CefRequestContext::GetGlobalContext();
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetDictionary(CefDictionaryValue::Create());
  CefString error;
  // The test's own thread is not the engine's.
  EXPECT_FALSE(context->CanSetPreference("proxy"));
  EXPECT_FALSE(context->SetPreference("proxy", value, error));
  EXPECT_FALSE(error.empty());

  struct Case {
    const char* name;
    bool dictionary;
    bool accepted;
  } cases[] = {
      {"proxy", true, true},
      {"proxy", false, false},  // wrong type
      {"no.such.preference", true, false},
  };
  for (const Case& c : cases) {
    bool can = false, set = false;
    std::wstring why;
    OnUiThread([&]() {
      CefRefPtr<CefValue> v = CefValue::Create();
      if (c.dictionary)
        v->SetDictionary(CefDictionaryValue::Create());
      else
        v->SetString("fixed_servers");
      CefString err;
      can = context->CanSetPreference(c.name);
      set = context->SetPreference(c.name, v, err);
      why = err.ToWString();
    });
    EXPECT_EQ(set, c.accepted) << c.name;
    EXPECT_EQ(why.empty(), c.accepted) << c.name;
    if (std::string(c.name) == "proxy") {
      EXPECT_TRUE(can);
    }
  }
  // What was set reads back on the engine's thread.
  ASSERT_TRUE(SetProxy("fixed_servers", "127.0.0.1:1"));
  std::wstring server;
  OnUiThread([&]() {
    CefRefPtr<CefValue> v = context->GetPreference("proxy");
    if (v && v->GetDictionary()) server = v->GetDictionary()->GetString("server").ToWString();
  });
  EXPECT_EQ(server, L"127.0.0.1:1");
}

}  // namespace
