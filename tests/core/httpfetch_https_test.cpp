// The engine's fetch over https, against the local service's TLS ports: the
// body's framing is read over TLS as over plain http, so a body cut before
// its last chunk or short of its length is not complete; an answer whose
// Content-Length is not one plain number is broken; certificates are
// accepted and refused as before, with their status flags, whether a
// connection's credentials are in the newer structure Schannel takes or,
// where the system refuses that, in the older one; and https goes through
// an HTTP proxy's tunnel (CONNECT) with the proxy's credentials.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "include/internal/cef_types.h"
#include "platform/cef/engine/http_fetch.h"
#include "tests/support/net/local_service.h"

namespace {

using Cert = LocalService::TlsCert;

// "user:secret" in base64.
const char kProxyAuthorization[] = "Basic dXNlcjpzZWNyZXQ=";

// An HTTP proxy on 127.0.0.1 that only tunnels: a CONNECT with the expected
// Proxy-Authorization is joined to the asked port of 127.0.0.1; one without
// it is answered 407. It writes down the head of every CONNECT.
class TunnelProxy {
 public:
  ~TunnelProxy() { Stop(); }

  bool Start() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    if (m_listener == INVALID_SOCKET || bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(m_listener, 8) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return false;
    m_port = ntohs(address.sin_port);
    m_accept = std::thread([this]() {
      for (;;) {
        SOCKET s = accept(m_listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        std::lock_guard<std::mutex> hold(m_lock);
        m_sockets.push_back(s);
        m_threads.emplace_back([this, s]() { Serve(s); });
      }
    });
    return true;
  }
  void Stop() {
    if (m_listener != INVALID_SOCKET) closesocket(m_listener);
    m_listener = INVALID_SOCKET;
    if (m_accept.joinable()) m_accept.join();
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      for (SOCKET s : m_sockets) shutdown(s, SD_BOTH);
      threads.swap(m_threads);
    }
    for (std::thread& t : threads) t.join();
    std::lock_guard<std::mutex> hold(m_lock);
    for (SOCKET s : m_sockets) closesocket(s);
    m_sockets.clear();
  }
  int Port() const { return m_port; }
  std::vector<std::string> Heads() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_heads;
  }

 private:
  void Serve(SOCKET client) {
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && recv(client, &c, 1, 0) == 1) head += c;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_heads.push_back(head);
    }
    if (head.find("Proxy-Authorization: " + std::string(kProxyAuthorization) + "\r\n") == std::string::npos) {
      std::string no =
          "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"zr-node\"\r\n"
          "Content-Type: text/html\r\nContent-Length: 28\r\nConnection: close\r\n\r\n<title>Proxy says "
          "no</title>";
      send(client, no.data(), static_cast<int>(no.size()), 0);
      return;
    }
    // "CONNECT localhost:<port> HTTP/1.1"
    size_t colon = head.find(':');
    int port = colon == std::string::npos ? 0 : atoi(head.c_str() + colon + 1);
    SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      closesocket(server);
      return;
    }
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_sockets.push_back(server);
    }
    std::string yes = "HTTP/1.1 200 Connection established\r\n\r\n";
    send(client, yes.data(), static_cast<int>(yes.size()), 0);
    // Both ways until either side ends.
    std::thread back([client, server]() { Pipe(server, client); });
    Pipe(client, server);
    back.join();
  }
  static void Pipe(SOCKET from, SOCKET to) {
    char buffer[16 * 1024];
    int n;
    while ((n = recv(from, buffer, sizeof(buffer), 0)) > 0)
      if (send(to, buffer, n, 0) != n) break;
    shutdown(to, SD_SEND);
  }

  SOCKET m_listener = INVALID_SOCKET;
  int m_port = 0;
  std::thread m_accept;
  std::mutex m_lock;
  std::vector<SOCKET> m_sockets;
  std::vector<std::thread> m_threads;
  std::vector<std::string> m_heads;
};

class HttpFetchHttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Before any certificate check: a process reads its trusted roots once.
    LocalService::Options options;
    options.tlsAuthority = true;
    ASSERT_TRUE(m_service.Start(options)) << m_service.Error();
  }

  // Serves `raw` at `path` once, byte for byte, and closes.
  void Serve(const std::string& path, const std::string& raw) {
    Json::Value program;
    program["raw_b64"] = Base64(raw);
    program["times"] = 1;
    ASSERT_TRUE(m_service.Program(path, program));
  }
  std::wstring Url(const std::string& path, Cert cert = Cert::kTrusted) {
    // Wine matches the host against the certificate's DNS names only.
    return m_service.TlsUrl(std::wstring(path.begin() + 1, path.end()), cert, L"localhost");
  }

  LocalService m_service;
};

