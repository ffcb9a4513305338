// A page fetched again the way its tab's engine requests it
// (HttpDownloadPage): redirects followed hop by hop, each hop with the
// cookies of its own address only; the redirects it refuses; the IE
// engine's cookies; a node's proxy challenge answered only when it is the
// node's own, in Basic; a body cut short; and one time limit for all the
// hops of a fetch.
#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/httpfetchlimit.h"
#include "net/httprequest.h"
#include "tests/net/local_service_fixture.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

const char* RoadName(bool ieEngine) {
  return ieEngine ? "IE engine's road (WinINet)" : "Chromium engine's road (WinHTTP)";
}

std::string HeaderOf(const Json::Value& request, const std::string& name) {
  for (const Json::Value& header : request["headers"]) {
    if (_stricmp(header[0].asCString(), name.c_str()) == 0) return header[1].asString();
  }
  return "<none>";
}

// Copies each wide unit into one char, so it keeps only ASCII text intact.
std::string Narrow(const std::wstring& text) {
  return std::string(text.begin(), text.end());
}

// An empty location leaves out the Location header, for the redirect-without-Location case.
Json::Value Redirect(const std::string& location, int status = 302) {
  Json::Value program;
  program["status"] = status;
  if (!location.empty()) {
    Json::Value header(Json::arrayValue);
    header.append("Location");
    header.append(location);
    program["headers"].append(header);
  }
  return program;
}

Json::Value Page(const std::string& body) {
  Json::Value program;
  program["content_type"] = "text/html; charset=utf-8";
  program["body"] = body;
  return program;
}

// Fetch tests that pass HttpDownloadPage a road built by Road; hops is filled by that road and
// read back by the tests.
class PageFetchTest : public LocalServiceTest {
 protected:
  // Answers every hop with |cookieFor|'s cookie for its address on the
  // road of |ieEngine|, keeping the addresses asked for.
  HttpRouteFor Road(bool ieEngine, std::wstring (*cookieFor)(const std::wstring& url)) {
    return [this, ieEngine, cookieFor](const std::wstring& url) {
      // Every hop's address is recorded so tests can compare the full chain of requests; tests
      // clear hops between rounds.
      hops.push_back(url);
      HttpRoute route;
      route.ieEngine = ieEngine;
      // A null cookieFor sends no cookie on any hop.
      route.cookie = cookieFor ? cookieFor(url) : std::wstring();
      return route;
    };
  }
  std::vector<std::wstring> hops;
};

std::wstring CookieByHost(const std::wstring& url) {
  return url.find(L"//127.0.0.2:") != std::wstring::npos ? L"away=2" : L"sid=first";
}

TEST_F(PageFetchTest, EachHopCarriesOnlyTheCookiesOfItsOwnAddress) {
  // Another host: cookies are kept by host, not by port.
  MiniHttpServer other([](const MiniHttpRequest&) { return MiniHttpResponse::Html("<p>landed</p>"); },
                       "127.0.0.2");
  ASSERT_TRUE(other.Start());
  // Requests to the other server add up over both roads, so each round expects one more than the
  // last.
  size_t otherSeen = 0;
  for (bool ie : {false, true}) {
    SCOPED_TRACE(RoadName(ie));
    hops.clear();
    ASSERT_TRUE(service.ClearRequests());
    // A relative Location, resolved against /start to /next?step=2; times 1 makes each answer
    // serve only once per round.
    Json::Value first = Redirect("next?step=2");
    first["times"] = 1;
    // The fragment #top, like #here in the start address, must not appear in the recorded hops or
    // in the request target.
    Json::Value second = Redirect(other.Url("/landing#top"), 301);
    second["times"] = 1;
    ASSERT_TRUE(service.Program("/start", first));
    ASSERT_TRUE(service.Program("/next", second));
    std::wstring file = dir.File(ie ? L"ie.html" : L"chromium.html");

    ASSERT_EQ(0, HttpDownloadPage(file, service.Url(L"start#here"), Road(ie, CookieByHost)));
    EXPECT_EQ("<p>landed</p>", ReadFileBytes(file));
    EXPECT_EQ(hops, (std::vector<std::wstring>{service.Url(L"start"), service.Url(L"next?step=2"),
                                               other.WUrl("/landing")}));
    for (const char* path : {"/start", "/next"}) {
      Json::Value asked = service.RequestsTo(path);
      ASSERT_EQ(1u, asked.size()) << path;
      EXPECT_EQ("sid=first", HeaderOf(asked[0], "Cookie")) << path;
    }
    std::vector<MiniHttpRequest> away = other.Requests();
    ASSERT_EQ(otherSeen + 1, away.size());
    EXPECT_EQ("away=2", away.back().Header("cookie"));
    EXPECT_EQ("/landing", away.back().target);
    otherSeen = away.size();
  }
}

