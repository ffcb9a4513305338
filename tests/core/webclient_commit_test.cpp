// What a Chromium page shows while its navigations run: only what has
// arrived. A navigation the page starts (a followed link) shows its address
// once it commits; one that ends as a download leaves the address, the list
// and the history as they were, and a failed one shows the engine's error
// page under its address without a place in the list or the history. A jump
// within the document commits at once. A navigation the user starts shows
// its address at once, and gives the committed one back when it ends
// without committing.

#include <algorithm>

#include "base/strconv.h"
#include "tests/core/webclient_fixture.h"
#include "tests/support/net/local_service.h"

namespace {

class WebClientCommitTest : public WebClientTest {
 protected:
  void SetUp() override {
    WebClientTest::SetUp();
    if (HasFatalFailure()) return;
    m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A file the local service hands out as an attachment.
    ASSERT_TRUE(m_service.Start()) << m_service.Error();
    Json::Value file;
    file["content_type"] = "application/octet-stream";
    file["body"] = "not a page";
    file["headers"]["Content-Disposition"] = "attachment; filename=\"report.bin\"";
    ASSERT_TRUE(m_service.Program("/report.bin", file));
    // An address nobody answers: the port of a server that has stopped.
    MiniHttpServer gone([](const MiniHttpRequest&) { return MiniHttpResponse::Html(""); });
    ASSERT_TRUE(gone.Start());
    m_refused = gone.WUrl("/dead");
    gone.Stop();

    AddPage("/a", "<title>a</title>");
    AddPage("/links", "<title>links</title><p><a href=\"" + WideToUtf8(DownloadUrl()) +
                          "\">the report</a></p><p><a href=\"" + WideToUtf8(m_refused) +
                          "\">a dead site</a></p><p><a href=\"/slow\">the slow page</a></p>"
                          "<p><a href=\"#part\">to the part</a></p><p id=\"part\">the part</p>");
  }
  void TearDown() override {
    // Held answers go before the engine shuts down.
    if (m_release) SetEvent(m_release);
    WebClientTest::TearDown();
    if (m_release) CloseHandle(m_release);
    m_service.Stop();
  }
  MiniHttpResponse Serve(const MiniHttpRequest& request) override {
    if (request.Path() != "/slow") return WebClientTest::Serve(request);
    // Its head comes at once, its page only once the test lets it go.
    MiniHttpResponse slow = MiniHttpResponse::Html("<title>slow</title><p>slow</p>");
    HANDLE release = m_release;
    slow.hold = [release]() { WaitForSingleObject(release, 20000); };
    return slow;
  }

  std::wstring DownloadUrl() const { return m_service.Url(L"report.bin"); }

  // The addresses the toolbar showed for |page| from its |from|th update on.
  std::vector<std::wstring> ShownSince(Page* page, size_t from) const {
    std::vector<std::wstring> shown;
    for (size_t i = from; i < m_strip->toolbar.size(); ++i) {
      if (m_strip->toolbar[i].page == page) shown.push_back(m_strip->toolbar[i].url);
    }
    return shown;
  }
  // The address the toolbar showed last for |page| since its |from|th
  // update; empty when it showed none.
  std::wstring LastShownSince(Page* page, size_t from) const {
    std::vector<std::wstring> shown = ShownSince(page, from);
    return shown.empty() ? std::wstring() : shown.back();
  }
  static bool Contains(const std::vector<std::wstring>& list, const std::wstring& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
  }

