// Display and load reports of a real page reaching its tab's page on the main
// thread: address, favicon address, title, loading state.

#include "tests/core/webclient_fixture.h"

namespace {

class WebClientLoadTest : public WebClientTest {};

TEST_F(WebClientLoadTest, PageLoadReachesItsTabInOrder) {
  AddPage("/a", "<html><head><title>Page A</title></head><body>hello</body></html>");
  Page* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  EXPECT_EQ(page->GetDisplayUrl(), Url("/a"));
  EXPECT_EQ(page->GetNavigationList()->Count(), 1);
  EXPECT_EQ(page->GetTitle(), L"Page A");
  EXPECT_EQ(std::wstring(page->GetTab()->GetLabel()->GetText()), L"Page A");
  // The toolbar saw the load start, then the address as it committed, then
  // the load's end.
  std::vector<std::wstring> seen;
  for (const FakeTabStrip::ToolbarUpdate& update : m_strip->toolbar) {
    if (update.page == page) seen.push_back(update.url + (update.loading ? L" loading" : L" loaded"));
  }
  EXPECT_EQ(seen, (std::vector<std::wstring>{L" loading", Url("/a") + L" loading", Url("/a") + L" loaded"}));
  // The favicon from the address, as the page has no icon of its own.
  EXPECT_EQ(page->GetFaviconUrl(), Url("/favicon.ico"));
}

}  // namespace