TEST_F(PageFetchTest, RedirectsAPageMayNotFollowFailTheFetchAndLeaveNoFile) {
  struct Case {
    const char* what;
    const char* location;  // empty: none
    int redirects;         // how often /page redirects to |location| before it serves itself
    bool saved;
    size_t asked;  // requests of /page
  } cases[] = {
      {"a redirect without Location", "", 1, false, 1},
      {"a redirect to another scheme", "ftp://127.0.0.1/page", 1, false, 1},
      {"as many redirects as a navigation follows", "/page", kHttpMaxPageRedirects, true,
       kHttpMaxPageRedirects + 1},
      {"one more", "/page", kHttpMaxPageRedirects + 1, false, kHttpMaxPageRedirects + 1},
  };
  for (bool ie : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(RoadName(ie)) + ", " + c.what);
      // Dropped first so that no answer left over from the previous case is served.
      ASSERT_TRUE(service.Unprogram("/page"));
      ASSERT_TRUE(service.ClearRequests());
      Json::Value redirect = Redirect(c.location);
      redirect["times"] = c.redirects;
      ASSERT_TRUE(service.Program("/page", redirect));
      // Queued behind the redirects: /page answers with itself only after redirecting c.redirects
      // times.
      ASSERT_TRUE(service.Program("/page", Page("<p>the page</p>")));
      std::wstring file = dir.File(L"page.html");
      // With kHttpMaxPageRedirects redirects the page arrives on request kHttpMaxPageRedirects +
      // 1; with one more redirect the fetch fails after the same number of requests, without
      // following the last Location.
      EXPECT_EQ(c.saved ? 0 : -1, HttpDownloadPage(file, service.Url(L"page"), Road(ie, nullptr)));
      EXPECT_EQ(c.asked, service.RequestsTo("/page").size());
      // No request reached another path of the service.
      EXPECT_EQ(c.asked, service.Requests().size());
      if (c.saved) {
        EXPECT_EQ("<p>the page</p>", ReadFileBytes(file));
        ASSERT_TRUE(DeleteFileW(file.c_str()));
      } else {
        EXPECT_FALSE(FileExists(file));
      }
    }
  }
}

class SecurePageFetchTest : public PageFetchTest {
 protected:
  LocalService::Options ServiceOptions() override {
    LocalService::Options options;
    options.tlsAuthority = true;
    return options;
  }
};

TEST_F(SecurePageFetchTest, AnHttpsPageIsNeverFollowedDownToHttp) {
  // Wine matches the host against the certificate's DNS names only.
  const std::wstring secure = service.TlsUrl(L"secure", LocalService::TlsCert::kTrusted, L"localhost");
  const std::wstring landing = service.TlsUrl(L"landing", LocalService::TlsCert::kTrusted, L"localhost");
  ASSERT_TRUE(service.Program("/landing", Page("<p>still secure</p>")));
  ASSERT_TRUE(service.Program("/plain", Page("<p>in the clear</p>")));
  struct Case {
    const char* what;
    std::wstring location;
    bool saved;
  } cases[] = {
      {"https to http", service.Url(L"plain"), false},
      {"https to https", landing, true},
  };
  for (bool ie : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(RoadName(ie)) + ", " + c.what);
      ASSERT_TRUE(service.Unprogram("/secure"));
      ASSERT_TRUE(service.ClearRequests());
      // /secure redirects once to c.location, a full address.
      ASSERT_TRUE(service.Program("/secure", Redirect(Narrow(c.location))));
      std::wstring file = dir.File(L"secure.html");
      EXPECT_EQ(c.saved ? 0 : -1, HttpDownloadPage(file, secure, Road(ie, nullptr)));
      EXPECT_EQ(1u, service.RequestsTo("/secure").size());
      // /plain is never asked, so the refused redirect sends nothing in the clear.
      EXPECT_EQ(0u, service.RequestsTo("/plain").size());
      if (c.saved) {
        EXPECT_EQ("<p>still secure</p>", ReadFileBytes(file));
        ASSERT_TRUE(DeleteFileW(file.c_str()));
      } else {
        EXPECT_FALSE(FileExists(file));
      }
    }
  }
}