std::string Head(const std::string& fields) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + fields +
         "Connection: close\r\n\r\n";
}

std::string Chunk(const std::string& bytes) {
  char size[16];
  snprintf(size, sizeof(size), "%zx\r\n", bytes.size());
  return size + bytes + "\r\n";
}

TEST_F(HttpFetchHttpsTest, BodyIsCompleteOnlyWhenItEndedAsHttpSays) {
  const std::string body = PatternBytes(300000);
  const std::string half = body.substr(0, 120000);
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  struct Case {
    const char* what;
    std::string raw;
    int error;
    bool complete;
    std::string taken;
  };
  // clang-format off
  const Case cases[] = {
    {"whole, by length",     Head(length) + body,                                  0, true,  body},
    {"whole, in chunks",     Head(chunked) + Chunk(half) + Chunk(body.substr(half.size())) + "0\r\n\r\n",
                                                                                   0, true,  body},
    {"short of its length",  Head(length) + half,                                  0, false, half},
    {"without a last chunk", Head(chunked) + Chunk(half),                          0, false, half},
    {"inside a chunk",       Head(chunked) + Chunk(body).substr(0, 1000),          0, false, body.substr(0, 993)},
    {"length not a number",  Head("Content-Length: abc\r\n") + body,               ERR_INVALID_HTTP_RESPONSE, false, ""},
    {"two lengths",          Head(length + "Content-Length: 10\r\n") + body,
                                                          ERR_RESPONSE_HEADERS_MULTIPLE_CONTENT_LENGTH, false, ""},
  };
  // clang-format on
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = "/framed" + std::to_string(n++);
    Serve(path, c.raw);
    for (bool sink : {true, false}) {
      std::string taken;
      FetchRequest request;
      request.url = Url(path);
      if (sink) {
        request.sink = [&](const char* data, size_t size, int64) {
          taken.append(data, size);
          return true;
        };
      }
      FetchResponse response = HttpFetch::Run(request, nullptr);
      if (!sink) taken = response.body;
      EXPECT_EQ(response.error, c.error);
      EXPECT_EQ(response.complete, c.complete);
      EXPECT_EQ(response.status, c.error ? 0 : 200);
      EXPECT_EQ(taken.size(), c.taken.size());
      EXPECT_TRUE(taken == c.taken);
      if (sink) Serve(path, c.raw);
    }
  }
}

TEST_F(HttpFetchHttpsTest, CertificatesAreRefusedWithTheirFaultsUnlessIgnoredWithEitherCredentials) {
  Json::Value page;
  page["content_type"] = "text/plain";
  page["body"] = "over TLS";
  ASSERT_TRUE(m_service.Program("/secure", page));
  struct Case {
    const char* what;
    Cert cert;
    int error;
    int certStatus;
  } cases[] = {
      {"trusted", Cert::kTrusted, 0, 0},
      {"issued for another host", Cert::kOtherHost, ERR_CERT_COMMON_NAME_INVALID,
       CERT_STATUS_COMMON_NAME_INVALID},
      {"from an untrusted authority", Cert::kStranger, ERR_CERT_AUTHORITY_INVALID,
       CERT_STATUS_AUTHORITY_INVALID},
      {"self-signed", Cert::kSelfSigned, ERR_CERT_AUTHORITY_INVALID, CERT_STATUS_AUTHORITY_INVALID},
  };
  // This system takes the newer credential structure as it is; one of a
  // version it does not know it refuses, as systems older than the
  // structure refuse the structure itself, and the older one makes that
  // connection and every later one. Each round's first connection asks
  // with the newer one, as the process's first connection does.
  for (bool newRefused : {false, true}) {
    HttpFetch::TryNewTlsCredentialsForTesting(newRefused);
    EXPECT_FALSE(HttpFetch::NewTlsCredentialsRefusedForTesting());
    for (const Case& c : cases) {
      for (bool ignore : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (ignore ? ", errors ignored" : "") +
                     (newRefused ? ", the newer credentials refused" : ""));
        ASSERT_TRUE(m_service.ClearRequests());
        FetchRequest request;
        request.url = Url("/secure", c.cert);
        request.ignoreCertificateErrors = ignore;
        FetchResponse response = HttpFetch::Run(request, nullptr);
        bool refused = c.error != 0 && !ignore;
        EXPECT_EQ(response.error, refused ? c.error : 0);
        EXPECT_EQ(response.certStatus, refused ? c.certStatus : 0);
        EXPECT_EQ(response.body, refused ? "" : "over TLS");
        EXPECT_EQ(response.complete, !refused);
        // A refused server never hears the request.
        EXPECT_EQ(m_service.RequestsTo("/secure").size(), refused ? 0u : 1u);
        EXPECT_EQ(HttpFetch::NewTlsCredentialsRefusedForTesting(), newRefused);
        EXPECT_EQ(HttpFetch::LastTlsCredentialsForTesting(),
                  newRefused ? HttpFetch::kSchannelCred : HttpFetch::kSchCredentials);
      }
    }
  }
  HttpFetch::TryNewTlsCredentialsForTesting(false);
}

