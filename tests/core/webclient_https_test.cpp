// Pages over https through the engine and its client: the engine fetches
// them through WinHTTP with the certificate checked against the trusted
// roots and the host name. A page from a server whose certificate a trusted
// authority issued for that host loads; one whose certificate is for another
// host, comes from an authority nobody trusts or is self-signed fails to
// load, and no request reaches the server.

#include "tests/core/webclient_fixture.h"

namespace {

class WebClientHttpsTest : public WebClientTest {};

TEST_F(WebClientHttpsTest, OnlyATrustedCertificateForTheHostLoads) {
  // Before any certificate check: a process reads its trusted roots once.
  LocalService service;
  LocalService::Options options;
  options.tlsAuthority = true;
  ASSERT_TRUE(service.Start(options)) << service.Error();
  Json::Value page;
  page["content_type"] = "text/html; charset=utf-8";
  page["body"] = "<html><head><title>Secure Page</title></head><body><p>over TLS</p></body></html>";
  ASSERT_TRUE(service.Program("/secure.html", page));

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
    ASSERT_TRUE(service.ClearRequests());
    // Wine matches the host against the certificate's DNS names only.
    std::wstring url = service.TlsUrl(L"secure.html", c.cert, L"localhost");
    Page* opened = OpenPage(url);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(WaitLoaded(opened));
    if (c.loads) {
      EXPECT_EQ(L"Secure Page", opened->GetTitle());
      EXPECT_EQ(url, opened->GetDisplayUrl());
      EXPECT_EQ(1u, service.RequestsTo("/secure.html").size());
    } else {
      EXPECT_NE(L"Secure Page", opened->GetTitle());
      // The trusted page's icon may still be on its way; the refused page
      // itself never reaches the server.
      EXPECT_EQ(0u, service.RequestsTo("/secure.html").size());
    }
  }
}

}  // namespace
