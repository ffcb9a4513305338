// Browsers becoming tabs and leaving them: popups, a page that closes its own
// window, the user closing tabs, the engine's shutdown after the last close,
// the key hook per engine thread, and the first browser for the proxy tasks.

#include "base/windowmessages.h"
#include "platform/cef/engine/engine_testing.h"
#include "tests/core/webclient_fixture.h"

namespace {

class WebClientLifeSpanTest : public WebClientTest {
 protected:
  void SetUp() override {
    WebClientTest::SetUp();
    AddPage("/links",
            "<title>Links</title><p><a href=\"/tab\" target=\"_blank\">blank link</a></p>"
            "<p><a href=\"javascript:window.close()\">close me</a></p>");
    for (const char* path : {"/a", "/b", "/tab", "/win"})
      AddPage(path, std::string("<title>") + path + "</title>");
  }
  // The Referer of the first request for |path| ("-" for none).
  std::string RefererOf(const std::string& path) {
    for (const MiniHttpRequest& r : m_server->Requests()) {
      if (r.Path() != path) continue;
      for (const auto& h : r.headers)
        if (h.first == "referer") return h.second;
      return "-";
    }
    return "(not requested)";
  }
  // How often the tab strip was asked to take |page|'s tab out.
  int Removals(Page* page) {
    int n = 0;
    for (auto& call : m_strip->calls) n += call.first == L"remove" && call.second == page ? 1 : 0;
    return n;
  }
};

TEST_F(WebClientLifeSpanTest, PopupDispositionsDecideWhatBecomesATab) {
  // The body bar the pages open their browsers in is the popups' parent.
  ASSERT_NE(OpenPage(Url("/a")), nullptr);
  struct Case {
    cef_window_open_disposition_t disposition;
    bool refused;
  } cases[] = {
      {WOD_UNKNOWN, true},        {WOD_SUPPRESS_OPEN, true},       {WOD_CURRENT_TAB, true},
      {WOD_SINGLETON_TAB, true},  {WOD_NEW_FOREGROUND_TAB, false}, {WOD_NEW_BACKGROUND_TAB, false},
      {WOD_NEW_POPUP, false},     {WOD_NEW_WINDOW, false},         {WOD_SAVE_TO_DISK, true},
      {WOD_OFF_THE_RECORD, true}, {WOD_IGNORE_ACTION, true},
  };
  for (const Case& c : cases) {
    CefWindowInfo info;
    info.SetAsPopup(nullptr, "popup");
    CefRefPtr<CefClient> client = WebClient::GetInstance();
    CefBrowserSettings settings;
    bool noScript = false;
    bool refused =
        WebClient::GetInstance()->OnBeforePopup(nullptr, nullptr, Url("/win"), "", c.disposition, true,
                                                CefPopupFeatures(), info, client, settings, &noScript);
    EXPECT_EQ(refused, c.refused) << c.disposition;
    // An allowed popup is a child of the body bar, with the same client.
    EXPECT_EQ(info.parent_window, c.refused ? nullptr : BodyBar()) << c.disposition;
    EXPECT_EQ((info.style & WS_CHILD) != 0, !c.refused) << c.disposition;
    EXPECT_EQ(client.get(), static_cast<CefClient*>(WebClient::GetInstance()));
  }
}

TEST_F(WebClientLifeSpanTest, LinksAndScriptsThatOpenWindowsOpenTabs) {
  Page* first = OpenPage(Url("/links"));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(WaitLoaded(first));

  ASSERT_TRUE(Click(first, L"blank link"));
  ASSERT_TRUE(Pump([&]() { return m_pages.Count() == 2; }));
  Page* fromLink = m_pages.GetAt(1);
  ASSERT_TRUE(WaitLoaded(fromLink));
  EXPECT_EQ(fromLink->GetDisplayUrl(), Url("/tab"));
  EXPECT_EQ(fromLink->GetNavigationList()->Count(), 1);
  EXPECT_EQ(m_pages.GetActive(), fromLink);
  HWND window = fromLink->GetBodyHwnd();
  EXPECT_EQ(GetParent(window), BodyBar());
  EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());

  BrowserOf(first)->GetMainFrame()->ExecuteJavaScript("window.open('/win', 'w', 'width=300,height=200');",
                                                      Url("/links"), 0);
  ASSERT_TRUE(Pump([&]() { return m_pages.Count() == 3; }));
  Page* fromScript = m_pages.GetAt(2);
  ASSERT_TRUE(WaitLoaded(fromScript));
  EXPECT_EQ(fromScript->GetTitle(), L"/win");
  EXPECT_EQ(m_strip->createdWindows.size(), 3u);
  // Both come from the page that opened them.
  EXPECT_EQ(RefererOf("/tab"), m_server->Url("/links"));
  EXPECT_EQ(RefererOf("/win"), m_server->Url("/links"));
}

