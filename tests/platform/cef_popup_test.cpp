// Popups (links with a target, window.open) and the close sequence.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_browser.h"
#include "platform/cef/engine/engine_testing.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

class PopupTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_server.reset(new MiniHttpServer([this](const MiniHttpRequest& r) {
      std::string p = r.Path();
      if (p == "/links")
        return MiniHttpResponse::Html(
            "<title>Links</title><p><a href=\"/next\">plain link</a></p>"
            "<p><a href=\"/tab\" target=\"_blank\">blank link</a></p>"
            "<p><a href=\"#\" onclick=\"window.open('/win', 'w', 'width=300,height=200')\">script "
            "popup</a></p>"
            "<p><a href=\"javascript:window.close()\">close me</a></p>");
      if (p == "/opener")
        return MiniHttpResponse::Html("<title>Opener</title><script>window.open('/auto');</script>");
      if (p == "/storm") {
        // Windows opened by the page as it loads, by script and by an
        // embedded frame's address, then a navigation of its own.
        std::string page = "<title>Storm</title><iframe src=\"javascript:window.open('" +
                           m_server->Url("/framed") + "')\"></iframe><script>";
        for (int i = 0; i < 300; ++i) page += "window.open('/auto" + std::to_string(i) + "');";
        page += "window.open('/win', 'w', 'width=300,height=200');window.open('/after', '_self');</script>";
        return MiniHttpResponse::Html(page);
      }
      return MiniHttpResponse::Html("<title>Page " + p + "</title>");
    }));
    ASSERT_TRUE(m_server->Start());
    m_client->popupParent = m_parent;
  }
  void TearDown() override {
    EngineTest::TearDown();
    m_server->Stop();
  }
  std::unique_ptr<MiniHttpServer> m_server;
};

TEST_F(PopupTest, ClickedLinkNavigatesTheSameBrowser) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/links"));
  ASSERT_TRUE(WaitLoaded(b));
  ASSERT_TRUE(Click(b, L"plain link"));
  ASSERT_TRUE(WaitLoaded(b, 2));
  EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "browse:" + m_server->Url("/next")));
  EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "title:Page /next"));
  EXPECT_EQ(m_client->BrowserIds().size(), 1u);
  EXPECT_TRUE(b->CanGoBack());
}

TEST_F(PopupTest, NewWindowRequestsBecomePopupsByDisposition) {
  CefBrowserSettings allowScripts;
  allowScripts.javascript_open_windows = STATE_ENABLED;
  struct Case {
    const wchar_t* click;  // text to click, or null for the script run at load
    const char* page;
    std::string popup;  // the OnBeforePopup record expected
    CefBrowserSettings settings;
  } cases[] = {
      {L"blank link", "/links", "popup:" + m_server->Url("/tab") + ":4:gesture", CefBrowserSettings()},
      {L"script popup", "/links", "popup:" + m_server->Url("/win") + ":6:gesture", CefBrowserSettings()},
      // A page's own script opens windows only where the settings allow it.
      {nullptr, "/opener", "popup:" + m_server->Url("/auto") + ":4:script", allowScripts},
  };
  for (const Case& c : cases) {
    // Counted before the page opens: a popup its script opens while loading
    // can arrive before the load ends.
    size_t before = m_client->BrowserIds().size();
    CefRefPtr<CefBrowser> b = Open(m_server->WUrl(c.page), c.settings);
    ASSERT_TRUE(WaitLoaded(b)) << c.popup;
    if (c.click) {
      ASSERT_TRUE(Click(b, c.click));
    }
    ASSERT_TRUE(WaitEvent(b, c.popup)) << ::testing::PrintToString(m_client->Events(b->GetIdentifier()));
    ASSERT_TRUE(WaitUntil([&]() { return m_client->BrowserIds().size() == before + 2; })) << c.popup;
    CefRefPtr<CefBrowser> popup = m_client->LastCreated();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->IsPopup());
    EXPECT_TRUE(m_client->Has(popup->GetIdentifier(), "created:popup"));
    // The popup is a child of the window the client chose, on the engine's thread.
    HWND hwnd = popup->GetHost()->GetWindowHandle();
    EXPECT_EQ(GetParent(hwnd), m_parent);
    EXPECT_NE(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());
    ASSERT_TRUE(WaitLoaded(popup)) << c.popup;
    CloseAll();
  }
}

