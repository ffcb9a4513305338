// The tab strip and toolbar with the engine behind the pages: browsers the
// engine opens become tabs whose windows the body bar adopts, and the
// engine's reports, which come from its own thread as the engine client's
// events, reach the toolbar on the main thread for the active page only.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/config.h"
#include "base/windowmessages.h"
#include "core/browserevent.h"
#include "core/enginesettings.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/tabcefbody.h"
#include "core/webapp.h"
#include "core/webclient.h"
#include "include/cef_app.h"
#include "platform/cef/engine/engine_testing.h"
#include "tests/support/net/local_service.h"
#include "tests/support/platform/mini_http_server.h"
#include "tests/views/tabwnd_fixture.h"

namespace {

class TabWndEngineTest : public TabWndTest {
 protected:
  void SetUp() override {
    TabWndTest::SetUp();
    if (HasFatalFailure()) return;
    EngineResetFaults();
    Config* config = Config::Instance();
    config->Set(L"appdata/cache", dir.Path() + L"Cache\\");
    config->Set(L"appdata/log/cef.file", dir.Path() + L"chromium.log");
    // The main window's part: the engine client's events run on this thread.
    host.onPosted = [](const PostedMessage& m) {
      if (m.message != WM_CEF_BROWSER_EVENT) return false;
      WebClient::HandleBrowserEvent(m.wParam, m.lParam);
      return true;
    };
    server.reset(new MiniHttpServer([](const MiniHttpRequest& request) {
      std::string path = request.Path();
      return MiniHttpResponse::Html("<title>" + path + "</title><p>" + path + "</p>");
    }));
    ASSERT_TRUE(server->Start());
    CefSettings settings;
    FillEngineCefSettings(&settings);
    CefRefPtr<CefApp> app = new WebApp();
    ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, app, nullptr));
    engineRuns = true;
  }

  void TearDown() override {
    if (engineRuns) {
      // As a user closes the tabs: the last close shuts the engine down once
      // the browsers have closed, and ends the main loop.
      while (pages->Count() > 0) pages->Close(pages->GetAt(0));
      EXPECT_TRUE(Pump([this]() { return quit; })) << "the engine was never shut down";
      EXPECT_EQ(EngineFaultCount(), 0) << EngineLastFault();
    }
    host.onPosted = nullptr;
    if (server) server->Stop();
    TabWndTest::TearDown();
  }

  // Runs this thread's messages until |done| holds (a generous time-out only
  // keeps a failure from hanging); a quit message is noted in |quit|.
  bool Pump(const std::function<bool()>& done) {
    DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > 20000) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          quit = true;
          continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    return true;
  }

  // Opens |path| of the server in a new tab, as the main window does, and
  // waits until it has loaded.
  Page* OpenLoaded(const std::string& path) {
    int before = pages->Count();
    pages->Open(server->WUrl(path));
    if (!Pump([&]() { return pages->Count() > before; })) return nullptr;
    Page* page = pages->GetLast();
    std::wstring title(path.begin(), path.end());
    if (!Pump([&]() { return page->GetTitle() == title && !page->IsLoading(); })) return nullptr;
    return page;
  }

  CefRefPtr<CefBrowser> BrowserOf(Page* page) { return page->GetCefBody()->GetBrowser(); }

  // Runs |report| on the engine's thread, as a handler would, and returns
  // once it has posted its events, which this thread has not seen yet.
  void ReportFromTheEngine(std::function<void()> report) {
    class Task : public CefTask {
     public:
      Task(std::function<void()> fn, HANDLE done) : m_fn(fn), m_done(done) {}
      void Execute() override {
        m_fn();
        SetEvent(m_done);
      }

     private:
      std::function<void()> m_fn;
      HANDLE m_done;
      IMPLEMENT_REFCOUNTING(Task);
    };
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CefPostTask(TID_UI, new Task(report, done)));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 20000));
    CloseHandle(done);
  }

  std::unique_ptr<MiniHttpServer> server;
  bool engineRuns = false;
  bool quit = false;
};

