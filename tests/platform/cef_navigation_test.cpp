// Navigation through the engine: the order of the handler calls for a page,
// a redirect, a cancelled navigation, errors, file: pages and embedded frames.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_browser.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

// Fixture that brings the engine up first and then a MiniHttpServer whose handler is Serve;
// TearDown closes the engine before stopping the server, and tests read the client's per-browser
// event log through EventsOf.
class NavigationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The handler captures this, so the server must stop before the fixture is destroyed, which
    // TearDown does.
    m_server.reset(new MiniHttpServer([this](const MiniHttpRequest& r) { return Serve(r); }));
    ASSERT_TRUE(m_server->Start());
  }
  void TearDown() override {
    EngineTest::TearDown();
    m_server->Stop();
  }

  // Routes on the exact path only; any path not listed, including /favicon.ico, gets a bare 404.
  MiniHttpResponse Serve(const MiniHttpRequest& r) {
    std::string path = r.Path();
    if (path == "/page")
      return MiniHttpResponse::Html(
          "<html><head><title>Hello Page</title></head><body><p>Some text</p></body></html>");
    if (path == "/icon")
      return MiniHttpResponse::Html(
          "<title>Icon</title><link rel=\"shortcut icon\" href=\"/img/site.ico\">x");
    if (path == "/notitle") return MiniHttpResponse::Html("<p>no title here</p>");
    // /a answers with a relative redirect at the default status, then /b with an absolute one at
    // 301, so a load of /a shows two redirect events before the page.
    if (path == "/a") return MiniHttpResponse::Redirect("/b");
    if (path == "/b") return MiniHttpResponse::Redirect(m_server->Url("/page"), 301);
    if (path == "/to-blocked") return MiniHttpResponse::Redirect("/blocked");
    // Redirects to itself without end; FailuresEndWithLoadError expects the engine to give up with
    // -310.
    if (path == "/loop") return MiniHttpResponse::Redirect("/loop");
    if (path == "/missing") return MiniHttpResponse::Status(404, "<title>Not here</title>gone");
    if (path == "/drop") {
      MiniHttpResponse drop;
      drop.drop = true;
      return drop;
    }
    // The second frame's /bank is cancelled in EmbeddedFramesLoadBeforeTheMainLoadEnds, so the
    // server never sees it.
    if (path == "/frames")
      return MiniHttpResponse::Html(
          "<title>Outer</title><p>outer</p><iframe src=\"/inner\"></iframe>"
          "<iframe src=\"/bank\"></iframe><p>after</p>");
    if (path == "/inner") return MiniHttpResponse::Html("<title>Inner</title><p>inner text</p>");
    if (path == "/bank") return MiniHttpResponse::Html("<p>bank text</p>");
    return MiniHttpResponse::Status(404);
  }

  std::vector<std::string> EventsOf(CefRefPtr<CefBrowser> b) { return m_client->Events(b->GetIdentifier()); }

  std::unique_ptr<MiniHttpServer> m_server;
};

// /page has no icon link, so the icons event names the site's default /favicon.ico.
TEST_F(NavigationTest, PageLoadCallsHandlersInEngineOrder) {
  std::string url = m_server->Url("/page");
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/page"));
  ASSERT_TRUE(WaitLoaded(b));
  std::vector<std::string> expected = {
      "created",
      "browse:" + url,
      "loading:1",
      "start",
      "address:" + url,
      "title:Hello Page",
      "icons:" + m_server->Url("/favicon.ico"),
      "end:200",
      "loading:0",
  };
  EXPECT_EQ(EventsOf(b), expected);
  EXPECT_EQ(Text(b), L"Some text");
  EXPECT_EQ(b->GetMainFrame()->GetURL().ToWString(), m_server->WUrl("/page"));
}

// One browser, loaded once per case, so WaitLoaded is given the running count of loads: 1, then 2.
TEST_F(NavigationTest, TitleAndIconsComeFromTheDocument) {
  struct Case {
    const char* path;
    std::string title;
    std::string icons;
  } cases[] = {
      {"/icon", "Icon", m_server->Url("/img/site.ico")},
      // Without a <title> the address stands in for it.
      {"/notitle", m_server->Url("/notitle"), m_server->Url("/favicon.ico")},
  };
  CefRefPtr<CefBrowser> b = Open(L"");
  int loads = 0;
  for (const Case& c : cases) {
    b->GetMainFrame()->LoadURL(m_server->Url(c.path));
    ASSERT_TRUE(WaitLoaded(b, ++loads)) << c.path;
    EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "title:" + c.title)) << c.path;
    EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "icons:" + c.icons)) << c.path;
  }
}