TEST(PageRedirectTarget, ResolvesTheLocationAgainstTheHopItCameFrom) {
  // The hop a redirect came from: mixed-case host, non-default port, query and fragment.
  const std::wstring from = L"http://Host:81/a/b/c?q=1#f";
  struct Case {
    const wchar_t* location;
    const wchar_t* target;  // empty: refused
  } cases[] = {
      {L"https://other/x?y#z", L"https://other/x?y"},
      {L"HTTP://other", L"http://other/"},
      {L"//other:82/p", L"http://other:82/p"},
      {L"/root", L"http://Host:81/root"},
      {L"d", L"http://Host:81/a/b/d"},
      {L"./d/", L"http://Host:81/a/b/d/"},
      {L"../d?x=1", L"http://Host:81/a/d?x=1"},
      {L"../../../../d", L"http://Host:81/d"},
      {L"?other=2", L"http://Host:81/a/b/c?other=2"},
      {L"#elsewhere", L"http://Host:81/a/b/c?q=1"},
      {L"  /spaced \r\n", L"http://Host:81/spaced"},
      {L"", L""},
      {L"   ", L""},
      {L"ftp://other/x", L""},
      {L"javascript:alert(1)", L""},
      {L"http://", L""},
  };
  // Per the table, the fragment is dropped and the scheme is lowercased while the host keeps its
  // case. Dot segments are resolved, with .. stopping at the root. Surrounding whitespace is
  // trimmed. Empty, non-http and hostless targets come back empty.
  for (const Case& c : cases) {
    EXPECT_EQ(std::wstring(c.target), HttpRedirectTarget(from, c.location)) << Narrow(c.location);
  }
  // From an https hop an explicit http target is refused, while a scheme-relative or relative one
  // keeps https; a non-http source refuses every location.
  EXPECT_EQ(L"", HttpRedirectTarget(L"https://secure/a", L"http://plain/a"));
  EXPECT_EQ(L"https://plain/a", HttpRedirectTarget(L"https://secure/a", L"//plain/a"));
  EXPECT_EQ(L"https://secure/b", HttpRedirectTarget(L"https://secure/a", L"b"));
  EXPECT_EQ(L"", HttpRedirectTarget(L"about:blank", L"/a"));
}

TEST_F(PageFetchTest, TheIeRoadSendsTheCookiesItIsGivenAndNoneOfWininetsOwn) {
  const std::wstring url = service.Url(L"bank");
  ASSERT_TRUE(service.Program("/bank", Page("<p>the bank</p>")));
  // The IE engine's session cookie for the address, HttpOnly as a signed-in
  // session's is, and a plain one.
  ASSERT_NE(0u, InternetSetCookieExW(url.c_str(), L"iesid", L"ie42; path=/; HttpOnly",
                                     INTERNET_COOKIE_HTTPONLY, 0));
  ASSERT_NE(0u, InternetSetCookieExW(url.c_str(), L"lang", L"zh; path=/", 0, 0));
  // IeEngineCookies must return both cookies stored for the address in WinINet's store, the
  // HttpOnly one included; another address gets none.
  std::wstring cookies = IeEngineCookies(url);
  EXPECT_NE(std::wstring::npos, cookies.find(L"iesid=ie42")) << Narrow(cookies);
  EXPECT_NE(std::wstring::npos, cookies.find(L"lang=zh")) << Narrow(cookies);
  EXPECT_EQ(L"", IeEngineCookies(L"http://127.0.0.2:1/bank"));

  struct Case {
    const char* what;
    std::wstring cookie;
    std::string sent;
  } cases[] = {
      {"none given", L"", "<none>"},
      {"the IE engine's", cookies, Narrow(cookies)},
  };
  // With no cookie given, the request carries no Cookie header at all, though WinINet holds
  // cookies for this address; with the engine's cookies, it carries them as they were read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(service.ClearRequests());
    std::wstring file = dir.File(L"bank.html");
    // Captures the case by reference; it is used only inside this iteration's fetch.
    HttpRouteFor road = [&c](const std::wstring&) {
      HttpRoute route;
      route.ieEngine = true;
      route.cookie = c.cookie;
      return route;
    };
    ASSERT_EQ(0, HttpDownloadPage(file, url, road));
    EXPECT_EQ("<p>the bank</p>", ReadFileBytes(file));
    Json::Value asked = service.RequestsTo("/bank");
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(c.sent, HeaderOf(asked[0], "Cookie"));
    ASSERT_TRUE(DeleteFileW(file.c_str()));
  }
}

