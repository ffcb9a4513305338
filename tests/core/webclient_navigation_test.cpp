// Every navigation is checked before it runs: the engine choice per address
// (main frame and sub-frames), redirects, favicon and title reports, and
// reports that arrive for a page that has closed meanwhile.

#include "platform/cef/engine/engine_testing.h"
#include "tests/core/webclient_fixture.h"

namespace {

class WebClientNavigationTest : public WebClientTest {
 protected:
  void SetUp() override {
    WebClientTest::SetUp();
    // Addresses under /bank belong to the IE engine.
    m_world->engineKind = [](const std::wstring& url) {
      return url.find(L"/bank") != std::wstring::npos ? 2 : 1;
    };
    for (const char* path : {"/a", "/c", "/new", "/bank/login", "/bank/frame"})
      AddPage(path, std::string("<title>") + path + "</title>");
    AddPage("/framed", "<title>framed</title><p>outer</p><iframe src=\"/bank/frame\"></iframe>");
  }
  MiniHttpResponse Serve(const MiniHttpRequest& request) override {
    if (request.Path() == "/old") return MiniHttpResponse::Redirect("/new");
    return WebClientTest::Serve(request);
  }
};

TEST_F(WebClientNavigationTest, IeAddressInTheMainFrameOpensAnIeTabInstead) {
  FakePage* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  EXPECT_EQ(page->body->Navigate(Url("/bank/login"), L"", L""), 0);
  ASSERT_TRUE(PumpUntil([&]() { return !m_world->IeUrls().empty(); }));
  EXPECT_EQ(m_world->IeUrls(), std::vector<std::wstring>{Url("/bank/login")});

  // The tab keeps its page; the next address loads as usual.
  page->body->Navigate(Url("/c"), L"", L"");
  ASSERT_TRUE(PumpUntil([&]() { return page->addresses.size() == 2 && page->titles.size() == 2; }));
  EXPECT_EQ(page->addresses, (std::vector<std::wstring>{Url("/a"), Url("/c")}));
  EXPECT_EQ(m_server->CountPath("/bank/login"), 0);
}

TEST_F(WebClientNavigationTest, IeAddressInASubFrameIsCancelledWhileThePageStays) {
  FakePage* page = OpenPage(Url("/framed"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  EXPECT_EQ(m_world->IeUrls(), std::vector<std::wstring>{Url("/bank/frame")});
  EXPECT_EQ(m_server->CountPath("/bank/frame"), 0);
  // Sub-frames never change the tab's address.
  EXPECT_EQ(page->addresses, std::vector<std::wstring>{Url("/framed")});
  EXPECT_EQ(page->titles, std::vector<std::wstring>{L"framed"});
}

TEST_F(WebClientNavigationTest, RedirectReplacesTheAddressItCameFrom) {
  FakePage* page = OpenPage(Url("/old"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  EXPECT_EQ(page->addresses, (std::vector<std::wstring>{Url("/old"), L"R:" + Url("/new")}));
  EXPECT_EQ(page->titles, std::vector<std::wstring>{L"/new"});
  // Each address asks for its site's icon; the toolbar followed each one.
  EXPECT_EQ(page->favicons.front(), Url("/favicon.ico"));
  EXPECT_GE(page->toolbarUpdates, 2 + 2);
}

TEST_F(WebClientNavigationTest, OnlyIcoFaviconsReachThePageInTheirOrder) {
  std::wstring origin = Url("");
  struct Case {
    const char* links;
    std::vector<std::wstring> taken;  // after the site's default icon
  } cases[] = {
      {"<link rel=icon href=\"/i.png\"><link rel=icon href=\"/f.ico\">", {origin + L"/f.ico"}},
      {"<link rel=icon href=\"/one.ico\"><link rel=icon href=\"/two.ico\">",
       {origin + L"/one.ico", origin + L"/two.ico"}},
      {"<link rel=icon href=\"/caps.ICO\"><link rel=icon href=\"/v.svg\">", {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = "/icons" + std::to_string(++n);
    AddPage(path, std::string("<title>icons</title>") + c.links);
    FakePage* page = OpenPage(Url(path));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitLoaded(page)) << c.links;
    std::vector<std::wstring> expected = {origin + L"/favicon.ico"};
    expected.insert(expected.end(), c.taken.begin(), c.taken.end());
    EXPECT_EQ(page->favicons, expected) << c.links;
  }

  // Shorter than ".ico" itself, or the bare suffix: only whole matches count.
  FakePage* page = m_world->Pages().back();
  size_t before = page->favicons.size();
  CefRefPtr<CefBrowser> browser = BrowserOf(page);
  OnUiThread([&]() {
    WebClient::GetInstance()->OnFaviconURLChange(browser,
                                                 {CefString("ico"), CefString(".ico"), CefString("x.icon")});
  });
  ASSERT_TRUE(PumpUntil([&]() { return page->favicons.size() > before; }));
  EXPECT_EQ(page->favicons.back(), L".ico");
  EXPECT_EQ(page->favicons.size(), before + 1);
}

TEST_F(WebClientNavigationTest, EmptyTitleLeavesTheTabTitleAlone) {
  FakePage* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  CefRefPtr<CefBrowser> browser = BrowserOf(page);
  OnUiThread([&]() {
    WebClient::GetInstance()->OnTitleChange(browser, CefString(""));
    WebClient::GetInstance()->OnTitleChange(browser, CefString("later"));
  });
  ASSERT_TRUE(PumpUntil([&]() { return page->titles.size() == 2; }));
  EXPECT_EQ(page->titles, (std::vector<std::wstring>{L"/a", L"later"}));
}

TEST_F(WebClientNavigationTest, ReportsForAClosedPageAreDropped) {
  FakePage* closing = OpenPage(Url("/a"));
  FakePage* staying = OpenPage(Url("/c"));
  ASSERT_TRUE(closing && staying);
  ASSERT_TRUE(WaitLoaded(closing));
  CefRefPtr<CefBrowser> browser = BrowserOf(closing);
  size_t titles = closing->titles.size();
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
  size_t loading = closing->loading.size();
  m_world->UserClosesPage(closing);
  ASSERT_TRUE(PumpUntil([&]() { return m_world->RemovedWindows().size() == 1; }));
  EXPECT_EQ(closing->titles.size(), titles);
  EXPECT_EQ(closing->loading.size(), loading);
  EXPECT_EQ(WebClient::GetFirstBrowser()->GetIdentifier(), BrowserOf(staying)->GetIdentifier());
}

TEST_F(WebClientNavigationTest, HandlerCalledOffTheEngineThreadIsAFault) {
  FakePage* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(Url("/c"));
  EXPECT_EQ(EngineFaultCount(), 0);
  WebClient::GetInstance()->OnBeforeBrowse(BrowserOf(page), nullptr, request, false);
  EXPECT_EQ(EngineFaultCount(), 1);
  EXPECT_EQ(EngineLastFault(), "Check failed: CefCurrentlyOn(TID_UI). ");
  std::string log = ReadFileBytes(m_dir.File(L"Log\\chromium.log"));
  EXPECT_NE(log.find("webclient.cpp("), std::string::npos);
  EngineResetFaults();  // the fault was the point of this test
}

}  // namespace