// Redirect events come between loading:1 and start, and the address event and the frame's URL are
// the final target, not /a.
TEST_F(NavigationTest, RedirectsAskBeforeBrowseAgainAndEndAtTheTarget) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/a"));
  ASSERT_TRUE(WaitLoaded(b));
  std::string page = m_server->Url("/page");
  std::vector<std::string> expected = {
      "created",
      "browse:" + m_server->Url("/a"),
      "loading:1",
      "redirect:" + m_server->Url("/b"),
      "redirect:" + page,
      "start",
      "address:" + page,
      "title:Hello Page",
      "icons:" + m_server->Url("/favicon.ico"),
      "end:200",
      "loading:0",
  };
  EXPECT_EQ(EventsOf(b), expected);
  EXPECT_EQ(b->GetMainFrame()->GetURL().ToWString(), m_server->WUrl("/page"));
}

TEST_F(NavigationTest, CancelledNavigationSendsNothing) {
  // Blocks any URL ending in "/blocked" (8 characters); the size check keeps compare from throwing
  // on shorter URLs.
  m_client->cancelBrowse = [](const std::wstring& url, bool, bool) {
    return url.size() >= 8 && url.compare(url.size() - 8, 8, L"/blocked") == 0;
  };
  // Cancelled at the start: no loading state, no request.
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/blocked"));
  // Issued right away: /blocked never loads, so the first completed load is /page, and events[0]
  // is "created".
  b->GetMainFrame()->LoadURL(m_server->Url("/page"));
  ASSERT_TRUE(WaitLoaded(b));
  std::vector<std::string> events = EventsOf(b);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[1], "browse:" + m_server->Url("/blocked"));
  EXPECT_EQ(events[2], "browse:" + m_server->Url("/page"));
  EXPECT_EQ(m_server->CountPath("/blocked"), 0);

  // Cancelled at a redirect: the load ends as aborted, the target is never asked for.
  b->GetMainFrame()->LoadURL(m_server->Url("/to-blocked"));
  ASSERT_TRUE(WaitLoaded(b, 2)) << ::testing::PrintToString(EventsOf(b));
  events = EventsOf(b);
  // The last five events belong to the /to-blocked load; -3 is the code reported when the redirect
  // target is cancelled.
  std::vector<std::string> tail(events.end() - 5, events.end());
  std::vector<std::string> expected = {
      "browse:" + m_server->Url("/to-blocked"), "loading:1", "redirect:" + m_server->Url("/blocked"),
      "error:-3:" + m_server->Url("/blocked"),  "loading:0",
  };
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(m_server->CountPath("/blocked"), 0);
  // The page shown before stays.
  EXPECT_EQ(Text(b), L"Some text");
}

TEST_F(NavigationTest, FailuresEndWithLoadError) {
  // A port with no listener: bind one, note it, close it again.
  MiniHttpServer closed(nullptr);
  ASSERT_TRUE(closed.Start());
  std::string refused = closed.Url("/x");
  closed.Stop();
  struct Case {
    std::string url;
    int error;
  } cases[] = {
      {refused, -102},                       // ERR_CONNECTION_REFUSED
      {m_server->Url("/loop"), -310},        // ERR_TOO_MANY_REDIRECTS
      {"http://127.0.0.1:notaport/", -300},  // ERR_INVALID_URL
      {"zrunknown:thing", -302},             // ERR_UNKNOWN_URL_SCHEME
  };
  CefRefPtr<CefBrowser> b = Open(L"");
  int loads = 0;
  for (const Case& c : cases) {
    b->GetMainFrame()->LoadURL(c.url);
    ASSERT_TRUE(WaitLoaded(b, ++loads)) << c.url;
    std::vector<std::string> events = EventsOf(b);
    ASSERT_GE(events.size(), 4u);
    // The error, then the error page under the failed address, which is
    // also its title.
    const std::string error = events[events.size() - 4];
    // rfind(prefix, 0) == 0 is a starts-with test; the address after the prefix is taken from the
    // event rather than c.url, so the address and title checks match whatever form the engine
    // reports.
    const std::string prefix = "error:" + std::to_string(c.error) + ":";
    ASSERT_EQ(error.rfind(prefix, 0), 0u) << c.url << " -> " << error;
    const std::string failed = error.substr(prefix.size());
    EXPECT_EQ(events[events.size() - 3], "address:" + failed);
    EXPECT_EQ(events[events.size() - 2], "title:" + failed);
    EXPECT_EQ(events.back(), "loading:0");
    // Has searches the whole log, so this also holds for every earlier case on this browser.
    EXPECT_FALSE(m_client->Has(b->GetIdentifier(), "end:200"));
  }
  // The error page names the address.
  EXPECT_NE(Text(b).find(L"zrunknown:thing"), std::wstring::npos);
}

