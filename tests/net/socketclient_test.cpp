// The socket client speaks HTTP itself: its request bytes, its reading of
// response heads, redirects and cancellation.
#include "net/socketclient.h"

#include <gtest/gtest.h>

#include "net/httprequesthead.h"
#include "tests/net/http_test_support.h"
#include "tests/net/local_service_fixture.h"

namespace {

TEST(HttpRequestHeadTest, FormatsTheRequestText) {
  HttpRequestHead head;
  // Setup comes before SetHost and Fill. One head is filled twice below, and the host set once
  // stays for both requests.
  head.Setup();
  ASSERT_TRUE(head.SetHost("127.0.0.1"));
  // The arguments are path, method, range and accept. An empty range adds no Range line, and lines
  // keep the order Accept, Host, Range, Connection.
  ASSERT_TRUE(head.Fill("/a/b?c=d", HttpMethodGet, "", "*/*"));
  EXPECT_EQ("GET /a/b?c=d HTTP/1.1\r\nAccept: */*\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n",
            head.Format());
  // An empty path goes out as "/", and the range "100" becomes "Range: bytes=100-", placed between
  // Host and Connection.
  ASSERT_TRUE(head.Fill("", HttpMethodPost, "100", "text/html, */*"));
  EXPECT_EQ(
      "POST / HTTP/1.1\r\nAccept: text/html, */*\r\nHost: 127.0.0.1\r\nRange: bytes=100-\r\n"
      "Connection: Keep-Alive\r\n\r\n",
      head.Format());
}

TEST(HttpRequestHeadTest, RefusesFieldsThatDoNotFitOrBreakLines) {
  HttpRequestHead head;
  head.Setup();
  // A 29-character host fits and 30 does not. The refused value leaves the previous host in place,
  // as the next check shows.
  EXPECT_TRUE(head.SetHost(std::string(29, 'h')));
  EXPECT_FALSE(head.SetHost(std::string(30, 'h')));  // refused, not cut
  EXPECT_EQ(std::string(29, 'h'), head.host);
  EXPECT_FALSE(head.SetHost("evil\r\nX-Injected: 1"));
  // A path of 259 characters in all fits, and one of 260 is refused.
  EXPECT_TRUE(head.Fill("/" + std::string(258, 'p'), HttpMethodGet, "", "*/*"));
  EXPECT_FALSE(head.Fill("/" + std::string(259, 'p'), HttpMethodGet, "", "*/*"));
  // Spaces and CRLF in the path are refused, so nothing can split the request line or add a
  // header.
  EXPECT_FALSE(head.Fill("/a b", HttpMethodGet, "", "*/*"));
  EXPECT_FALSE(head.Fill("/a\r\nHost: other", HttpMethodGet, "", "*/*"));
  // A range of 11 digits, or an accept value of 100 characters, is too long for the head.
  EXPECT_FALSE(head.Fill("/", HttpMethodGet, "12345678901", "*/*"));
  EXPECT_FALSE(head.Fill("/", HttpMethodGet, "", std::string(100, 'a')));
}

// The cases show: names match regardless of case, a colon needs no following space, values are
// trimmed, a line without a colon becomes a name with an empty value, the first duplicate wins,
// only HTTP/1.x is accepted, and the status must be exactly three digits. A failed parse leaves
// the status at 0.
TEST(HttpHeaderTest, ParsesStatusAndFields) {
  struct Case {
    const char* head;
    bool ok;
    int status;
    const char* name;
    const char* value;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\nServer: x", true, 200, "content-length", "12"},
      {"HTTP/1.0 404 Not Found\r\nContent-Type: text/plain", true, 404, "Content-Type", "text/plain"},
      {"HTTP/1.1 302 Found\r\nLOCATION: /next", true, 302, "Location", "/next"},
      {"HTTP/1.1 204", true, 204, "x", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length:5", true, 200, "Content-Length", "5"},
      {"HTTP/1.1 200 OK\r\nX-Pad:   spaced   ", true, 200, "X-Pad", "spaced"},
      {"HTTP/1.1 200 OK\r\nno colon here\r\nA: 1", true, 200, "no colon here", ""},
      {"HTTP/1.1 200 OK\r\nA: first\r\nA: second", true, 200, "A", "first"},
      {"HTTP/2 200\r\nA: 1", false, 0, "A", ""},
      {"ICY 200 OK", false, 0, "x", ""},
      {"HTTP/1.1 2x0 OK", false, 0, "x", ""},
      {"HTTP/1.1 2000 OK", false, 0, "x", ""},
      {"", false, 0, "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    // The header is built from the text and then parsed again from the same text, so a result such
    // as the status reflects Parse.
    CHttpSocket::CHttpHeader header(c.head);
    EXPECT_EQ(c.ok, header.Parse(c.head));
    EXPECT_EQ(c.status, header.StatusCode());
    EXPECT_EQ(c.value, header.Value(c.name));
  }
  // The std::string constructor parses on its own, without a Parse call. The reason keeps all its
  // words, including the spaces between them.
  CHttpSocket::CHttpHeader fromString(std::string("HTTP/1.1 500 Internal Server Error"));
  EXPECT_EQ(500, fromString.StatusCode());
  EXPECT_EQ("Internal Server Error", fromString.Reason());
  EXPECT_STREQ("HTTP/1.1", fromString.Version());
}

class SocketClientTest : public LocalServiceTest {
 protected:
  void SetUp() override {
    LocalServiceTest::SetUp();
    owner = MakeClient(HttpClientSocket);
    ASSERT_TRUE(owner);
    // The socket client is reached through ISocketHttp, which gives access to ResolvedIp and the
    // download calls.
    client = static_cast<ISocketHttp*>(owner.get());
  }

  void Raw(const std::string& path, const std::string& response) {
    Json::Value program;
    // raw_b64 makes the service send these bytes as the entire response. This lets tests send
    // heads that a normal server would never write.
    program["raw_b64"] = Base64(response);
    ASSERT_TRUE(service.Program(path, program));
  }

  void Redirect(const std::string& path, const std::string& location, int status = 302) {
    Json::Value program;
    program["status"] = status;
    program["headers"]["Location"] = location;
    ASSERT_TRUE(service.Program(path, program));
  }

  bool Buffer(const std::wstring& path, std::string* bytes) {
    // This path downloads into memory. Tests compare it with DownloadToFile because the two follow
    // different rules for heads and empty bodies.
    return DownloadBytes(owner.get(), service.Url(path), bytes);
  }

  ClientPtr owner;
  ISocketHttp* client = nullptr;
};

TEST_F(SocketClientTest, SendsExactlyTheRequestBytes) {
  // Before any connection the resolved address is empty; after a request it holds the address that
  // was connected to.
  EXPECT_STREQ(L"", client->ResolvedIp());
  std::string bytes;
  // The query, including %41, must reach the wire exactly as written, not decoded.
  ASSERT_TRUE(Buffer(L"files/pattern?size=10&x=%41", &bytes));
  std::wstring file = dir.File(L"root.bin");
  // No path at all asks for "/" (answered 404 here; the request is what counts).
  std::wstring root = L"http://127.0.0.1:" + std::to_wstring(service.Port());
  // This download fails because the service answers 404. It is still the second logged request,
  // the one with target "/".
  EXPECT_FALSE(client->DownloadToFile(root.c_str(), file.c_str()));
  Json::Value log = service.Requests();
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ(
      "GET /files/pattern?size=10&x=%41 HTTP/1.1\r\nAccept: */*\r\nHost: 127.0.0.1\r\n"
      "Connection: Keep-Alive\r\n\r\n",
      log[0]["raw_head"].asString());
  EXPECT_EQ("GET / HTTP/1.1\r\nAccept: */*\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n",
            log[1]["raw_head"].asString());
  EXPECT_STREQ(L"127.0.0.1", client->ResolvedIp());
}

TEST_F(SocketClientTest, OverlongFieldsFailWithoutTouchingTheNetwork) {
  std::string bytes;
  // The 40-character host is longer than the 29 characters the head accepts.
  std::wstring longHost =
      L"http://" + std::wstring(40, L'a') + L".example:" + std::to_wstring(service.Port()) + L"/";
  EXPECT_FALSE(DownloadBytes(owner.get(), longHost, &bytes));
  EXPECT_EQ(HttpErrorRequestField, client->LastError());
  // "files/" plus 300 characters goes past the 259-character path limit.
  EXPECT_FALSE(Buffer(L"files/" + std::wstring(300, L'p'), &bytes));
  EXPECT_EQ(HttpErrorRequestField, client->LastError());
  EXPECT_FALSE(Buffer(L"a b", &bytes));
  EXPECT_EQ(HttpErrorRequestField, client->LastError());
  // No request was logged, so all three failures happened before any connection was made.
  EXPECT_EQ(0u, service.Requests().size());
}

TEST_F(SocketClientTest, ReadsHeadsTheWayServersWriteThem) {
  // HTTP/1.0 is accepted, and its 404 maps to HttpErrorNotFound, not to the generic status error.
  Raw("/old", "HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nnop");
  // A colon with no space after it and a line with no colon are both tolerated, and the five-byte
  // body is read.
  Raw("/tight", "HTTP/1.1 200 OK\r\nContent-Length:5\r\nweird line\r\n\r\nhello");
  // With no Content-Length, the body runs until the connection closes.
  Raw("/old-ok", "HTTP/1.0 200 OK\r\n\r\nto the end");
  // A status line that is not HTTP/1.x fails with HttpErrorStatus even though it names a status of
  // 200.
  Raw("/gibberish", "SPDY/9 200 OK\r\nContent-Length: 2\r\n\r\nhi");
  // The chunked framing is not taken as a plain body: the expected result is a read error.
  Raw("/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
  std::string bytes;
  EXPECT_FALSE(Buffer(L"old", &bytes));
  EXPECT_EQ(HttpErrorNotFound, client->LastError());
  ASSERT_TRUE(Buffer(L"tight", &bytes)) << client->LastError();
  EXPECT_EQ("hello", bytes);
  ASSERT_TRUE(Buffer(L"old-ok", &bytes)) << client->LastError();
  EXPECT_EQ("to the end", bytes);
  EXPECT_FALSE(Buffer(L"gibberish", &bytes));
  EXPECT_EQ(HttpErrorStatus, client->LastError());
  EXPECT_FALSE(Buffer(L"chunked", &bytes));
  EXPECT_EQ(HttpErrorRead, client->LastError());
}

TEST_F(SocketClientTest, HeadThatNeverEnds) {
  Json::Value endless;
  endless["mode"] = "endless_header";
  endless["header_bytes"] = 100000;
  ASSERT_TRUE(service.Program("/endless", endless));
  // Just over 4096 bytes of head: too much for the buffer download only.
  Raw("/big-head", "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(4200, 'p') + "\r\nContent-Length: 2\r\n\r\nok");
  std::string bytes;
  // A 100000-byte head never finishes within either download path, and the file path must leave no
  // file behind.
  EXPECT_FALSE(Buffer(L"endless", &bytes));
  EXPECT_EQ(HttpErrorHeaderEnd, client->LastError());
  std::wstring file = dir.File(L"endless.bin");
  EXPECT_FALSE(client->DownloadToFile(service.Url(L"endless").c_str(), file.c_str()));
  EXPECT_EQ(HttpErrorHeaderEnd, client->LastError());
  EXPECT_FALSE(FileExists(file));

  // The 4200-byte head fails the buffer download but not the file download. The two paths have
  // different head limits.
  EXPECT_FALSE(Buffer(L"big-head", &bytes));
  EXPECT_EQ(HttpErrorHeaderEnd, client->LastError());
  ASSERT_TRUE(client->DownloadToFile(service.Url(L"big-head").c_str(), file.c_str())) << client->LastError();
  EXPECT_EQ("ok", ReadFileBytes(file));
}

TEST_F(SocketClientTest, ZeroLengthBodies) {
  Raw("/empty", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  std::string bytes;
  // A declared length of zero is a failure for the buffer download, with HttpErrorContentLength.
  EXPECT_FALSE(Buffer(L"empty", &bytes));
  EXPECT_EQ(HttpErrorContentLength, client->LastError());
  std::wstring file = dir.File(L"empty.bin");
  RecordingProgress progress;
  client->SetProgressCallback(&progress, nullptr);
  // The file download takes a zero-length body as success: it creates an empty file and reports
  // exactly one progress entry, Done.
  ASSERT_TRUE(client->DownloadToFile(service.Url(L"empty").c_str(), file.c_str()));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ("", ReadFileBytes(file));
  ASSERT_EQ(1u, progress.entries.size());
  EXPECT_EQ(HttpProgressDone, progress.entries[0].state);
}

TEST_F(SocketClientTest, FollowsRelativeAndAbsoluteRedirects) {
  std::string origin = "http://127.0.0.1:" + std::to_string(service.Port());
  Redirect("/abs", origin + "/files/pattern?size=300");
  Redirect("/rooted", "/files/pattern?size=301");
  // The relative Location is resolved against the directory of /files/here, so it becomes
  // /files/pattern?size=302.
  Redirect("/files/here", "pattern?size=302", 301);
  // This is a two-hop chain: /two redirects to /rooted, which redirects again to the pattern.
  Redirect("/two", "/rooted", 307);
  std::string bytes;
  ASSERT_TRUE(Buffer(L"abs", &bytes)) << client->LastError();
  EXPECT_EQ(PatternBytes(300), bytes);
  ASSERT_TRUE(Buffer(L"rooted", &bytes)) << client->LastError();
  EXPECT_EQ(PatternBytes(301), bytes);
  ASSERT_TRUE(Buffer(L"files/here", &bytes)) << client->LastError();
  EXPECT_EQ(PatternBytes(302), bytes);
  std::wstring file = dir.File(L"two.bin");
  ASSERT_TRUE(client->DownloadToFile(service.Url(L"two").c_str(), file.c_str())) << client->LastError();
  EXPECT_EQ(PatternBytes(301), ReadFileBytes(file));
  Json::Value log = service.Requests();
  // There are 9 requests: two each for /abs, /rooted and /files/here, and three for /two. Index 5
  // is the redirected request of /files/here.
  ASSERT_EQ(9u, log.size());
  EXPECT_EQ("/files/pattern?size=302", log[5]["target"].asString());
}

TEST_F(SocketClientTest, StopsAfterAFewRedirects) {
  Json::Value loop;
  loop["mode"] = "endless_redirect";
  ASSERT_TRUE(service.Program("/loop", loop));
  std::string bytes;
  EXPECT_FALSE(Buffer(L"loop", &bytes));
  EXPECT_EQ(HttpErrorRedirect, client->LastError());
  // The client makes the first request plus one per followed redirect, then stops with
  // HttpErrorRedirect instead of making another.
  EXPECT_EQ(static_cast<unsigned>(1 + CHttpSocket::kMaxRedirects), service.RequestsTo("/loop").size());

  // Exactly the limit still arrives.
  for (int i = 0; i < CHttpSocket::kMaxRedirects; ++i) {
    Redirect("/hop" + std::to_string(i),
             i + 1 < CHttpSocket::kMaxRedirects ? "/hop" + std::to_string(i + 1) : "/files/pattern?size=5");
  }
  ASSERT_TRUE(Buffer(L"hop0", &bytes)) << client->LastError();
  EXPECT_EQ(PatternBytes(5), bytes);
}

TEST_F(SocketClientTest, RedirectWithoutLocationOrToHttpsFails) {
  Json::Value bare;
  bare["status"] = 302;
  // A 302 without a Location header gives the client nowhere to go, so it fails with
  // HttpErrorRedirect.
  ASSERT_TRUE(service.Program("/bare", bare));
  Redirect("/secure", "https://127.0.0.1:" + std::to_string(service.Port()) + "/files/pattern?size=5");
  std::string bytes;
  EXPECT_FALSE(Buffer(L"bare", &bytes));
  EXPECT_EQ(HttpErrorRedirect, client->LastError());
  std::wstring file = dir.File(L"secure.bin");
  EXPECT_FALSE(client->DownloadToFile(service.Url(L"secure").c_str(), file.c_str()));
  EXPECT_EQ(HttpErrorUnsupportedScheme, client->LastError());
  EXPECT_FALSE(FileExists(file));
  // The https target was never requested from the plain service, so the scheme is refused before
  // any connection is made.
  EXPECT_EQ(0u, service.RequestsTo("/files/pattern").size());
}

TEST_F(SocketClientTest, ProgressCallbackCanStopTheDownload) {
  Json::Value drip;
  drip["mode"] = "drip";
  drip["size"] = 100000;
  // The service sends 1000 bytes, pauses, and then sends the rest of the 100000. This gives the
  // callback one report before the download ends.
  drip["pause_after"] = 1000;
  drip["pause"] = 60;
  ASSERT_TRUE(service.Program("/drip", drip));
  RecordingProgress progress;
  progress.stopAfter = 1;  // stop once the first part has been reported
  // The second argument is handed back to the callback unchanged, as the userValue check on the
  // last entry shows.
  client->SetProgressCallback(&progress, &progress);
  std::wstring file = dir.File(L"drip.bin");
  EXPECT_FALSE(client->DownloadToFile(service.Url(L"drip").c_str(), file.c_str()));
  EXPECT_EQ(HttpErrorCancelled, client->LastError());
  EXPECT_FALSE(FileExists(file));
  // One Running report at 1000 bytes is followed by a single Failed report with total 0, and the
  // partial file is removed.
  ASSERT_EQ(2u, progress.entries.size());
  EXPECT_EQ(HttpProgressRunning, progress.entries[0].state);
  EXPECT_EQ(1000, progress.entries[0].received);
  EXPECT_EQ(HttpProgressFailed, progress.entries[1].state);
  EXPECT_EQ(0, progress.entries[1].total);
  EXPECT_EQ(&progress, progress.entries[1].userValue);
}

TEST_F(SocketClientTest, FailedConnectionReportsNothing) {
  RecordingProgress progress;
  client->SetProgressCallback(&progress, nullptr);
  std::wstring file = dir.File(L"none.bin");
  EXPECT_FALSE(client->DownloadToFile(L"http://no-such-host.invalid/x", file.c_str()));
  // A host that cannot be resolved fails the file download with HttpErrorResolve and sends no
  // progress report at all.
  EXPECT_EQ(HttpErrorResolve, client->LastError());
  EXPECT_TRUE(progress.entries.empty());
  std::string bytes;
  EXPECT_FALSE(DownloadBytes(owner.get(), L"http://no-such-host.invalid/x", &bytes));
  // The same host fails with HttpErrorOpen on the buffer path, so the two download paths report
  // this failure with different codes.
  EXPECT_EQ(HttpErrorOpen, client->LastError());
}

}  // namespace
