// The Chromium tab body over a real engine browser: zoom bounds, the active
// flag, visibility, and what is left of it after Close.

#include "tests/core/webclient_fixture.h"

namespace {

// Serves three pages, /a, /b and /c, each titled with its own path, so loads can be told apart and
// counted by the server.
class TabCefBodyTest : public WebClientTest {
 protected:
  void SetUp() override {
    WebClientTest::SetUp();
    for (const char* path : {"/a", "/b", "/c"})
      AddPage(path, std::string("<title>") + path + "</title><p>text of " + path + "</p>");
  }
  // The starting value is outside the tested bounds, so a read that never ran is visible as a
  // failure. The result depends on OnUiThread having run the lambda before it returns.
  double ZoomLevel(Page* page) {
    double level = 1234;
    CefRefPtr<CefBrowser> browser = BrowserOf(page);
    OnUiThread([&]() { level = browser->GetHost()->GetZoomLevel(); });
    return level;
  }
  bool WaitVisible(HWND window, bool visible) {
    // IsWindowVisible returns a BOOL, so it is compared against FALSE before being matched with
    // the wanted bool.
    return Pump([&]() { return (IsWindowVisible(window) != FALSE) == visible; });
  }
};

TEST_F(TabCefBodyTest, ZoomStopsAtItsBounds) {
  Page* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  // One step from the default level lands on 0.2. The bounds are 9.0 and -8.0, and a step taken at
  // a bound still returns 0, not -1.
  page->GetCefBody()->ZoomIn();
  EXPECT_DOUBLE_EQ(ZoomLevel(page), 0.2);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(page->GetCefBody()->ZoomIn(), 0);
  EXPECT_DOUBLE_EQ(ZoomLevel(page), 9.0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(page->GetCefBody()->ZoomOut(), 0);
  EXPECT_DOUBLE_EQ(ZoomLevel(page), -8.0);
}

TEST_F(TabCefBodyTest, InactiveBodyRefusesToLoadAndHides) {
  Page* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  HWND window = page->GetCefBody()->GetHWND();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitVisible(window, true));

  // Deactivating also hides the body. While inactive, Navigate and Reload return -1 and send
  // nothing.
  page->GetCefBody()->SetActive(false);
  EXPECT_FALSE(page->GetCefBody()->IsActive());
  EXPECT_FALSE(page->GetCefBody()->IsVisible());
  EXPECT_EQ(page->GetCefBody()->Navigate(Url("/b"), L"", L""), -1);
  EXPECT_EQ(page->GetCefBody()->Reload(), -1);
  EXPECT_TRUE(WaitVisible(window, false));

  // Active again it loads; whatever was refused before never went out.
  page->GetCefBody()->SetActive(true);
  EXPECT_TRUE(WaitVisible(window, true));
  EXPECT_EQ(page->GetCefBody()->Navigate(Url("/c"), L"", L""), 0);
  // Waits for the second load. The server then shows /b was never requested and /a only once, and
  // history holds just /a and /c.
  ASSERT_TRUE(WaitLoaded(page, 2));
  EXPECT_EQ(m_server->CountPath("/b"), 0);
  EXPECT_EQ(m_server->CountPath("/a"), 1);
  EXPECT_EQ(page->GetNavigationList()->Count(), 2);
  EXPECT_EQ(page->GetDisplayUrl(), Url("/c"));
}

TEST_F(TabCefBodyTest, VisibilityAndPlacementReachTheEngineWindow) {
  Page* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  HWND window = page->GetCefBody()->GetHWND();
  ASSERT_TRUE(WaitVisible(window, true));

  page->GetCefBody()->SetVisible(false);
  EXPECT_TRUE(WaitVisible(window, false));
  EXPECT_FALSE(page->GetCefBody()->IsVisible());
  page->GetCefBody()->SetVisible(true);
  EXPECT_TRUE(WaitVisible(window, true));
  EXPECT_TRUE(page->GetCefBody()->IsVisible());

  // Arguments are left, top, right, bottom: 310-10 gives a width of 300 and 220-20 a height of
  // 200. Only the size is compared.
  page->GetCefBody()->SetPos(10, 20, 310, 220);
  EXPECT_TRUE(Pump([&]() {
    RECT r = {};
    GetWindowRect(window, &r);
    return r.right - r.left == 300 && r.bottom - r.top == 200;
  }));
}

TEST_F(TabCefBodyTest, EveryOperationIsHarmlessAfterClose) {
  Page* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  TabCefBody* body = page->GetCefBody();
  // The page closes; its body stays until the engine has closed the browser,
  // and calls may still reach it meanwhile.
  m_pages.Close(page);
  EXPECT_EQ(body->GetBrowser(), nullptr);
  EXPECT_EQ(body->GetHWND(), nullptr);
  EXPECT_FALSE(body->IsActive());
  struct Case {
    const char* name;
    std::function<int()> call;
  } cases[] = {
      {"Navigate", [&]() { return body->Navigate(Url("/b"), L"", L""); }},
      {"Reload", [&]() { return body->Reload(); }},
      {"Stop", [&]() { return body->Stop(); }},
      {"ZoomIn", [&]() { return body->ZoomIn(); }},
      {"ZoomOut", [&]() { return body->ZoomOut(); }},
      {"Find", [&]() { return body->Find(L"text"); }},
  };
  // Each call that returns a status must give -1 once there is no browser.
  for (const Case& c : cases) EXPECT_EQ(c.call(), -1) << c.name;
  body->SetActive(true);
  EXPECT_EQ(body->Navigate(Url("/b"), L"", L""), -1);  // still no browser to load into
  // These return nothing; they only have to run without effect on a closed body.
  body->SetVisible(true);
  body->SetPos(0, 0, 10, 10);
  body->Close();

  // The engine finishes the close and the client lets the body go.
  EXPECT_TRUE(Pump([&]() { return m_quit; }));
  EXPECT_EQ(m_server->CountPath("/b"), 0);
  EXPECT_EQ(m_strip->closedWindows.size(), 1u);
}

}  // namespace