  LocalService m_service;
  std::wstring m_refused;
  HANDLE m_release = nullptr;
};

TEST_F(WebClientCommitTest, ADownloadOrAFailedLoadLeavesTheListAndTheHistoryAsTheyWere) {
  enum How { kClicked, kTyped };
  struct Case {
    const char* what;
    How how;
    const wchar_t* link;
    std::wstring target;
    bool fails;
  } cases[] = {
      {"a clicked download", kClicked, L"the report", DownloadUrl(), false},
      {"a typed download", kTyped, nullptr, DownloadUrl(), false},
      {"a followed link to a dead site", kClicked, L"a dead site", m_refused, true},
      {"a typed dead site", kTyped, nullptr, m_refused, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page* page = OpenPage(Url("/a"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitLoaded(page));
    page->GetCefBody()->Navigate(Url("/links"), L"", L"");
    ASSERT_TRUE(WaitLoaded(page, 2));
    const std::vector<std::wstring> rows = HistoryRows();
    size_t mark = m_strip->toolbar.size();

    if (c.how == kClicked) {
      ASSERT_TRUE(Click(page, c.link));
    } else {
      EXPECT_EQ(page->Navigate(c.target), 0);
      // What the user asked for shows at once.
      EXPECT_EQ(page->GetShownUrl(), c.target);
    }
    ASSERT_TRUE(WaitLoaded(page, 3));
    PumpPending();

    // The list, the history and Back and Forward are as they were.
    EXPECT_EQ(page->GetNavigationList()->Count(), 2);
    EXPECT_EQ(page->GetDisplayUrl(), Url("/links"));
    EXPECT_TRUE(page->CanGoBack());
    EXPECT_FALSE(page->CanGoForward());
    EXPECT_EQ(HistoryRows(), rows);
    std::vector<std::wstring> shown = ShownSince(page, mark);
    ASSERT_FALSE(shown.empty());
    if (c.fails) {
      // The error page shows under the failed address, which is its title.
      EXPECT_EQ(page->GetShownUrl(), c.target);
      EXPECT_EQ(shown.back(), c.target);
      EXPECT_EQ(page->GetTitle(), c.target);
      EXPECT_EQ(std::wstring(page->GetTab()->GetLabel()->GetText()), c.target);
    } else {
      // The download's address shows only as long as the user's own
      // navigation to it runs; then the page's address is back.
      EXPECT_EQ(1u, m_service.RequestsTo("/report.bin").size());
      EXPECT_EQ(page->GetShownUrl(), Url("/links"));
      EXPECT_EQ(shown.back(), Url("/links"));
      EXPECT_EQ(Contains(shown, c.target), c.how == kTyped);
      EXPECT_EQ(page->GetTitle(), L"links");
    }
    ASSERT_TRUE(m_service.ClearRequests());

    // Back goes to the page before, and Forward offers the page left.
    page->GoBack();
    ASSERT_TRUE(WaitLoaded(page, 4));
    EXPECT_EQ(page->GetShownUrl(), Url("/a"));
    ASSERT_TRUE(page->CanGoForward());
    page->GoForward();
    ASSERT_TRUE(WaitLoaded(page, 5));
    EXPECT_EQ(page->GetShownUrl(), Url("/links"));
    EXPECT_EQ(page->GetNavigationList()->Count(), 2);
  }
}

TEST_F(WebClientCommitTest, AFollowedLinkShowsItsAddressOnceItCommits) {
  Page* page = OpenPage(Url("/links"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));

  // Typed: the address shows at once; stopped before it commits, the
  // page's own address is back.
  size_t mark = m_strip->toolbar.size();
  EXPECT_EQ(page->Navigate(Url("/slow")), 0);
  EXPECT_EQ(LastShownSince(page, mark), Url("/slow"));
  ASSERT_TRUE(Pump([&]() { return m_server->CountPath("/slow") == 1 && page->IsLoading(); }));
  EXPECT_EQ(page->Stop(), 0);
  ASSERT_TRUE(WaitLoaded(page, 2));
  PumpPending();
  EXPECT_EQ(page->GetShownUrl(), Url("/links"));
  EXPECT_EQ(LastShownSince(page, mark), Url("/links"));
  EXPECT_EQ(page->GetNavigationList()->Count(), 1);

  // Followed: the page's address stays while the target is on its way.
  mark = m_strip->toolbar.size();
  ASSERT_TRUE(Click(page, L"the slow page"));
  ASSERT_TRUE(Pump([&]() { return m_server->CountPath("/slow") == 2 && page->IsLoading(); }));
  PumpPending();
  EXPECT_EQ(page->GetShownUrl(), Url("/links"));
  EXPECT_FALSE(Contains(ShownSince(page, mark), Url("/slow")));
  EXPECT_EQ(page->GetNavigationList()->Count(), 1);
  EXPECT_FALSE(page->CanGoBack());
  EXPECT_EQ(HistoryRows(), std::vector<std::wstring>{Url("/links") + L"|" + Url("/links") + L"|0"});

  SetEvent(m_release);
  ASSERT_TRUE(Pump([&]() { return page->GetTitle() == L"slow" && !page->IsLoading(); }));
  EXPECT_EQ(page->GetShownUrl(), Url("/slow"));
  EXPECT_EQ(LastShownSince(page, mark), Url("/slow"));
  EXPECT_EQ(page->GetNavigationList()->Count(), 2);
  EXPECT_TRUE(page->CanGoBack());
}

TEST_F(WebClientCommitTest, AJumpWithinThePageChangesTheAddressAndBack) {
  Page* page = OpenPage(Url("/links"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  std::wstring favicon = page->GetFaviconUrl();
  ASSERT_TRUE(Click(page, L"to the part"));
  ASSERT_TRUE(Pump([&]() { return page->GetShownUrl() == Url("/links#part"); }));
  EXPECT_EQ(page->GetNavigationList()->Count(), 2);
  EXPECT_TRUE(page->CanGoBack());
  EXPECT_EQ(HistoryRows(),
            (std::vector<std::wstring>{Url("/links") + L"|" + Url("/links") + L"|0",
                                       Url("/links#part") + L"|" + Url("/links#part") + L"|0"}));
  // The document stays: nothing was fetched, the title and the favicon stay.
  EXPECT_EQ(m_server->CountPath("/links"), 1);
  EXPECT_EQ(page->GetTitle(), L"links");
  EXPECT_EQ(page->GetFaviconUrl(), favicon);
  EXPECT_TRUE(BrowserOf(page)->CanGoBack());

  page->GoBack();
  ASSERT_TRUE(WaitLoaded(page, 2));
  EXPECT_EQ(page->GetShownUrl(), Url("/links"));
  EXPECT_TRUE(page->CanGoForward());
  EXPECT_EQ(page->GetNavigationList()->Count(), 2);
}

}  // namespace
