// Pages over https: the engine fetches them through WinHTTP with the
// certificate checked against the trusted roots and the host name. A page
// from a server whose certificate a trusted authority issued for that host
// loads; one whose certificate is for another host, comes from an authority
// nobody trusts or is self-signed fails to load, and no request reaches the
// server.

#include <string>

#include <gtest/gtest.h>

#include "include/cef_browser.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/local_service.h"

namespace {

class HttpsPageTest : public EngineTest {
 protected:
  void SetUp() override {
    // Before the engine: a process reads its trusted roots at its first
    // certificate check.
    LocalService::Options options;
    options.tlsAuthority = true;
    ASSERT_TRUE(m_service.Start(options)) << m_service.Error();
    Json::Value page;
    page["content_type"] = "text/html; charset=utf-8";
    page["body"] = "<html><head><title>Secure Page</title></head><body><p>over TLS</p></body></html>";
    ASSERT_TRUE(m_service.Program("/secure.html", page));
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    m_service.Stop();
  }

  LocalService m_service;
};

TEST_F(HttpsPageTest, OnlyATrustedCertificateForTheHostLoads) {
  using Cert = LocalService::TlsCert;
  struct Case {
    const char* what;
    Cert cert;
    bool loads;
  } cases[] = {
      {"trusted", Cert::kTrusted, true},
      {"issued for another host", Cert::kOtherHost, false},
      {"from an untrusted authority", Cert::kStranger, false},
      {"self-signed", Cert::kSelfSigned, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(m_service.ClearRequests());
    // Wine matches the host against the certificate's DNS names only.
    std::wstring url = m_service.TlsUrl(L"secure.html", c.cert, L"localhost");
    CefRefPtr<CefBrowser> b = Open(url);
    ASSERT_TRUE(WaitLoaded(b)) << ::testing::PrintToString(m_client->Events(b->GetIdentifier()));
    int id = b->GetIdentifier();
    if (c.loads) {
      EXPECT_TRUE(m_client->Has(id, "title:Secure Page"));
      EXPECT_TRUE(m_client->Has(id, "end:200"));
      EXPECT_EQ(Text(b), L"over TLS");
      EXPECT_EQ(1u, m_service.RequestsTo("/secure.html").size());
    } else {
      // Wine's WinHTTP reports a refused certificate as a failed secure
      // channel without saying why, so the code is not a certificate one.
      bool failed = false;
      std::string tail = ":" + Narrow(url);
      for (const std::string& event : m_client->Events(id)) {
        failed |= event.compare(0, 7, "error:-") == 0 && event.size() > tail.size() &&
                  event.compare(event.size() - tail.size(), tail.size(), tail) == 0;
      }
      EXPECT_TRUE(failed) << ::testing::PrintToString(m_client->Events(id));
      EXPECT_FALSE(m_client->Has(id, "title:Secure Page"));
      EXPECT_EQ(0u, m_service.Requests().size());
    }
    CloseAll();
  }
}

}  // namespace