// A 404 with a body is delivered as a normal page: the load ends with its status and its title is
// reported.
TEST_F(NavigationTest, HttpErrorStatusIsAPageNotAnError) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/missing"));
  ASSERT_TRUE(WaitLoaded(b));
  EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "end:404"));
  EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "title:Not here"));
}

TEST_F(NavigationTest, FilePagesLoadFromDisk) {
  // The file name contains a space, and the bytes written are UTF-8 for the two characters checked
  // below as U+4E2D U+6587.
  std::wstring path = m_dir.File(L"local page.html");
  ASSERT_TRUE(WriteFileBytes(path, "<title>Local</title><p>From disk \xe4\xb8\xad\xe6\x96\x87</p>"));
  std::wstring url = L"file:///" + path;
  CefRefPtr<CefBrowser> b = Open(url);
  ASSERT_TRUE(WaitLoaded(b));
  EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "title:Local"));
  EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "end:200"));
  EXPECT_EQ(Text(b), L"From disk \x4e2d\x6587");

  // A missing file fails with -6, laid out like the network failures: error, address, title,
  // loading:0.
  b->GetMainFrame()->LoadURL(L"file:///" + m_dir.File(L"absent.html"));
  ASSERT_TRUE(WaitLoaded(b, 2));
  std::vector<std::string> events = EventsOf(b);
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[events.size() - 4].rfind("error:-6:", 0), 0u);  // ERR_FILE_NOT_FOUND
}

TEST_F(NavigationTest, EmbeddedFramesLoadBeforeTheMainLoadEnds) {
  // Cancels only subframe navigations to /bank; a main-frame URL containing /bank would still
  // load.
  m_client->cancelBrowse = [](const std::wstring& url, bool isMain, bool) {
    return !isMain && url.find(L"/bank") != std::wstring::npos;
  };
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/frames"));
  ASSERT_TRUE(WaitLoaded(b));
  std::vector<std::string> events = EventsOf(b);
  // Skips the main load's first seven events: created, browse, loading:1, start, address, title,
  // icons.
  std::vector<std::string> tail(events.begin() + 7, events.end());
  std::vector<std::string> expected = {
      "browse:sub:" + m_server->Url("/inner"), "start:sub", "end:sub:200",
      "browse:sub:" + m_server->Url("/bank"),  "end:200",   "loading:0",
  };
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(m_server->CountPath("/bank"), 0);
  // Three frames: the main one and both iframes, the cancelled one included.
  EXPECT_EQ(b->GetFrameCount(), 3u);
}

TEST_F(NavigationTest, StopAbortsAndReloadLoadsAgain) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/page"));
  ASSERT_TRUE(WaitLoaded(b));
  // Reload fetches from the server again, so /page is counted twice and the load ends twice with
  // 200.
  b->Reload();
  ASSERT_TRUE(WaitLoaded(b, 2));
  EXPECT_EQ(m_server->CountPath("/page"), 2);
  EXPECT_EQ(m_client->Count(b->GetIdentifier(), "end:200"), 2);

  // A request that never answers, stopped by the user.
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The handler blocks on a manual-reset event for up to 20 seconds, so the request stays
  // unanswered until released.
  MiniHttpServer slow([release](const MiniHttpRequest&) {
    WaitForSingleObject(release, 20000);
    return MiniHttpResponse::Html("late");
  });
  ASSERT_TRUE(slow.Start());
  b->GetMainFrame()->LoadURL(slow.Url("/slow"));
  // Waits until the request has reached the server, so StopLoad aborts a request in flight rather
  // than one not yet sent.
  ASSERT_TRUE(WaitUntil([&]() { return slow.CountPath("/slow") == 1; }));
  b->StopLoad();
  ASSERT_TRUE(WaitLoaded(b, 3));
  std::vector<std::string> events = EventsOf(b);
  // The abort (-3) is second to last, just before loading:0.
  EXPECT_EQ(events[events.size() - 2], "error:-3:" + slow.Url("/slow"));
  // Releasing the event lets the blocked handler return at once rather than after its 20-second
  // wait.
  SetEvent(release);
  slow.Stop();
  CloseHandle(release);
  // The stopped load leaves the previously loaded /page shown.
  EXPECT_EQ(Text(b), L"Some text");
}

}  // namespace