// A VPN node's proxy on 127.0.0.1 that answers for the sites itself: a
// request without the node's credentials gets a 407 offering |offers|;
// with them, |behind| answers.
class NodeProxy {
 public:
  // The server's handler reads m_offers and m_behind through this; they are declared before
  // m_server, so they are built before the server could call it.
  NodeProxy(std::vector<std::string> offers, MiniHttpResponse behind)
      : m_offers(std::move(offers)), m_behind(std::move(behind)), m_server([this](const MiniHttpRequest& r) {
          // Only the exact expected value passes; any other or missing Proxy-Authorization gets
          // the 407, with every offer as its own Proxy-Authenticate header.
          if (r.Header("proxy-authorization") == kExpected) return m_behind;
          MiniHttpResponse challenge = MiniHttpResponse::Status(407, "proxy says no");
          for (const std::string& offer : m_offers)
            challenge.headers.emplace_back("Proxy-Authenticate", offer);
          return challenge;
        }) {}
  bool Start() { return m_server.Start(); }
  // host:port of the listener, the form a route's proxy field takes here.
  std::wstring Server() const { return L"127.0.0.1:" + std::to_wstring(m_server.Port()); }
  std::vector<MiniHttpRequest> Requests() const { return m_server.Requests(); }

  static const std::string kExpected;

 private:
  std::vector<std::string> m_offers;
  MiniHttpResponse m_behind;
  MiniHttpServer m_server;
};
// "tester:token-7"
const std::string NodeProxy::kExpected = "Basic dGVzdGVyOnRva2VuLTc=";