TEST_F(PopupTest, WindowsAPageOpensAsItLoadsAreBlocked) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/storm"));
  int id = b->GetIdentifier();
  // The page's navigation of itself comes after every window it asked for.
  ASSERT_TRUE(WaitEvent(b, "browse:" + m_server->Url("/after")));
  ASSERT_TRUE(WaitEvent(b, "title:Page /after"));
  ASSERT_TRUE(WaitLoaded(b, 2));
  for (const std::string& e : m_client->Events(id)) EXPECT_NE(e.find("popup:"), 0u) << e;
  EXPECT_EQ(m_client->BrowserIds(), std::vector<int>{id});
  EXPECT_EQ(m_server->CountPath("/auto0"), 0);
  EXPECT_EQ(m_server->CountPath("/framed"), 0);
  EXPECT_EQ(m_server->CountPath("/win"), 0);

  // A click on the page that follows still opens its window.
  CefRefPtr<CefBrowser> links = Open(m_server->WUrl("/links"));
  ASSERT_TRUE(WaitLoaded(links));
  ASSERT_TRUE(Click(links, L"script popup"));
  ASSERT_TRUE(WaitEvent(links, "popup:" + m_server->Url("/win") + ":6:gesture"));
  ASSERT_TRUE(WaitUntil([&]() { return m_client->BrowserIds().size() == 3; }));
  ASSERT_TRUE(WaitLoaded(m_client->LastCreated()));
}

TEST_F(PopupTest, RefusedPopupCreatesNoBrowser) {
  m_client->cancelPopup = [](const std::wstring&, int) { return true; };
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/links"));
  ASSERT_TRUE(WaitLoaded(b));
  ASSERT_TRUE(Click(b, L"blank link"));
  ASSERT_TRUE(WaitEvent(b, "popup:" + m_server->Url("/tab") + ":4:gesture"));
  // Give a wrongly created popup the time to show up.
  WaitUntil([]() { return false; }, 500);
  EXPECT_EQ(m_client->BrowserIds().size(), 1u);
  EXPECT_EQ(m_server->CountPath("/tab"), 0);
}

TEST_F(PopupTest, CloseBrowserDestroysTheWindowThenReportsBeforeClose) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/links"));
  ASSERT_TRUE(WaitLoaded(b));
  HWND hwnd = b->GetHost()->GetWindowHandle();
  ASSERT_TRUE(IsWindow(hwnd));
  int id = b->GetIdentifier();
  b->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(WaitEvent(b, "before_close"));
  std::vector<std::string> events = m_client->Events(id);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "do_close");
  EXPECT_EQ(events.back(), "before_close");  // and the window was gone by then
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(PopupTest, ScriptCloseClosesTheBrowser) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/links"));
  ASSERT_TRUE(WaitLoaded(b));
  HWND hwnd = b->GetHost()->GetWindowHandle();
  ASSERT_TRUE(Click(b, L"close me"));
  ASSERT_TRUE(WaitEvent(b, "before_close"));
  EXPECT_EQ(m_client->Count(b->GetIdentifier(), "do_close"), 1);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(PopupTest, ShutdownWithAnOpenBrowserIsAFault) {
  m_expectFaults = true;
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/links"));
  ASSERT_TRUE(WaitLoaded(b));
  HWND hwnd = b->GetHost()->GetWindowHandle();
  EXPECT_EQ(EngineFaultCount(), 0);
  CefShutdown();
  EXPECT_EQ(EngineFaultCount(), 1);
  EXPECT_NE(EngineLastFault().find("still open"), std::string::npos);
  EXPECT_FALSE(IsWindow(hwnd));
  std::string log = ReadFileBytes(m_dir.File(L"engine.log"));
  EXPECT_NE(log.find("FATAL"), std::string::npos);
  EXPECT_NE(log.find("still open"), std::string::npos);
  // The client was not told: the engine dropped the browser on its own.
  EXPECT_FALSE(m_client->Has(b->GetIdentifier(), "before_close"));
  m_client = nullptr;  // nothing left to close
}

}  // namespace
