// An IE tab's page fetched again for its save, with the engine running as
// the browser runs it and a local proxy standing for the system's: the
// engine's reader takes the page through that proxy with the IE engine's
// cookies and none of its own, and judges where the body ends; a proxy
// that asks for credentials hands the save to WinINet, which goes as the
// system's settings say (here: directly).

#include <windows.h>

#include <wininet.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/strconv.h"
#include "core/enginepagefetch.h"
#include "include/cef_cookie.h"
#include "net/httpfetchlimit.h"
#include "tests/core/webclient_fixture.h"

namespace {

const char kPage[] = "<html><head><title>bank</title></head><body><p>balance</p></body></html>";

// The site: its page whole or cut before its last chunk.
MiniHttpResponse Chunked(bool cut) {
  std::string body = kPage;
  MiniHttpResponse answer;
  answer.raw =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  for (size_t at = 0; at < body.size(); at += 16) {
    std::string piece = body.substr(at, 16);
    char size[16];
    snprintf(size, sizeof(size), "%zx\r\n", piece.size());
    answer.raw += size + piece + "\r\n";
  }
  if (!cut) answer.raw += "0\r\n\r\n";
  return answer;
}

// A proxy on 127.0.0.1 that passes every request on to the site, or asks
// every one for credentials.
class Proxy {
 public:
  explicit Proxy(int sitePort)
      : m_server([this, sitePort](const MiniHttpRequest& r) {
          if (m_challenges) {
            MiniHttpResponse challenge = MiniHttpResponse::Status(407, "who are you");
            challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"office\"");
            return challenge;
          }
          std::string forwarded = r.method + " " + r.Path() + " HTTP/1.1\r\n";
          for (const auto& header : r.headers) {
            if (header.first != "connection") forwarded += header.first + ": " + header.second + "\r\n";
          }
          MiniHttpResponse answer;
          answer.raw = MiniHttpExchange(sitePort, forwarded + "Connection: close\r\n\r\n");
          return answer;
        }) {}
  bool Start() { return m_server.Start(); }
  std::wstring Address() const { return L"127.0.0.1:" + std::to_wstring(m_server.Port()); }
  std::vector<MiniHttpRequest> Requests() const { return m_server.Requests(); }

  std::atomic<bool> m_challenges{false};

 private:
  MiniHttpServer m_server;
};

class EnginePageFetchTest : public WebClientTest {
 protected:
  MiniHttpResponse Serve(const MiniHttpRequest& request) override {
    std::lock_guard<std::mutex> hold(m_lock);
    return Chunked(m_cut);
  }

  std::mutex m_lock;
  bool m_cut = false;
};

TEST_F(EnginePageFetchTest, AnIeTabsPageGoesThroughTheSystemsProxyAndWinInetAnswersItsChallenge) {
  Proxy proxy(m_server->Port());
  ASSERT_TRUE(proxy.Start());
  std::wstring url = Url("/bank");
  // Each engine holds its own cookie for the site.
  CefCookie chromium;
  CefString(&chromium.name).FromASCII("chromiumsid");
  CefString(&chromium.value).FromASCII("c1");
  ASSERT_TRUE(CefCookieManager::GetGlobalManager(nullptr)->SetCookie(url, chromium, nullptr));
  ASSERT_TRUE(
      InternetSetCookieExW(url.c_str(), L"iesid", L"ie42; path=/; HttpOnly", INTERNET_COOKIE_HTTPONLY, 0));
  struct Case {
    const char* what;
    bool challenges;
    bool cut;
    bool saved;
    size_t viaProxy;  // requests the proxy was asked
    size_t atSite;    // requests the site was asked
  } cases[] = {
      {"through the proxy, whole", false, false, true, 1, 1},
      {"through the proxy, cut before its last chunk", false, true, false, 1, 1},
      {"the proxy asks for credentials: WinINet reads it", true, false, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_cut = c.cut;
    }
    proxy.m_challenges = c.challenges;
    size_t proxyBefore = proxy.Requests().size();
    size_t siteBefore = m_server->Requests().size();
    std::wstring file = dir.File(L"bank.html");
    DeleteFileW(file.c_str());
    std::vector<std::wstring> asked;
    EnginePageFetch fetch = EnginePageFetch::ForIeTab([&](const std::wstring& hop, DWORD) {
      asked.push_back(hop);
      return proxy.Address();
    });
    HttpFetchLimit limit(30000);
    EXPECT_EQ(fetch.Into(file, url, &limit), c.saved ? 0 : -1);
    EXPECT_EQ(asked, std::vector<std::wstring>{url});
    EXPECT_EQ(FileExists(file), c.saved);
    if (c.saved) {
      EXPECT_EQ(ReadFileBytes(file), kPage);
    }
    std::vector<MiniHttpRequest> viaProxy = proxy.Requests();
    ASSERT_EQ(viaProxy.size() - proxyBefore, c.viaProxy);
    EXPECT_EQ(viaProxy.back().target, WideToUtf8(url));
    std::vector<MiniHttpRequest> atSite = m_server->Requests();
    ASSERT_EQ(atSite.size() - siteBefore, c.atSite);
    // The IE engine's cookie, and never the Chromium engine's.
    std::string cookie = atSite.back().Header("cookie");
    EXPECT_NE(cookie.find("iesid=ie42"), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("chromiumsid"), std::string::npos) << cookie;
  }
}

}  // namespace