TEST_F(WebClientLifeSpanTest, PageThatClosesItsWindowClosesItsTabOnce) {
  Page* other = OpenPage(Url("/a"));
  Page* closing = OpenPage(Url("/links"));
  ASSERT_TRUE(other && closing);
  ASSERT_TRUE(WaitLoaded(closing));
  HWND window = closing->GetBodyHwnd();

  ASSERT_TRUE(Click(closing, L"close me"));
  ASSERT_TRUE(Pump([&]() { return !m_pages.Contains(closing); }));
  EXPECT_EQ(Removals(closing), 1);
  EXPECT_EQ(m_strip->closedWindows, std::vector<HWND>{window});
  EXPECT_TRUE(Pump([&]() { return !IsWindow(window); }));
  // The other tab goes on as before, and is the active one again.
  EXPECT_EQ(m_pages.Count(), 1);
  EXPECT_EQ(m_pages.GetActive(), other);
  EXPECT_FALSE(m_quit);
  EXPECT_NE(WebClient::GetFirstBrowser(), nullptr);
}

TEST_F(WebClientLifeSpanTest, LastTabClosingByItselfShutsTheEngineDownAfterItsBrowser) {
  Page* page = OpenPage(Url("/links"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  ASSERT_TRUE(Click(page, L"close me"));
  // TearDown's fault check proves that the shutdown came after the close.
  EXPECT_TRUE(Pump([&]() { return m_quit; }));
  EXPECT_EQ(m_pages.Count(), 0);
  EXPECT_EQ(Removals(page), 1);
}

TEST_F(WebClientLifeSpanTest, UserClosingTheLastTabWaitsForTheEngine) {
  Page* first = OpenPage(Url("/a"));
  Page* second = OpenPage(Url("/b"));
  ASSERT_TRUE(first && second);
  HWND windows[] = {first->GetBodyHwnd(), second->GetBodyHwnd()};
  m_pages.Close(first);
  m_pages.Close(second);
  // Nothing may shut the engine down while its browsers are still closing.
  EXPECT_FALSE(m_quit);
  EXPECT_TRUE(Pump([&]() { return m_quit; }));
  // Closed by the user, not again by the client.
  EXPECT_EQ(Removals(first), 1);
  EXPECT_EQ(Removals(second), 1);
  EXPECT_EQ(m_strip->closedWindows.size(), 2u);
  for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
}

TEST_F(WebClientLifeSpanTest, BrowserArrivingDuringShutdownGetsNoTab) {
  Page* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  // A new tab is asked for, and the last tab closes before it arrives.
  CreateCefBrowser(BodyBar(), Url("/b"));
  m_pages.Close(page);
  EXPECT_TRUE(Pump([&]() { return m_quit; }));
  EXPECT_EQ(m_pages.Count(), 0);
  EXPECT_EQ(m_strip->createdWindows.size(), 1u);  // the late browser was never shown
}

TEST_F(WebClientLifeSpanTest, KeysInEveryBrowserWindowBecomeOneCommandEach) {
  Page* pages[] = {OpenPage(Url("/a")), OpenPage(Url("/b")), OpenPage(Url("/links"))};
  for (Page* page : pages) ASSERT_NE(page, nullptr);
  // The browsers share the engine's thread, and its one key hook.
  ASSERT_EQ(GetWindowThreadProcessId(pages[1]->GetBodyHwnd(), nullptr),
            GetWindowThreadProcessId(pages[0]->GetBodyHwnd(), nullptr));
  // F5 released in each browser window: the main window gets its command.
  for (Page* page : pages) PostMessageW(page->GetBodyHwnd(), WM_KEYUP, VK_F5, 0xC0000001);
  ASSERT_TRUE(Pump([&]() { return Commands().size() >= 3; }));
  // The engine's thread has taken every key once a task run after them is
  // done; what its hooks posted is then in this thread's queue.
  OnUiThread([]() {});
  PumpPending();
  EXPECT_EQ(Commands(), (std::vector<UINT>{ID_RELOAD, ID_RELOAD, ID_RELOAD}));
}

TEST_F(WebClientLifeSpanTest, FirstBrowserIsTheOldestOpenOne) {
  EXPECT_EQ(WebClient::GetFirstBrowser(), nullptr);
  Page* first = OpenPage(Url("/a"));
  Page* second = OpenPage(Url("/b"));
  ASSERT_TRUE(first && second);
  int firstId = BrowserOf(first)->GetIdentifier();
  int secondId = BrowserOf(second)->GetIdentifier();
  ASSERT_NE(WebClient::GetFirstBrowser(), nullptr);
  EXPECT_EQ(WebClient::GetFirstBrowser()->GetIdentifier(), firstId);
  m_pages.Close(first);
  EXPECT_TRUE(Pump([&]() {
    CefRefPtr<CefBrowser> b = WebClient::GetFirstBrowser();
    return b && b->GetIdentifier() == secondId;
  }));
}

}  // namespace