TEST_F(HttpFetchHttpsTest, HttpsGoesThroughTheProxyTunnelWithItsCredentials) {
  TunnelProxy proxy;
  ASSERT_TRUE(proxy.Start());
  Json::Value page;
  page["content_type"] = "text/plain";
  page["body"] = "through the tunnel";
  ASSERT_TRUE(m_service.Program("/tunneled", page));
  FetchRequest request;
  request.url = Url("/tunneled");
  request.proxy.host = L"127.0.0.1";
  request.proxy.port = proxy.Port();
  request.userAgent = L"ZRTest";
  std::string port = std::to_string(m_service.TlsPort(Cert::kTrusted));

  // Without credentials the proxy's refusal comes back, its page left out.
  FetchResponse refused = HttpFetch::Run(request, nullptr);
  EXPECT_EQ(refused.error, 0);
  EXPECT_EQ(refused.status, 407);
  EXPECT_EQ(refused.Header(L"proxy-authenticate"), L"Basic realm=\"zr-node\"");
  EXPECT_EQ(refused.body, "");
  EXPECT_EQ(m_service.RequestsTo("/tunneled").size(), 0u);

  request.headers.emplace_back(L"Proxy-Authorization", L"Basic dXNlcjpzZWNyZXQ=");
  FetchResponse through = HttpFetch::Run(request, nullptr);
  EXPECT_EQ(through.error, 0);
  EXPECT_EQ(through.status, 200);
  EXPECT_TRUE(through.complete);
  EXPECT_EQ(through.body, "through the tunnel");

  std::vector<std::string> heads = proxy.Heads();
  ASSERT_EQ(heads.size(), 2u);
  for (const std::string& head : heads) {
    EXPECT_EQ(head.rfind("CONNECT localhost:" + port + " HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nHost: localhost:" + port + "\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: ZRTest\r\n"), std::string::npos) << head;
  }
  EXPECT_EQ(heads[0].find("Proxy-Authorization"), std::string::npos);
  // The credentials stop at the proxy; the server sees the request itself.
  Json::Value seen = m_service.RequestsTo("/tunneled");
  ASSERT_EQ(seen.size(), 1u);
  std::string raw = seen[0]["raw_head"].asString();
  EXPECT_EQ(raw.rfind("GET /tunneled HTTP/1.1\r\n", 0), 0u) << raw;
  EXPECT_EQ(raw.find("Proxy-Authorization"), std::string::npos) << raw;
}

TEST_F(HttpFetchHttpsTest, CancelEndsAFetchThatWaitsForTheServer) {
  // Part of the body, then the server keeps the connection open and silent.
  Json::Value held;
  held["raw_b64"] = Base64(Head("Content-Length: 100000\r\n") + PatternBytes(40000));
  held["hold"] = 60;
  ASSERT_TRUE(m_service.Program("/held", held));
  std::shared_ptr<HttpFetch::Canceller> canceller = HttpFetch::NewCanceller();
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  FetchRequest request;
  request.url = Url("/held");
  size_t taken = 0;
  request.sink = [&](const char*, size_t size, int64) {
    taken += size;
    if (taken == 40000) SetEvent(started);
    return true;
  };
  FetchResponse response;
  std::thread fetch([&]() { response = HttpFetch::Run(request, canceller); });
  bool halfway = WaitForSingleObject(started, 20000) == WAIT_OBJECT_0;
  HttpFetch::Cancel(canceller);
  fetch.join();
  CloseHandle(started);
  ASSERT_TRUE(halfway);
  // Ended by the cancel, not by the server or a time-out.
  EXPECT_EQ(response.error, ERR_ABORTED);
  EXPECT_FALSE(response.complete);
  EXPECT_EQ(taken, 40000u);
}

}  // namespace
