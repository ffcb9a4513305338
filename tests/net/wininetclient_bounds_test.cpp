// The WinINet client within bounds, the road of every web-API request: a
// deadline for the whole request and a cap on the reply. What a bounded
// request sends and takes otherwise is in sendrequest_test.cpp.
#include "net/wininetclient.h"

#include <gtest/gtest.h>

#include "tests/net/http_test_support.h"
#include "tests/net/local_service_fixture.h"

namespace {

const wchar_t kEndpoint[] = L"app/v1.0/version";

class WininetBoundsTest : public LocalServiceTest {
 protected:
  std::string Post(CWininetHttp* client, const std::wstring& path) {
    return client->SendRequest(service.Url(path).c_str(), HttpMethodPost, "brand=b&type=PC", nullptr);
  }
};

TEST_F(WininetBoundsTest, HostileAnswersEndWithTheirReason) {
  struct Case {
    const char* mode;
    unsigned long deadlineMs;
    int error;
  } cases[] = {
      {"trickle", 800, HttpErrorDeadline},
      {"trickle_head", 800, HttpErrorDeadline},
      {"stall", 800, HttpErrorDeadline},
      // The deadline far off: the cap ends it.
      {"endless", 60000, HttpErrorContentLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(service.Hostile(c.mode));
    CWininetHttp client;
    client.SetReplyBounds(c.deadlineMs, 64 * 1024);
    EXPECT_EQ("", Post(&client, kEndpoint));
    EXPECT_EQ(c.error, client.LastError());
    // The same client goes on with its next request.
    ASSERT_TRUE(service.Hostile("off"));
    std::string reply = Post(&client, kEndpoint);
    EXPECT_NE(std::string::npos, reply.find("\"code\": 200")) << reply;
  }
}

TEST_F(WininetBoundsTest, RepliesUpToTheCapAreTaken) {
  const size_t cap = 10000;
  struct Case {
    size_t size;
    bool announced;  // with Content-Length, else to the end of the connection
    bool taken;
  } cases[] = {
      {cap, true, true},
      {cap + 1, true, false},
      {cap, false, true},
      {cap + 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.announced ? " announced" : " to the end"));
    Json::Value program;
    program["size"] = static_cast<Json::UInt64>(c.size);
    if (!c.announced) program["mode"] = "no_content_length";
    ASSERT_TRUE(service.Program("/sized", program));
    CWininetHttp client;
    client.SetReplyBounds(30000, cap);
    std::string reply = Post(&client, L"sized");
    if (c.taken) {
      EXPECT_TRUE(PatternBytes(c.size) == reply);
    } else {
      EXPECT_EQ("", reply);
      EXPECT_EQ(HttpErrorContentLength, client.LastError());
    }
    ASSERT_TRUE(service.Unprogram("/sized"));
  }
  // Without bounds the same reply is taken whole.
  Json::Value program;
  program["size"] = static_cast<Json::UInt64>(cap * 10);
  ASSERT_TRUE(service.Program("/sized", program));
  CWininetHttp unbounded;
  EXPECT_TRUE(PatternBytes(cap * 10) == Post(&unbounded, L"sized"));
}

TEST_F(WininetBoundsTest, ASlowAnswerWithinTheDeadlineArrivesWhole) {
  // Part of the body, a pause, then the rest: the read waits across it.
  Json::Value program;
  program["mode"] = "drip";
  program["size"] = 9000;
  program["pause_after"] = 5000;
  program["pause"] = 0.5;
  ASSERT_TRUE(service.Program("/slow", program));
  CWininetHttp client;
  client.SetReplyBounds(30000, 1024 * 1024);
  EXPECT_TRUE(PatternBytes(9000) == Post(&client, L"slow")) << client.LastError();
  EXPECT_EQ(HttpErrorNone, client.LastError());
}

using WininetBoundsHttpsTest = LocalServiceTlsTest;

TEST_F(WininetBoundsHttpsTest, OnlyATrustedCertificateIsAccepted) {
  using Cert = LocalService::TlsCert;
  struct Case {
    Cert cert;
    bool accepted;
  } cases[] = {{Cert::kTrusted, true}, {Cert::kStranger, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accepted ? "trusted" : "stranger");
    std::wstring url = service.TlsUrl(L"files/pattern?size=3000", c.cert, L"localhost");
    CWininetHttp client;
    client.SetReplyBounds(30000, 1024 * 1024);
    std::string reply = client.SendRequest(url.c_str(), HttpMethodGet, nullptr, nullptr);
    if (c.accepted) {
      EXPECT_TRUE(PatternBytes(3000) == reply) << client.LastError();
    } else {
      EXPECT_EQ("", reply);
      EXPECT_EQ(HttpErrorSend, client.LastError());
    }
  }
}

}  // namespace
