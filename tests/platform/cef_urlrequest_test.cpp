// The engine's URL requests, made on its UI thread against a local server: a
// body that does not end as HTTP frames it fails the request, a request
// stops at a redirect only when asked to, Cancel ends one under way, and
// the global store's cookies go with a request only when it allows them.

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_cookie.h"
#include "include/cef_task.h"
#include "include/cef_urlrequest.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

// What a request's client heard, and whether all of it came on the engine's
// UI thread.
class HeardClient : public CefURLRequestClient {
 public:
  // Counts completions so tests can check there was exactly one. A missing response gives HTTP
  // status 0 and an empty Location.
  void OnRequestComplete(CefRefPtr<CefURLRequest> request) override {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_completions;
    m_status = request->GetRequestStatus();
    m_error = request->GetRequestError();
    CefRefPtr<CefResponse> response = request->GetResponse();
    m_httpStatus = response ? response->GetStatus() : 0;
    m_location = response ? response->GetHeader("Location").ToString() : std::string();
    Note();
  }
  void OnUploadProgress(CefRefPtr<CefURLRequest>, int64, int64) override {}
  // Only notes the thread, so progress calls off the UI thread are caught too.
  void OnDownloadProgress(CefRefPtr<CefURLRequest>, int64, int64) override {
    std::lock_guard<std::mutex> hold(m_lock);
    Note();
  }
  // Appends each piece as it comes, so the body keeps whatever arrived even when the request later
  // fails.
  void OnDownloadData(CefRefPtr<CefURLRequest>, const void* data, size_t size) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_body.append(static_cast<const char*>(data), size);
    Note();
  }
  // Returning false gives no credentials to any challenge.
  bool GetAuthCredentials(bool, const CefString&, int, const CefString&, const CefString&,
                          CefRefPtr<CefAuthCallback>) override {
    return false;
  }

  bool Completed() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_completions > 0;
  }
  std::string Body() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_body;
  }

  int m_completions = 0;
  CefURLRequest::Status m_status = UR_UNKNOWN;
  int m_error = 0;
  int m_httpStatus = 0;
  std::string m_location;
  // Once set it stays set, so one callback off the UI thread is enough to mark the whole request.
  bool m_offUiThread = false;

 private:
  // Every caller already holds m_lock.
  void Note() { m_offUiThread = m_offUiThread || !CefCurrentlyOn(TID_UI); }

  std::mutex m_lock;
  std::string m_body;
  IMPLEMENT_REFCOUNTING(HeardClient);
};

// The names of the global store's cookies for |url|, sorted, one space
// between two.
std::string CookieNames(const std::string& url) {
  class Names : public CefCookieVisitor {
   public:
    // Returning true asks for the next cookie as well.
    bool Visit(const CefCookie& cookie, int, int, bool&) override {
      std::lock_guard<std::mutex> hold(m_lock);
      m_names.push_back(CefString(&cookie.name).ToString());
      return true;
    }
    // Sorting makes the result stable, so two cookies always read "answered held".
    std::string Joined() {
      std::lock_guard<std::mutex> hold(m_lock);
      std::sort(m_names.begin(), m_names.end());
      std::string joined;
      for (const std::string& name : m_names) joined += (joined.empty() ? "" : " ") + name;
      return joined;
    }

   private:
    std::mutex m_lock;
    std::vector<std::string> m_names;
    IMPLEMENT_REFCOUNTING(Names);
  };
  CefRefPtr<Names> visitor = new Names();
  // Passing true includes HTTP-only cookies, so "held" is listed.
  CefCookieManager::GetGlobalManager(nullptr)->VisitUrlCookies(url, true, visitor.get());
  // The store lets go of the visitor once it has visited every cookie.
  EXPECT_TRUE(WaitUntil([&] { return visitor->HasOneRef(); }));
  return visitor->Joined();
}

