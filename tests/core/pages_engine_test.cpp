// The page model with the real engine behind it: pages open, record their
// navigations and close through the engine client, whose reports reach them
// on this (the main) thread.

#include <windows.h>

#include <memory>
#include <string>

#include "base/config.h"
#include "core/browserevent.h"
#include "core/enginesettings.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/webapp.h"
#include "core/webclient.h"
#include "core/webclientdelegate.h"
#include "include/cef_app.h"
#include "platform/cef/engine/engine_testing.h"
#include "tests/core/pages_fixture.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

const wchar_t kMainClass[] = L"ZRPagesEngineTestMain";

// The main window's part in the road: the client's events run here.
LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CEF_BROWSER_EVENT) {
    WebClient::HandleBrowserEvent(wParam, lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The engine client's view of the browser, wired to the real pages.
class PagesClientDelegate : public WebClientDelegate {
 public:
  PagesClientDelegate(HWND main, HWND bodyBar) : m_main(main), m_bodyBar(bodyBar) {}

  bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) override {
    return PostMessageW(m_main, message, wParam, lParam) != FALSE;
  }
  bool PostBusText(const wchar_t*, const std::wstring&) override { return false; }
  int GetEngineKind(const std::wstring&) override { return 1; }
  HWND GetBodyBarWindow() override { return m_bodyBar; }
  HOOKPROC GetKeyboardHook() override { return nullptr; }
  bool IsVpnConnected() override { return false; }
  bool IsInWhiteList(const std::wstring&) override { return true; }
  std::wstring GetNodeIp() override { return std::wstring(); }
  std::wstring GetNodePort() override { return std::wstring(); }
  bool RestoreLogin() override { return false; }
  std::wstring GetUsername() override { return std::wstring(); }
  std::wstring GetProxyToken() override { return std::wstring(); }
  void OnProxySwitched(bool, bool) override {}

  Page* CreateCefPage(TabCefBody* body) override { return Pages::GetInstance()->CreateCefPage(body); }
  void AttachBody(HWND, TabCefBody*) override {}
  void RemoveBodyWindow(HWND) override {}
  void ClearCefBody(Page* page) override { page->ClearCefBody(); }
  void ClosePage(Page* page) override { Pages::GetInstance()->Close(page); }
  Page* GetActivePage() override { return Pages::GetInstance()->GetActive(); }
  void SetAddress(Page* page, const std::wstring& url, bool replace) override {
    page->SetAddress(url, replace);
  }
  void SetFavicon(Page* page, const std::wstring& iconUrl) override { page->SetFavicon(iconUrl); }
  void SetTitle(Page* page, const std::wstring& title) override { page->SetTitle(title); }
  void SetLoading(Page* page, bool loading) override { page->SetLoading(loading); }
  void UpdateToolbar(Page*) override {}

 private:
  HWND m_main;
  HWND m_bodyBar;
};

class PagesEngineTest : public PageModelTest {
 protected:
  void SetUp() override {
    PageModelTest::SetUp();
    if (HasFatalFailure()) return;
    // The browser's own delegate: real browsers, the real shutdown.
    SetPagesDelegate(nullptr);
    EngineResetFaults();
    Config::Instance()->Set(L"appdata/cache", dir.File(L"Cache\\"));
    Config::Instance()->Set(L"appdata/log/cef.file", dir.File(L"Log\\chromium.log"));
    CreateDirectoryW(dir.File(L"Cache").c_str(), nullptr);
    CreateDirectoryW(dir.File(L"Log").c_str(), nullptr);

    server.reset(new MiniHttpServer([](const MiniHttpRequest& request) {
      if (request.Path() == "/a") return MiniHttpResponse::Html("<title>Page A</title><p>a</p>");
      if (request.Path() == "/b") return MiniHttpResponse::Html("<title>Page B</title><p>b</p>");
      return MiniHttpResponse::Status(404, "<title>missing</title>");
    }));
    ASSERT_TRUE(server->Start());

    WNDCLASSW wc = {};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kMainClass;
    RegisterClassW(&wc);
    main = CreateWindowExW(0, kMainClass, L"main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, main);
    client.reset(new PagesClientDelegate(main, strip.GetBodyBarWindow()));
    SetWebClientDelegate(client.get());
    pages.SetTabWnd(&strip);

    CefSettings settings;
    FillEngineCefSettings(&settings);
    CefRefPtr<CefApp> app = new WebApp();
    ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, app, nullptr));
  }

  void TearDown() override {
    EXPECT_EQ(0, EngineFaultCount()) << EngineLastFault();
    SetWebClientDelegate(nullptr);
    if (main) DestroyWindow(main);
    if (server) server->Stop();
    PageModelTest::TearDown();
  }

  // Runs this thread's messages until |done| holds or the quit message
  // comes; the generous time-out only keeps a failure from hanging.
  bool Pump(const std::function<bool()>& done) {
    DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > 20000) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          quit = true;
          return done();
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    return true;
  }

  bool Loaded(Page* page, const std::wstring& url) {
    return page->GetDisplayUrl() == url && !page->IsLoading() && !page->GetTitle().empty();
  }

  FakeTabStrip strip;
  Pages pages;
  std::unique_ptr<MiniHttpServer> server;
  std::unique_ptr<PagesClientDelegate> client;
  HWND main = nullptr;
  bool quit = false;
};

TEST_F(PagesEngineTest, TypedAddressesAreVisitedAndTheLastCloseEndsTheEngineFirst) {
  std::wstring a = server->WUrl("/a");
  std::wstring b = server->WUrl("/b");
  pages.Open(a);
  ASSERT_TRUE(Pump([&]() { return pages.Count() == 1; })) << "no page for the new browser";
  Page* page = pages.GetActive();
  ASSERT_NE(nullptr, page);
  ASSERT_NE(nullptr, page->GetCefBody());
  ASSERT_TRUE(Pump([&]() { return Loaded(page, a); }));
  EXPECT_EQ(L"Page A", page->GetTitle());
  EXPECT_EQ(L"Page A", std::wstring(page->GetTab()->GetLabel()->GetText()));

  // Typed without its scheme, as in the address bar.
  page->Navigate(b.substr(7));
  ASSERT_TRUE(Pump([&]() { return Loaded(page, b) && page->GetTitle() == L"Page B"; }));
  EXPECT_TRUE(page->CanGoBack());
  ASSERT_EQ(1u, strip.heard.size());
  EXPECT_EQ(b, strip.heard[0].url);

  page->GoBack();
  ASSERT_TRUE(Pump([&]() { return page->GetTitle() == L"Page A" && !page->IsLoading(); }));
  EXPECT_EQ(a, page->GetDisplayUrl());
  EXPECT_TRUE(page->CanGoForward());
  page->GoForward();
  ASSERT_TRUE(Pump([&]() { return page->GetTitle() == L"Page B" && !page->IsLoading(); }));
  EXPECT_EQ(2, page->GetNavigationList()->Count());
  EXPECT_EQ((std::vector<std::wstring>{a + L"|" + a + L"|0", b + L"|" + b + L"|0"}), HistoryRows());

  // The last close: the engine is shut down only once the browser has
  // closed (a shutdown with a browser open is an engine fault), then the
  // main loop is told to end.
  pages.Close(page);
  EXPECT_EQ(0, pages.Count());
  EXPECT_FALSE(quit);
  EXPECT_TRUE(Pump([&]() { return quit; })) << "the main loop was never told to end";
}

}  // namespace
