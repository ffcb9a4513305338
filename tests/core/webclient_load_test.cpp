// Display and load reports of a real page reaching its tab's page on the main
// thread: address, favicon addresses, title, loading state.

#include "tests/core/webclient_fixture.h"

namespace {

class WebClientLoadTest : public WebClientTest {};

TEST_F(WebClientLoadTest, PageLoadReachesItsTabInOrder) {
  AddPage("/a", "<html><head><title>Page A</title></head><body>hello</body></html>");
  FakePage* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  EXPECT_EQ(page->addresses, std::vector<std::wstring>{Url("/a")});
  EXPECT_EQ(page->titles, std::vector<std::wstring>{L"Page A"});
  EXPECT_EQ(page->loading, (std::vector<bool>{true, false}));
  // The favicon from the address first, then the page's default icon.
  ASSERT_GE(page->favicons.size(), 1u);
  EXPECT_EQ(page->favicons.front(), Url("/favicon.ico"));
}

}  // namespace
