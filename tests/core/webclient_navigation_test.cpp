// Every navigation is checked before it runs: the engine choice per address
// (main frame and sub-frames), redirects, favicon and title reports, and
// reports that arrive for a page that has closed meanwhile.

#include <algorithm>

#include "base/config.h"
#include "base/strconv.h"
#include "data/database.h"
#include "include/cef_request_context.h"
#include "include/cef_values.h"
#include "platform/cef/engine/engine_testing.h"
#include "tests/core/webclient_fixture.h"

namespace {

class WebClientNavigationTest : public WebClientTest {
 protected:
  void SetUp() override {
    WebClientTest::SetUp();
    if (HasFatalFailure()) return;
    // The bank-site table names "localhost": the server's pages under that
    // name belong to the IE engine, under 127.0.0.1 to Chromium.
    ASSERT_GE(Database::Instance()->Exec(L"insert into domain_type (domain, type) values ('localhost', 2);"),
              0);
    for (const char* path : {"/a", "/c", "/new", "/bank/login", "/bank/frame", "/bank/frame2"})
      AddPage(path, std::string("<title>") + path + "</title>");
    AddPage("/framed", "<title>framed</title><p>outer</p><iframe src=\"" +
                           WideToUtf8(LocalhostUrl("/bank/frame")) + "\"></iframe><iframe src=\"" +
                           WideToUtf8(LocalhostUrl("/bank/frame2")) + "\"></iframe>");
  }
  MiniHttpResponse Serve(const MiniHttpRequest& request) override {
    if (request.Path() == "/old") return MiniHttpResponse::Redirect("/new");
    return WebClientTest::Serve(request);
  }
  // The engine's proxy, as the VPN connection sets it ("<ip>:<port>"); an
  // empty text clears it.
  void SetEngineProxy(const std::string& server) {
    OnUiThread([&]() {
      CefRefPtr<CefDictionaryValue> proxy = CefDictionaryValue::Create();
      proxy->SetString("server", server);
      proxy->SetString("mode", server.empty() ? "" : "fixed_servers");
      CefRefPtr<CefValue> value = CefValue::Create();
      value->SetDictionary(proxy);
      CefString error;
      EXPECT_TRUE(CefRequestContext::GetGlobalContext()->SetPreference("proxy", value, error));
    });
  }
};

TEST_F(WebClientNavigationTest, IeAddressInTheMainFrameOpensAnIeTabInstead) {
  Page* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  EXPECT_EQ(page->GetCefBody()->Navigate(LocalhostUrl("/bank/login"), L"", L""), 0);
  ASSERT_TRUE(Pump([&]() { return !IeUrls().empty(); }));
  EXPECT_EQ(IeUrls(), std::vector<std::wstring>{LocalhostUrl("/bank/login")});

  // The tab keeps its page; the next address loads as usual.
  page->GetCefBody()->Navigate(Url("/c"), L"", L"");
  ASSERT_TRUE(Pump([&]() { return page->GetTitle() == L"/c" && !page->IsLoading(); }));
  EXPECT_EQ(page->GetNavigationList()->Count(), 2);
  EXPECT_EQ(HistoryRows(), (std::vector<std::wstring>{Url("/a") + L"|" + Url("/a") + L"|0",
                                                      Url("/c") + L"|" + Url("/c") + L"|0"}));
  EXPECT_EQ(m_server->CountPath("/bank/login"), 0);
}

TEST_F(WebClientNavigationTest, IeAddressesInSubFramesOpenOneIeTabPerLoadWhileThePageStays) {
  Page* page = OpenPage(Url("/framed"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  // Two IE-kind frames, one IE tab; neither frame is loaded here.
  EXPECT_EQ(IeUrls(), std::vector<std::wstring>{LocalhostUrl("/bank/frame")});
  EXPECT_EQ(m_server->CountPath("/bank/frame"), 0);
  EXPECT_EQ(m_server->CountPath("/bank/frame2"), 0);
  // Sub-frames never change the tab's address.
  EXPECT_EQ(page->GetDisplayUrl(), Url("/framed"));
  EXPECT_EQ(page->GetNavigationList()->Count(), 1);
  EXPECT_EQ(page->GetTitle(), L"framed");

  // The next load of the page opens one again.
  ASSERT_EQ(page->Reload(), 0);
  ASSERT_TRUE(WaitLoaded(page, 2));
  EXPECT_EQ(IeUrls().size(), 2u);
  // An IE-kind address in the main frame always opens its tab.
  EXPECT_EQ(page->GetCefBody()->Navigate(LocalhostUrl("/bank/login"), L"", L""), 0);
  ASSERT_TRUE(Pump([&]() { return IeUrls().size() == 3; }));
  EXPECT_EQ(IeUrls(), (std::vector<std::wstring>{LocalhostUrl("/bank/frame"), LocalhostUrl("/bank/frame"),
                                                 LocalhostUrl("/bank/login")}));
  EXPECT_EQ(m_server->CountPath("/framed"), 2);
}

TEST_F(WebClientNavigationTest, ARedirectCommitsOnlyTheAddressItEndsAt) {
  Page* page = OpenPage(Url("/old"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  // One entry and one history row: the address redirected to.
  EXPECT_EQ(page->GetNavigationList()->Count(), 1);
  EXPECT_EQ(page->GetDisplayUrl(), Url("/new"));
  EXPECT_EQ(HistoryRows(), (std::vector<std::wstring>{Url("/new") + L"|" + Url("/new") + L"|0"}));
  EXPECT_EQ(page->GetTitle(), L"/new");
  // The committed address asks for its site's icon; the toolbar followed it
  // and the loading state, and never showed the address redirected from.
  EXPECT_EQ(page->GetFaviconUrl(), Url("/favicon.ico"));
  EXPECT_GE(m_strip->ToolbarUpdates(page), 1 + 2);
  for (const FakeTabStrip::ToolbarUpdate& update : m_strip->toolbar) EXPECT_NE(update.url, Url("/old"));
}

TEST_F(WebClientNavigationTest, ANavigationResolvesItsAddressOnceForEveryStepThatActsOnIt) {
  // A bare host name is loaded through a proxy on 127.0.0.1 (this server,
  // which serves "/" for any host), so no name is looked up anywhere else;
  // no favicon is fetched.
  std::wstring cache = Config::Instance()->Get(L"appdata/cache");
  Config::Instance()->Set(L"appdata/cache", L"");
  AddPage("/", "<title>home</title>");
  AddPage("/links", "<title>links</title><p><a href=\"/c\">to c</a></p>");
  Page* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  std::wstring port = std::to_wstring(m_server->Port());
  enum How { kTyped, kNewTab, kLink };
  struct Case {
    const char* name;
    How how;
    std::wstring typed;  // typed or opened; for a link, the page it is on
    std::wstring shown;
    std::vector<std::wstring> resolved;
    bool viaProxy;
  };
  const Case cases[] = {
      {"typed with its scheme", kTyped, Url("/c"), Url("/c"), {Url("/c")}, false},
      {"typed without a scheme", kTyped, L"127.0.0.1:" + port + L"/a", Url("/a"), {Url("/a")}, false},
      {"opened in a new tab", kNewTab, Url("/c"), Url("/c"), {Url("/c")}, false},
      // The engine writes each of these as "http://example.com/"; the entry
      // keeps that text and the one resolution of the typed address.
      {"a bare host in capitals",
       kTyped,
       L"Example.COM",
       L"http://example.com/",
       {L"http://Example.COM"},
       true},
      {"a bare host", kTyped, L"example.com", L"http://example.com/", {L"http://example.com"}, true},
      {"a bare host and its default port",
       kTyped,
       L"example.com:80",
       L"http://example.com/",
       {L"http://example.com:80"},
       true},
      // The link's address is resolved by the engine client's check alone.
      {"a followed link", kLink, Url("/links"), Url("/c"), {Url("/c")}, false},
      // The address redirected to is another one, resolved once by its check.
      {"redirected", kTyped, Url("/old"), Url("/new"), {Url("/old"), Url("/new")}, false},
  };
  ResolveCounter counter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEngineProxy(c.viaProxy ? "127.0.0.1:" + std::to_string(m_server->Port()) : std::string());
    Page* target = page;
    int loads = m_strip->LoadEnds(page);
    if (c.how == kNewTab) {
      int before = m_pages.Count();
      m_pages.Open(c.typed);
      ASSERT_TRUE(Pump([&]() { return m_pages.Count() > before; }));
      target = m_pages.GetLast();
      loads = 0;
    } else if (c.how == kLink) {
      EXPECT_EQ(page->Navigate(c.typed), 0);
      ASSERT_TRUE(WaitLoaded(page, ++loads));
      counter.Take();
      ASSERT_TRUE(Click(page, L"to c"));
    } else {
      EXPECT_EQ(page->Navigate(c.typed), 0);
    }
    ASSERT_TRUE(WaitLoaded(target, loads + 1));
    EXPECT_EQ(target->GetDisplayUrl(), c.shown);
    EXPECT_EQ(target->GetCurrentRealUrl(), c.shown);
    EXPECT_EQ(counter.Take(), c.resolved);
  }
  SetEngineProxy(std::string());
  Config::Instance()->Set(L"appdata/cache", cache);
  // The history keeps the committed address's text.
  std::vector<std::wstring> rows = HistoryRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), L"http://example.com/|http://example.com/|0"), rows.end());
}

TEST_F(WebClientNavigationTest, OnlyIcoFaviconsReachThePageAndTheLastOneStays) {
  std::wstring origin = Url("");
  struct Case {
    const char* links;
    std::wstring favicon;
  } cases[] = {
      {"<link rel=icon href=\"/i.png\"><link rel=icon href=\"/f.ico\">", origin + L"/f.ico"},
      {"<link rel=icon href=\"/one.ico\"><link rel=icon href=\"/two.ico\">", origin + L"/two.ico"},
      // None taken: the site's default icon stays.
      {"<link rel=icon href=\"/caps.ICO\"><link rel=icon href=\"/v.svg\">", origin + L"/favicon.ico"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = "/icons" + std::to_string(++n);
    AddPage(path, std::string("<title>icons</title>") + c.links);
    Page* page = OpenPage(Url(path));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitLoaded(page)) << c.links;
    EXPECT_EQ(page->GetFaviconUrl(), c.favicon) << c.links;
  }

  // Shorter than ".ico" itself, or the bare suffix: only whole matches count.
  Page* page = m_pages.GetLast();
  CefRefPtr<CefBrowser> browser = BrowserOf(page);
  OnUiThread([&]() {
    WebClient::GetInstance()->OnFaviconURLChange(browser,
                                                 {CefString("ico"), CefString(".ico"), CefString("x.icon")});
  });
  ASSERT_TRUE(Pump([&]() { return page->GetFaviconUrl() == L".ico"; }));
}

TEST_F(WebClientNavigationTest, EmptyTitleLeavesTheTabTitleAlone) {
  Page* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  CefRefPtr<CefBrowser> browser = BrowserOf(page);
  OnUiThread([&]() {
    WebClient::GetInstance()->OnTitleChange(browser, CefString(""));
    WebClient::GetInstance()->OnLoadingStateChange(browser, true, false, false);
  });
  // The loading report came after the empty title.
  ASSERT_TRUE(Pump([&]() { return page->IsLoading(); }));
  EXPECT_EQ(page->GetTitle(), L"/a");
  EXPECT_EQ(std::wstring(page->GetTab()->GetLabel()->GetText()), L"/a");
  OnUiThread([&]() { WebClient::GetInstance()->OnTitleChange(browser, CefString("later")); });
  ASSERT_TRUE(Pump([&]() { return page->GetTitle() == L"later"; }));
}

TEST_F(WebClientNavigationTest, ReportsForAClosedPageAreDropped) {
  Page* closing = OpenPage(Url("/a"));
  Page* staying = OpenPage(Url("/c"));
  ASSERT_TRUE(closing && staying);
  ASSERT_TRUE(WaitLoaded(closing));
  ASSERT_TRUE(WaitLoaded(staying));
  CefRefPtr<CefBrowser> browser = BrowserOf(closing);
  int stayingUpdates = m_strip->ToolbarUpdates(staying);
  // Reports already posted, not yet seen by the main thread, when the user
  // closes the tab: this thread waits without taking its messages.
  HANDLE posted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  class Report : public CefTask {
   public:
    Report(CefRefPtr<CefBrowser> b, HANDLE done) : m_b(b), m_done(done) {}
    void Execute() override {
      WebClient::GetInstance()->OnTitleChange(m_b, CefString("late title"));
      WebClient::GetInstance()->OnLoadingStateChange(m_b, true, false, false);
      SetEvent(m_done);
    }
    CefRefPtr<CefBrowser> m_b;
    HANDLE m_done;
    IMPLEMENT_REFCOUNTING(Report);
  };
  ASSERT_TRUE(CefPostTask(TID_UI, new Report(browser, posted)));
  ASSERT_EQ(WaitForSingleObject(posted, 20000), WAIT_OBJECT_0);
  CloseHandle(posted);
  int closingUpdates = m_strip->ToolbarUpdates(closing);
  m_pages.Close(closing);
  ASSERT_TRUE(Pump([&]() { return m_strip->closedWindows.size() == 1; }));
  // Nothing reached the closed page's tab, the toolbar or the other page.
  EXPECT_EQ(m_strip->ToolbarUpdates(closing), closingUpdates);
  EXPECT_EQ(staying->GetTitle(), L"/c");
  EXPECT_FALSE(staying->IsLoading());
  EXPECT_EQ(m_strip->ToolbarUpdates(staying), stayingUpdates);
  EXPECT_EQ(WebClient::GetFirstBrowser()->GetIdentifier(), BrowserOf(staying)->GetIdentifier());
}

TEST_F(WebClientNavigationTest, HandlerCalledOffTheEngineThreadIsAFault) {
  Page* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(Url("/c"));
  EXPECT_EQ(EngineFaultCount(), 0);
  WebClient::GetInstance()->OnBeforeBrowse(BrowserOf(page), nullptr, request, false);
  EXPECT_EQ(EngineFaultCount(), 1);
  EXPECT_EQ(EngineLastFault(), "Check failed: CefCurrentlyOn(TID_UI). ");
  std::string log = ReadFileBytes(dir.File(L"Log\\chromium.log"));
  EXPECT_NE(log.find("webclient.cpp("), std::string::npos);
  EngineResetFaults();  // the fault was the point of this test
}

}  // namespace
