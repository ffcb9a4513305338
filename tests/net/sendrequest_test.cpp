// SendRequest of the WinINet and WinHTTP clients, the path every web-API
// request takes: what goes out on the wire and which replies count.
#include <gtest/gtest.h>

#include "net/wininetclient.h"
#include "tests/net/http_test_support.h"
#include "tests/net/local_service_fixture.h"

namespace {

// The WinINet client within a web-API request's bounds, which speaks the
// same as the unbounded clients.
const int kBoundedWininet = -1;

// Each test runs three times: once per client kind from MakeClient, and once more for a WinINet
// client with reply bounds set.
class SendRequestTest : public LocalServiceTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    LocalServiceTest::SetUp();
    if (GetParam() == kBoundedWininet) {
      CWininetHttp* bounded = new CWininetHttp();
      // The bounded client is built by hand because MakeClient has no kind for it; it must give
      // the same answers as the unbounded ones.
      bounded->SetReplyBounds(30000, 1024 * 1024);
      owner.reset(bounded);
    } else {
      owner = MakeClient(GetParam());
    }
    // MakeClient can return an empty pointer. The assertion stops the test before that pointer is
    // cast and used.
    ASSERT_TRUE(owner);
    // Every parameter's client is driven through the IWininetHttp interface, so the same test
    // bodies cover both libraries.
    client = static_cast<IWininetHttp*>(owner.get());
  }

  // Programs |path| to answer with |status| and |body|.
  void Answer(const std::string& path, int status, const std::string& body) {
    Json::Value program;
    program["status"] = status;
    // The body goes to the service as Base64, so any byte, zero included, arrives unchanged.
    program["body_b64"] = Base64(body);
    ASSERT_TRUE(service.Program(path, program));
  }

  std::string Send(const std::string& path, int method, const char* body, const wchar_t* headers) {
    // The leading '/' is dropped because service.Url takes a path relative to its base, so "/api"
    // becomes Url(L"api").
    std::wstring url = service.Url(std::wstring(path.begin() + 1, path.end()));
    return client->SendRequest(url.c_str(), method, body, headers);
  }

  ClientPtr owner;
  IWininetHttp* client = nullptr;
};

TEST_P(SendRequestTest, PostSendsBodyAndHeadersAndReturnsTheReply) {
  Answer("/api", 200, "{\"code\":200,\"message\":\"ok\"}");
  std::string reply =
      Send("/api", HttpMethodPost, "name=%E7%BB%B4&x=1", L"Content-Type: application/x-www-form-urlencoded");
  EXPECT_EQ("{\"code\":200,\"message\":\"ok\"}", reply);
  Json::Value log = service.RequestsTo("/api");
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ("POST", log[0]["method"].asString());
  EXPECT_EQ("name=%E7%BB%B4&x=1", FromBase64(log[0]["body_b64"].asString()));
  bool contentType = false;
  // If Content-Type appears more than once, the last copy decides the result.
  for (const Json::Value& header : log[0]["headers"]) {
    if (header[0].asString() == "Content-Type") {
      contentType = header[1].asString() == "application/x-www-form-urlencoded";
    }
  }
  EXPECT_TRUE(contentType);
}

TEST_P(SendRequestTest, MethodOneIsGetWithoutBodyAndAnyOtherIsPost) {
  Answer("/m", 200, "fine");
  // A GET must drop the body it was given; the empty body logged for it is checked below.
  EXPECT_EQ("fine", Send("/m", HttpMethodGet, "ignored=1", nullptr));
  // 7 is no named method, yet it still goes out as POST.
  EXPECT_EQ("fine", Send("/m", 7, nullptr, nullptr));
  Json::Value log = service.RequestsTo("/m");
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ("GET", log[0]["method"].asString());
  EXPECT_EQ("", FromBase64(log[0]["body_b64"].asString()));
  EXPECT_EQ("POST", log[1]["method"].asString());
}