TEST_F(PageFetchTest, OnlyTheNodesOwnBasicChallengeGetsTheNodesPassword) {
  MiniHttpResponse page = MiniHttpResponse::Html("<p>through the node</p>");
  MiniHttpResponse siteChallenge = MiniHttpResponse::Status(401, "sign in");
  siteChallenge.headers.emplace_back("WWW-Authenticate", "Basic realm=\"site\"");
  MiniHttpResponse siteProxyChallenge = MiniHttpResponse::Status(407, "a site's own 407");
  siteProxyChallenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"site\"");
  struct Case {
    const char* what;
    std::vector<std::string> offers;
    MiniHttpResponse behind;
    bool saved;
    size_t answers;  // requests that carried the node's credentials
  } cases[] = {
      {"the node asks for Basic", {"Basic realm=\"zr-node\""}, page, true, 1},
      {"the node offers only NTLM", {"NTLM"}, page, false, 0},
      {"the node offers Negotiate and NTLM", {"Negotiate", "NTLM"}, page, false, 0},
      {"the site behind the node asks for its own sign-in",
       {"Basic realm=\"zr-node\""},
       siteChallenge,
       false,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NodeProxy node(c.offers, c.behind);
    ASSERT_TRUE(node.Start());
    std::wstring file = dir.File(L"node.html");
    HttpRouteFor road = [&node](const std::wstring&) {
      HttpRoute route;
      route.proxy = node.Server();
      route.proxyUser = L"tester";
      route.proxyPassword = L"token-7";
      return route;
    };
    // A Basic offer gets one answer with the node's credentials. Offers of NTLM or Negotiate alone
    // get none, and the fetch fails. A 401 from the site behind is not answered, so that fetch
    // fails after one credentialed request.
    EXPECT_EQ(c.saved ? 0 : -1, HttpDownloadPage(file, service.Url(L"site"), road));
    EXPECT_EQ(c.saved, FileExists(file));
    std::vector<MiniHttpRequest> asked = node.Requests();
    ASSERT_FALSE(asked.empty());
    size_t answers = 0;
    for (const MiniHttpRequest& r : asked) {
      std::string proxyAnswer = r.Header("proxy-authorization");
      // Nothing else is ever sent: no Windows logon, no site sign-in.
      EXPECT_TRUE(proxyAnswer.empty() || proxyAnswer == NodeProxy::kExpected) << proxyAnswer;
      // The site's own 401 never draws an Authorization header.
      EXPECT_EQ("", r.Header("authorization"));
      answers += proxyAnswer == NodeProxy::kExpected;
    }
    EXPECT_EQ(c.answers, answers);
    // The first request asks without any answer, as the node has not asked yet.
    EXPECT_EQ("", asked.front().Header("proxy-authorization"));
    // Unchecked, since the file exists only in the saved case.
    DeleteFileW(file.c_str());
  }

  // Without the node a 407 comes from elsewhere: the node's password is
  // not its answer.
  MiniHttpServer site([&siteProxyChallenge](const MiniHttpRequest&) { return siteProxyChallenge; });
  ASSERT_TRUE(site.Start());
  HttpRouteFor direct = [](const std::wstring&) {
    HttpRoute route;
    route.proxyUser = L"tester";
    route.proxyPassword = L"token-7";
    return route;
  };
  EXPECT_EQ(-1, HttpDownloadPage(dir.File(L"direct.html"), site.WUrl("/page"), direct));
  // One request only: the 407 is not retried with the node's credentials.
  ASSERT_EQ(1u, site.Requests().size());
  EXPECT_EQ("", site.Requests()[0].Header("proxy-authorization"));
  EXPECT_EQ("", site.Requests()[0].Header("authorization"));
}

TEST_F(PageFetchTest, ABodyCutShortOfItsLengthIsNoPageAndTheFileItWouldReplaceStays) {
  Json::Value cut;
  cut["mode"] = "truncated";
  cut["body"] = "<html><p>the first half";
  // The server announces more than this body and closes after it, so the fetch must fail.
  ASSERT_TRUE(service.Program("/cut", cut));
  ASSERT_TRUE(service.Program("/whole", Page("<p>whole</p>")));
  for (bool ie : {false, true}) {
    SCOPED_TRACE(RoadName(ie));
    std::wstring file = dir.File(L"page.html");
    ASSERT_TRUE(WriteFileBytes(file, "old"));
    EXPECT_EQ(-1, HttpDownloadPage(file, service.Url(L"cut"), Road(ie, nullptr)));
    EXPECT_EQ("old", ReadFileBytes(file));
    // The old file is kept, and no temporary file is left in dir.
    EXPECT_EQ(std::vector<std::wstring>{L"page.html"}, FilesIn(dir.Path()));
    // A whole one replaces it.
    EXPECT_EQ(0, HttpDownloadPage(file, service.Url(L"whole"), Road(ie, nullptr)));
    EXPECT_EQ("<p>whole</p>", ReadFileBytes(file));
    EXPECT_EQ(std::vector<std::wstring>{L"page.html"}, FilesIn(dir.Path()));
  }
}

TEST_F(PageFetchTest, APageSentInChunksIsSavedWhole) {
  MiniHttpServer site([](const MiniHttpRequest&) {
    MiniHttpResponse chunked;
    // Chunk sizes are hex: 6 carries "<p>in " and b, that is 11, carries "chunks</p>\n"; the 0
    // chunk ends the body, so the saved file joins them into 17 bytes.
    chunked.raw =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n"
        "Connection: close\r\n\r\n6\r\n<p>in \r\nb\r\nchunks</p>\n\r\n0\r\n\r\n";
    return chunked;
  });
  ASSERT_TRUE(site.Start());
  for (bool ie : {false, true}) {
    SCOPED_TRACE(RoadName(ie));
    std::wstring file = dir.File(L"chunked.html");
    EXPECT_EQ(0, HttpDownloadPage(file, site.WUrl("/chunked"), Road(ie, nullptr)));
    EXPECT_EQ("<p>in chunks</p>\n", ReadFileBytes(file));
    ASSERT_TRUE(DeleteFileW(file.c_str()));
  }
}

