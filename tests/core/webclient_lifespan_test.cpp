// Browsers becoming tabs and leaving them: popups, a page that closes its own
// window, the user closing tabs, the engine's shutdown after the last close,
// the key hook per engine thread, and the first browser for the proxy tasks.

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
  bool Click(FakePage* page, const std::wstring& text) {
    CefRefPtr<CefBrowser> browser = BrowserOf(page);
    POINT p;
    if (!browser || !EngineTextPoint(browser, text, &p)) return false;
    HWND window = browser->GetHost()->GetWindowHandle();
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    return true;
  }
};

TEST_F(WebClientLifeSpanTest, PopupDispositionsDecideWhatBecomesATab) {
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
    EXPECT_EQ(info.parent_window, c.refused ? nullptr : m_world->BodyBar()) << c.disposition;
    EXPECT_EQ((info.style & WS_CHILD) != 0, !c.refused) << c.disposition;
    EXPECT_EQ(client.get(), static_cast<CefClient*>(WebClient::GetInstance()));
  }
}

TEST_F(WebClientLifeSpanTest, LinksAndScriptsThatOpenWindowsOpenTabs) {
  FakePage* first = OpenPage(Url("/links"));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(WaitLoaded(first));

  ASSERT_TRUE(Click(first, L"blank link"));
  ASSERT_TRUE(PumpUntil([&]() { return m_world->Pages().size() == 2; }));
  FakePage* fromLink = m_world->Pages()[1];
  ASSERT_TRUE(WaitLoaded(fromLink));
  EXPECT_EQ(fromLink->addresses, std::vector<std::wstring>{Url("/tab")});
  HWND window = fromLink->body->GetHWND();
  EXPECT_EQ(GetParent(window), m_world->BodyBar());
  EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());

  BrowserOf(first)->GetMainFrame()->ExecuteJavaScript("window.open('/win', 'w', 'width=300,height=200');",
                                                      Url("/links"), 0);
  ASSERT_TRUE(PumpUntil([&]() { return m_world->Pages().size() == 3; }));
  FakePage* fromScript = m_world->Pages()[2];
  ASSERT_TRUE(WaitLoaded(fromScript));
  EXPECT_EQ(fromScript->titles, std::vector<std::wstring>{L"/win"});
  EXPECT_EQ(m_world->AttachedWindows().size(), 3u);
}

TEST_F(WebClientLifeSpanTest, PageThatClosesItsWindowClosesItsTabOnce) {
  FakePage* other = OpenPage(Url("/a"));
  FakePage* closing = OpenPage(Url("/links"));
  ASSERT_TRUE(other && closing);
  ASSERT_TRUE(WaitLoaded(closing));
  HWND window = closing->body->GetHWND();

  ASSERT_TRUE(Click(closing, L"close me"));
  ASSERT_TRUE(PumpUntil([&]() { return m_world->closedPages == 1; }));
  EXPECT_EQ(closing->closes, 1);
  EXPECT_EQ(closing->body, nullptr);  // the page let go of its body before closing
  EXPECT_EQ(m_world->RemovedWindows(), std::vector<HWND>{window});
  EXPECT_TRUE(PumpUntil([&]() { return !IsWindow(window); }));
  // The other tab goes on as before.
  EXPECT_EQ(m_world->Pages(), std::vector<FakePage*>{other});
  EXPECT_FALSE(m_world->shutDown);
  EXPECT_NE(WebClient::GetFirstBrowser(), nullptr);
}

TEST_F(WebClientLifeSpanTest, LastTabClosingByItselfShutsTheEngineDownAfterItsBrowser) {
  FakePage* page = OpenPage(Url("/links"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  ASSERT_TRUE(Click(page, L"close me"));
  // TearDown's fault check proves that the shutdown came after the close.
  EXPECT_TRUE(PumpUntil([&]() { return m_world->shutDown; }));
  EXPECT_EQ(page->closes, 1);
}

TEST_F(WebClientLifeSpanTest, UserClosingTheLastTabWaitsForTheEngine) {
  FakePage* first = OpenPage(Url("/a"));
  FakePage* second = OpenPage(Url("/b"));
  ASSERT_TRUE(first && second);
  HWND windows[] = {first->body->GetHWND(), second->body->GetHWND()};
  m_world->UserClosesPage(first);
  m_world->UserClosesPage(second);
  // Nothing may shut the engine down while its browsers are still closing.
  EXPECT_FALSE(m_world->shutDown);
  EXPECT_TRUE(PumpUntil([&]() { return m_world->shutDown; }));
  EXPECT_EQ(m_world->closedPages, 0);  // closed by the user, not again by the client
  EXPECT_EQ(m_world->RemovedWindows().size(), 2u);
  for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
}

TEST_F(WebClientLifeSpanTest, BrowserArrivingDuringShutdownGetsNoTab) {
  FakePage* page = OpenPage(Url("/a"));
  ASSERT_NE(page, nullptr);
  // A new tab is asked for, and the last tab closes before it arrives.
  CreateCefBrowser(m_world->BodyBar(), Url("/b"));
  m_world->UserClosesPage(page);
  EXPECT_TRUE(PumpUntil([&]() { return m_world->shutDown; }));
  EXPECT_TRUE(m_world->Pages().empty());
  EXPECT_EQ(m_world->AttachedWindows().size(), 1u);  // the late browser was never shown
}

// Counts each sighting of the test's marker message, then passes it on.
std::atomic<int> g_hookSightings{0};
const UINT kMarker = WM_APP + 77;
LRESULT CALLBACK CountingHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg && msg->message == kMarker) ++g_hookSightings;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(WebClientLifeSpanTest, OneKeyHookPerEngineThread) {
  m_world->keyboardHook = CountingHook;
  FakePage* pages[] = {OpenPage(Url("/a")), OpenPage(Url("/b")), OpenPage(Url("/links"))};
  for (FakePage* page : pages) ASSERT_NE(page, nullptr);
  HWND window = pages[1]->body->GetHWND();
  ASSERT_EQ(GetWindowThreadProcessId(window, nullptr),
            GetWindowThreadProcessId(pages[0]->body->GetHWND(), nullptr));
  g_hookSightings = 0;
  PostMessageW(window, kMarker, 0, 0);
  ASSERT_TRUE(PumpUntil([]() { return g_hookSightings.load() > 0; }));
  // A chain of hooks runs within the one call that took the message; a task
  // run afterwards sees the final count.
  OnUiThread([]() {});
  EXPECT_EQ(g_hookSightings.load(), 1);
}

TEST_F(WebClientLifeSpanTest, FirstBrowserIsTheOldestOpenOne) {
  EXPECT_EQ(WebClient::GetFirstBrowser(), nullptr);
  FakePage* first = OpenPage(Url("/a"));
  FakePage* second = OpenPage(Url("/b"));
  ASSERT_TRUE(first && second);
  int secondId = BrowserOf(second)->GetIdentifier();
  ASSERT_NE(WebClient::GetFirstBrowser(), nullptr);
  EXPECT_EQ(WebClient::GetFirstBrowser()->GetIdentifier(), BrowserOf(first)->GetIdentifier());
  m_world->UserClosesPage(first);
  EXPECT_TRUE(PumpUntil([&]() {
    CefRefPtr<CefBrowser> b = WebClient::GetFirstBrowser();
    return b && b->GetIdentifier() == secondId;
  }));
}

}  // namespace