TEST_F(TabWndEngineTest, PagesTheEngineOpensGetTabsAndTheirWindowsShowInTheBodyBar) {
  Page* a = OpenLoaded("/a");
  ASSERT_NE(nullptr, a);
  HWND aWindow = BodyWindow(a);
  ASSERT_NE(nullptr, aWindow);
  EXPECT_EQ(bodyBar.GetHWND(), ::GetParent(aWindow));
  EXPECT_EQ(std::vector<Page*>{a}, BarPages());
  EXPECT_EQ(std::vector<HWND>{aWindow}, ShownBodies());
  EXPECT_EQ(server->WUrl("/a"), AddressText());
  EXPECT_TRUE(Visible(L"refresh_btn"));
  EXPECT_FALSE(Visible(L"stop_btn"));

  Page* b = OpenLoaded("/b");
  ASSERT_NE(nullptr, b);
  EXPECT_EQ((std::vector<Page*>{a, b}), BarPages());
  EXPECT_EQ(std::vector<HWND>{BodyWindow(b)}, ShownBodies());
  EXPECT_EQ((std::vector<HWND>{aWindow, BodyWindow(b)}), bodyBar.GetWindows());
  EXPECT_EQ(server->WUrl("/b"), AddressText());
  EXPECT_FALSE(Enabled(L"back_btn"));

  // The second address of the active page: its list tells the toolbar.
  b->GetCefBody()->Navigate(server->WUrl("/c"), L"", L"");
  ASSERT_TRUE(Pump([&]() { return b->GetTitle() == L"/c" && !b->IsLoading(); }));
  EXPECT_EQ(server->WUrl("/c"), AddressText());
  EXPECT_TRUE(Enabled(L"back_btn"));
  EXPECT_FALSE(Enabled(L"forward_btn"));
}

TEST_F(TabWndEngineTest, ABrowserTheEngineClosesTakesItsTabAndWindowAway) {
  Page* staying = OpenLoaded("/staying");
  Page* closing = OpenLoaded("/closing");
  ASSERT_TRUE(staying && closing);
  HWND closingWindow = BodyWindow(closing);
  // A page script closes its own window.
  BrowserOf(closing)->GetMainFrame()->ExecuteJavaScript("window.close();", server->WUrl("/closing"), 0);
  ASSERT_TRUE(Pump([&]() { return pages->Count() == 1; }));
  EXPECT_EQ(std::vector<Page*>{staying}, BarPages());
  EXPECT_TRUE(Pump([&]() { return bodyBar.GetWindows() == std::vector<HWND>{BodyWindow(staying)}; }));
  EXPECT_EQ(std::vector<HWND>{BodyWindow(staying)}, ShownBodies());
  EXPECT_EQ(server->WUrl("/staying"), AddressText());
  EXPECT_TRUE(Pump([&]() { return !::IsWindow(closingWindow); }));
}

TEST_F(TabWndEngineTest, AFollowedLinkShowsItsAddressAndHttpsIconOnlyOnceItCommits) {
  // A page over https links to a page over http, whose answer comes only
  // once the test lets it.
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  MiniHttpServer slow([release](const MiniHttpRequest&) {
    MiniHttpResponse answer = MiniHttpResponse::Html("<title>/slow</title><p>slow</p>");
    answer.hold = [release]() { WaitForSingleObject(release, 20000); };
    return answer;
  });
  ASSERT_TRUE(slow.Start());
  LocalService service;
  LocalService::Options options;
  options.tlsAuthority = true;
  ASSERT_TRUE(service.Start(options)) << service.Error();
  Json::Value secure;
  secure["content_type"] = "text/html; charset=utf-8";
  secure["body"] = "<title>/secure</title><p><a href=\"" + slow.Url("/slow") + "\">onwards</a></p>";
  ASSERT_TRUE(service.Program("/secure", secure));
  // Wine matches the host against the certificate's DNS names only.
  std::wstring secureUrl = service.TlsUrl(L"secure", LocalService::TlsCert::kTrusted, L"localhost");
  pages->Open(secureUrl);
  ASSERT_TRUE(Pump([&]() { return pages->Count() == 1; }));
  Page* page = pages->GetLast();
  ASSERT_TRUE(Pump([&]() { return page->GetTitle() == L"/secure" && !page->IsLoading(); }));
  EXPECT_EQ(secureUrl, AddressText());
  EXPECT_TRUE(Visible(L"https_icon"));

  POINT point;
  ASSERT_TRUE(EngineTextPoint(BrowserOf(page), L"onwards", &point));
  HWND window = BodyWindow(page);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
  PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
  ASSERT_TRUE(Pump([&]() { return slow.CountPath("/slow") == 1 && page->IsLoading(); }));
  PumpPendingMessages();
  // On its way: the page's own address and icon stay.
  EXPECT_EQ(secureUrl, AddressText());
  EXPECT_TRUE(Visible(L"https_icon"));
  EXPECT_FALSE(Enabled(L"back_btn"));

  SetEvent(release);
  ASSERT_TRUE(Pump([&]() { return page->GetTitle() == L"/slow" && !page->IsLoading(); }));
  EXPECT_EQ(slow.WUrl("/slow"), AddressText());
  EXPECT_FALSE(Visible(L"https_icon"));
  EXPECT_TRUE(Enabled(L"back_btn"));
  slow.Stop();
  CloseHandle(release);
}