// A page whose server sends its head at once and then one byte every half
// second, never the last one: no single wait ever runs out.
Json::Value Trickle() {
  Json::Value program = Page(std::string(2000, 'x'));
  // held, with a gate that is never opened, keeps the body from finishing.
  program["mode"] = "held";
  program["gate"] = "never opened";
  return program;
}

TEST_F(PageFetchTest, APageThatTricklesEndsWithTheFetchsLimit) {
  ASSERT_TRUE(service.Program("/slow", Trickle()));
  for (bool ie : {false, true}) {
    SCOPED_TRACE(RoadName(ie));
    ASSERT_TRUE(service.ClearRequests());
    std::wstring file = dir.File(L"slow.html");
    // 1500 ms for the whole fetch; since bytes keep arriving, only this limit can end it.
    HttpFetchLimit limit(1500);
    EXPECT_EQ(-1, HttpDownloadPage(file, service.Url(L"slow"), Road(ie, nullptr), &limit));
    EXPECT_TRUE(limit.Ended());
    // One request: the fetch is not retried after the limit ends it.
    EXPECT_EQ(1u, service.RequestsTo("/slow").size());
    EXPECT_EQ(std::vector<std::wstring>(), FilesIn(dir.Path()));
  }
}

TEST_F(PageFetchTest, OneLimitHoldsForAllTheHopsOfAFetch) {
  // Two redirects that each take most of a short limit: each alone fits
  // it, both together do not.
  Json::Value first = Redirect("/second");
  // 0.8 s each: either alone fits within 1.2 s, but together their 1.6 s does not.
  first["delay"] = 0.8;
  Json::Value second = Redirect("/page");
  second["delay"] = 0.8;
  ASSERT_TRUE(service.Program("/first", first));
  ASSERT_TRUE(service.Program("/second", second));
  ASSERT_TRUE(service.Program("/page", Page("<p>at last</p>")));
  struct Case {
    const char* what;
    DWORD limitMs;
    bool saved;
  } cases[] = {
      {"a limit shorter than the hops together", 1200, false},
      {"a limit they fit in", 30000, true},
  };
  for (bool ie : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(RoadName(ie)) + ", " + c.what);
      std::wstring file = dir.File(L"hops.html");
      HttpFetchLimit limit(c.limitMs);
      // 0 means saved and -1 means failed, as in every other HttpDownloadPage check here.
      EXPECT_EQ(c.saved ? 0 : -1, HttpDownloadPage(file, service.Url(L"first"), Road(ie, nullptr), &limit));
      EXPECT_EQ(c.saved, FileExists(file));
      if (c.saved) {
        EXPECT_EQ("<p>at last</p>", ReadFileBytes(file));
        ASSERT_TRUE(DeleteFileW(file.c_str()));
      }
      // Nothing is left in dir, whether the fetch failed or its file was deleted above.
      EXPECT_EQ(std::vector<std::wstring>(), FilesIn(dir.Path()));
    }
  }
}

TEST_F(PageFetchTest, AStopFromAnotherThreadEndsTheFetch) {
  ASSERT_TRUE(service.Program("/slow", Trickle()));
  for (bool ie : {false, true}) {
    SCOPED_TRACE(RoadName(ie));
    ASSERT_TRUE(service.ClearRequests());
    // 60 s, far longer than the test waits, so only Stop ends the fetch.
    HttpFetchLimit limit(60000);
    // Stops the fetch once its request has reached the server.
    std::thread stopper([this, &limit] {
      // Polls every 50 ms, at most 600 times or about 30 s, then stops even if the request never
      // arrived.
      for (int i = 0; i < 600 && service.RequestsTo("/slow").size() == 0; ++i) Sleep(50);
      limit.Stop();
    });
    EXPECT_EQ(-1, HttpDownloadPage(dir.File(L"slow.html"), service.Url(L"slow"), Road(ie, nullptr), &limit));
    // Joined before limit goes out of scope, as the thread holds a reference to it.
    stopper.join();
    EXPECT_EQ(std::vector<std::wstring>(), FilesIn(dir.Path()));
  }
}

}  // namespace