class URLRequestTest : public EngineTest {
 protected:
  // Starts a GET of |url| with |flags| on the engine's UI thread.
  CefRefPtr<CefURLRequest> Start(const std::string& url, int flags, CefRefPtr<HeardClient> client) {
    // The request is built on the test thread, but Create runs inside OnUiThread. The request's
    // callbacks therefore belong to the UI thread, which m_offUiThread checks.
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(url);
    request->SetMethod("GET");
    request->SetFlags(flags);
    CefRefPtr<CefURLRequest> started;
    OnUiThread([&] { started = CefURLRequest::Create(request, client.get(), nullptr); });
    // Null when Create failed.
    return started;
  }
  // Runs a GET of |url| to its end.
  CefRefPtr<HeardClient> Run(const std::string& url, int flags = UR_FLAG_NONE) {
    // Waits for completion within WaitUntil's 20-second default.
    CefRefPtr<HeardClient> client = new HeardClient();
    EXPECT_NE(Start(url, flags, client), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return client->Completed(); }));
    return client;
  }
};

const char kChunkedHead[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
// Content-Length 12 matches "<p>whole</p>": 3 + 5 + 4 bytes.
const char kLengthHead[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 12\r\nConnection: close\r\n\r\n";

// Each chunk size is hex: two chunks of 6 bytes make the 12-byte page. The "c" (12) chunk is cut
// one byte short, at 11. The length case sends 8 of its 12 bytes.
TEST_F(URLRequestTest, ABodyThatDoesNotEndAsHttpFramesItFailsTheRequest) {
  struct Case {
    const char* what;
    std::string raw;  // the whole answer; the connection closes after it
    CefURLRequest::Status status;
    int error;
    const char* body;  // what the client was handed
  } cases[] = {
      {"whole, with its length", std::string(kLengthHead) + "<p>whole</p>", UR_SUCCESS, 0, "<p>whole</p>"},
      {"whole, in chunks", std::string(kChunkedHead) + "6\r\n<p>who\r\n6\r\nle</p>\r\n0\r\n\r\n", UR_SUCCESS,
       0, "<p>whole</p>"},
      {"cut before its last chunk", std::string(kChunkedHead) + "6\r\n<p>who\r\n6\r\nle</p>\r\n", UR_FAILED,
       ERR_INCOMPLETE_CHUNKED_ENCODING, "<p>whole</p>"},
      {"cut inside a chunk", std::string(kChunkedHead) + "c\r\n<p>whole</p", UR_FAILED,
       ERR_INCOMPLETE_CHUNKED_ENCODING, "<p>whole</p"},
      {"cut short of its length", std::string(kLengthHead) + "<p>whole", UR_FAILED,
       ERR_CONTENT_LENGTH_MISMATCH, "<p>whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The server is created per case so its handler answers with this case's raw bytes.
    MiniHttpServer server([&c](const MiniHttpRequest&) {
      MiniHttpResponse answer;
      answer.raw = c.raw;
      return answer;
    });
    ASSERT_TRUE(server.Start());
    CefRefPtr<HeardClient> client = Run(server.Url("/page"));
    EXPECT_EQ(client->m_completions, 1);
    EXPECT_EQ(client->m_status, c.status);
    EXPECT_EQ(client->m_error, c.error);
    // The status is 200 in every case because each answer's head arrives whole.
    EXPECT_EQ(client->m_httpStatus, 200);
    // What came is handed over either way; the status tells whether it is all.
    EXPECT_EQ(client->Body(), c.body);
    EXPECT_FALSE(client->m_offUiThread);
  }
}

TEST_F(URLRequestTest, ARequestStopsAtARedirectOnlyWhenAskedTo) {
  MiniHttpServer server([](const MiniHttpRequest& r) {
    return r.Path() == "/moved" ? MiniHttpResponse::Redirect("/page") : MiniHttpResponse::Html("<p>here</p>");
  });
  ASSERT_TRUE(server.Start());
  struct Case {
    const char* what;
    int flags;
    CefURLRequest::Status status;
    int error;
    int httpStatus;
    const char* location;
    const char* body;
    int pageRequests;
  } cases[] = {
      {"stopped", UR_FLAG_STOP_ON_REDIRECT, UR_CANCELED, ERR_ABORTED, 302, "/page", "", 0},
      {"followed", UR_FLAG_NONE, UR_SUCCESS, 0, 200, "", "<p>here</p>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counts are taken before each case because the server is shared across cases.
    int before = server.CountPath("/page");
    CefRefPtr<HeardClient> client = Run(server.Url("/moved"), c.flags);
    EXPECT_EQ(client->m_status, c.status);
    EXPECT_EQ(client->m_error, c.error);
    EXPECT_EQ(client->m_httpStatus, c.httpStatus);
    EXPECT_EQ(client->m_location, c.location);
    EXPECT_EQ(client->Body(), c.body);
    EXPECT_EQ(server.CountPath("/page") - before, c.pageRequests);
  }
}

TEST_F(URLRequestTest, CancelEndsARequestUnderWay) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The server sends the first 1000 of 4000 bytes and then blocks on release for up to 30 s, so
  // the request stays under way.
  MiniHttpServer server([release](const MiniHttpRequest&) {
    MiniHttpResponse answer = MiniHttpResponse::Html(std::string(4000, 'x'));
    answer.holdAfter = 1000;
    answer.hold = [release] { WaitForSingleObject(release, 30000); };
    return answer;
  });
  ASSERT_TRUE(server.Start());
  CefRefPtr<HeardClient> client = new HeardClient();
  CefRefPtr<CefURLRequest> request = Start(server.Url("/held"), UR_FLAG_NONE, client);
  ASSERT_NE(request, nullptr);
  // Cancel is sent only once exactly the first 1000 bytes have arrived.
  ASSERT_TRUE(WaitUntil([&] { return client->Body().size() == 1000; }));
  OnUiThread([&] { request->Cancel(); });
  EXPECT_TRUE(WaitUntil([&] { return client->Completed(); }));
  // Release comes only after completion, so no more bytes can arrive before the checks, and the
  // server thread can finish before Stop.
  SetEvent(release);
  EXPECT_EQ(client->m_completions, 1);
  EXPECT_EQ(client->m_status, UR_CANCELED);
  EXPECT_EQ(client->m_error, ERR_ABORTED);
  EXPECT_EQ(client->Body().size(), 1000u);
  server.Stop();
  CloseHandle(release);
}

TEST_F(URLRequestTest, TheStoresCookiesGoWithARequestOnlyWhenItAllowsThem) {
  MiniHttpServer server([](const MiniHttpRequest&) {
    MiniHttpResponse answer = MiniHttpResponse::Html("<p>page</p>");
    answer.headers.emplace_back("Set-Cookie", "answered=1; Path=/");
    return answer;
  });
  ASSERT_TRUE(server.Start());
  CefCookie held;
  CefString(&held.name).FromASCII("held");
  CefString(&held.value).FromASCII("1");
  held.httponly = true;
  // The HTTP-only cookie is set for the server's root path, so it matches /page.
  ASSERT_TRUE(CefCookieManager::GetGlobalManager(nullptr)->SetCookie(server.Url("/"), held, nullptr));
  struct Case {
    const char* what;
    int flags;
    const char* sent;
    bool stored;
  } cases[] = {
      {"not allowed", UR_FLAG_NONE, "", false},
      {"allowed", UR_FLAG_ALLOW_CACHED_CREDENTIALS, "held=1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the run so the check can confirm exactly one new request.
    size_t before = server.Requests().size();
    CefRefPtr<HeardClient> client = Run(server.Url("/page"), c.flags);
    EXPECT_EQ(client->m_status, UR_SUCCESS);
    std::vector<MiniHttpRequest> asked = server.Requests();
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_EQ(asked.back().Header("cookie"), c.sent);
    EXPECT_EQ(CookieNames(server.Url("/page")), c.stored ? "answered held" : "held");
  }
}

}  // namespace