enum class Staleness { kPageClosed, kOtherPageActive };
enum class Report { kLoading, kAddress };

class TabWndStaleReportTest : public TabWndEngineTest,
                              public ::testing::WithParamInterface<std::tuple<Report, Staleness>> {};

TEST_P(TabWndStaleReportTest, AReportAboutAPageThatIsNoLongerActiveChangesNothing) {
  const Report report = std::get<0>(GetParam());
  const Staleness staleness = std::get<1>(GetParam());
  Page* other = OpenLoaded("/other");
  Page* page = OpenLoaded("/page");
  ASSERT_TRUE(other && page);
  page->GetCefBody()->Navigate(server->WUrl("/page2"), L"", L"");
  ASSERT_TRUE(Pump([&]() { return page->GetTitle() == L"/page2" && !page->IsLoading(); }));
  ASSERT_TRUE(Enabled(L"back_btn"));
  PumpPendingMessages();
  host.posted.clear();

  // The engine reports on the active page; the main thread has not seen it
  // when the page closes or another one becomes active.
  CefRefPtr<CefBrowser> browser = BrowserOf(page);
  std::wstring third = server->WUrl("/page3");
  ReportFromTheEngine([browser, report, third]() {
    if (report == Report::kLoading) {
      WebClient::GetInstance()->OnLoadingStateChange(browser, true, true, false);
    } else {
      // A navigation and its commit.
      CefRefPtr<CefRequest> request = CefRequest::Create();
      request->SetURL(third);
      WebClient::GetInstance()->OnBeforeBrowse(browser, browser->GetMainFrame(), request, false);
      WebClient::GetInstance()->OnAddressChange(browser, browser->GetMainFrame(), third);
    }
  });
  if (staleness == Staleness::kPageClosed) {
    pages->Close(page);
  } else {
    pages->Activate(other);
    strip.UpdateToolbar(pages->GetActive());
  }
  ASSERT_EQ(other, pages->GetActive());
  // The engine's events run now.
  PumpPendingMessages();

  EXPECT_EQ(server->WUrl("/other"), AddressText());
  EXPECT_FALSE(Enabled(L"back_btn"));
  EXPECT_FALSE(Enabled(L"forward_btn"));
  EXPECT_TRUE(Visible(L"refresh_btn"));
  EXPECT_FALSE(Visible(L"stop_btn"));
  EXPECT_TRUE(other->GetTab()->GetOption()->IsSelected());
  EXPECT_EQ(std::vector<HWND>{BodyWindow(other)}, ShownBodies());
  // Whatever the main window was told was about the other page.
  for (UINT command : FavorBarCommands()) EXPECT_EQ(ID_HIDE_FAVOR_BAR, command);
}

INSTANTIATE_TEST_SUITE_P(Reports, TabWndStaleReportTest,
                         ::testing::Combine(::testing::Values(Report::kLoading, Report::kAddress),
                                            ::testing::Values(Staleness::kPageClosed,
                                                              Staleness::kOtherPageActive)));

}  // namespace