TEST_P(SendRequestTest, NarrowSlotSpeaksTheSame) {
  Answer("/narrow", 200, "narrow reply");
  std::wstring wide = service.Url(L"narrow?q=1");
  std::string url(wide.begin(), wide.end());
  // This is the char overload: both the URL and the headers are narrow.
  EXPECT_EQ("narrow reply", client->SendRequest(url.c_str(), HttpMethodPost, "a=b", "X-Test: yes"));
  Json::Value log = service.RequestsTo("/narrow");
  ASSERT_EQ(1u, log.size());
  // The logged target keeps the query string, so the URL reached the wire whole.
  EXPECT_EQ("/narrow?q=1", log[0]["target"].asString());
  EXPECT_EQ("a=b", log[0]["body"].asString());
  // The raw head shows the extra header was sent as a whole line ending in CRLF.
  EXPECT_NE(std::string::npos, log[0]["raw_head"].asString().find("X-Test: yes\r\n"));
}

TEST_P(SendRequestTest, ErrorStatusesGiveNoReply) {
  struct Case {
    int status;
    int error;
  } cases[] = {
      {404, HttpErrorNotFound}, {500, HttpErrorStatus}, {502, HttpErrorStatus}, {401, HttpErrorStatus}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // The body looks like a successful web-API answer, so an empty reply proves the status alone
    // decides.
    Answer("/status", c.status, "{\"code\":200,\"message\":\"a body that must not be taken\"}");
    EXPECT_EQ("", Send("/status", HttpMethodPost, "a=1", nullptr));
    EXPECT_EQ(c.error, client->LastError());
    // Removing the program before the next case keeps that case from meeting an answer left over
    // from this one.
    ASSERT_TRUE(service.Unprogram("/status"));
  }
}

TEST_P(SendRequestTest, ZeroBytesInTheReplyAreKept) {
  // The explicit length of 28 counts 27 characters plus the literal's own terminating zero. It
  // keeps the embedded zero byte and everything after it, which constructing from a plain char
  // pointer would cut at the first zero.
  std::string body("{\"code\":200,\0\"message\":\"x\"}", 28);
  Json::Value program;
  program["mode"] = "nul_body";
  program["body_b64"] = Base64(body);
  ASSERT_TRUE(service.Program("/nul", program));
  EXPECT_EQ(body, Send("/nul", HttpMethodGet, nullptr, nullptr));
}

TEST_P(SendRequestTest, CutShortReplyIsAFailure) {
  Json::Value program;
  program["mode"] = "truncated";
  program["body"] = "{\"code\":200,\"message\":\"cut";
  // The service announces 500 bytes but sends only the 26-byte body, so the client must report
  // HttpErrorRead instead of returning a partial reply.
  program["length"] = 500;
  ASSERT_TRUE(service.Program("/cut", program));
  EXPECT_EQ("", Send("/cut", HttpMethodPost, "a=1", nullptr));
  EXPECT_EQ(HttpErrorRead, client->LastError());
}

TEST_P(SendRequestTest, ClosedConnectionGivesNoReply) {
  Json::Value program;
  program["close"] = true;
  ASSERT_TRUE(service.Program("/drop", program));
  EXPECT_EQ("", Send("/drop", HttpMethodPost, "a=1", nullptr));
  // The test pins no specific error code for a dropped connection, only that some error is
  // recorded.
  EXPECT_NE(HttpErrorNone, client->LastError());
}

TEST_P(SendRequestTest, ReplyWithoutContentLengthRunsToTheEnd) {
  Json::Value program;
  program["mode"] = "no_content_length";
  program["body"] = "{\"code\":200,\"message\":\"open ended\"}";
  ASSERT_TRUE(service.Program("/open", program));
  // With no Content-Length, the reply is read until the service closes the connection.
  EXPECT_EQ("{\"code\":200,\"message\":\"open ended\"}", Send("/open", HttpMethodPost, "a=1", nullptr));
}

INSTANTIATE_TEST_SUITE_P(RequestClients, SendRequestTest,
                         ::testing::Values(HttpClientWininet, HttpClientWinHttp, kBoundedWininet),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // The bounded instance has no client kind, so it gets a fixed name
                           // instead of one from KindName.
                           return std::string(info.param == kBoundedWininet ? "WininetBounded"
                                                                            : KindName(info.param));
                         });

}  // namespace
