// The page model with the real engine behind it: pages open in the engine
// their address needs, record their navigations and close through the engine
// client, whose reports reach them on this (the main) thread; the main
// window's close ends everything in order.

#include <windows.h>

#include <json/json.h>

#include <string>

#include "base/config.h"
#include "base/strconv.h"
#include "base/taskqueue.h"
#include "core/browserurl.h"
#include "data/database.h"
#include "include/cef_cookie.h"
#include "net/accountsession.h"
#include "platform/cef/engine/engine_testing.h"
#include "tests/core/webclient_fixture.h"
#include "tests/support/base/fake_system.h"
#include "tests/support/net/local_service.h"

namespace {

class NothingTask : public CefTask {
 public:
  void Execute() override {}
  IMPLEMENT_REFCOUNTING(NothingTask);
};

class PagesEngineTest : public WebClientTest {
 protected:
  void SetUp() override {
    WebClientTest::SetUp();
    if (HasFatalFailure()) return;
    AddPage("/a", "<title>Page A</title><p>a</p>");
    AddPage("/b", "<title>Page B</title><p>b</p>");
  }
  MiniHttpResponse Serve(const MiniHttpRequest& request) override {
    if (request.Path() == "/cookie") {
      MiniHttpResponse response = MiniHttpResponse::Html("<title>cookie</title>");
      // No expiry date: a session cookie.
      response.headers.emplace_back("Set-Cookie", "visit=1; Path=/");
      return response;
    }
    return WebClientTest::Serve(request);
  }
  bool Loaded(Page* page, const std::wstring& title) {
    return page->GetTitle() == title && !page->IsLoading();
  }
};

TEST_F(PagesEngineTest, TypedAddressesAreVisitedAndTheLastCloseEndsTheEngineFirst) {
  std::wstring a = Url("/a");
  std::wstring b = Url("/b");
  m_pages.Open(a);
  ASSERT_TRUE(Pump([&]() { return m_pages.Count() == 1; })) << "no page for the new browser";
  Page* page = m_pages.GetActive();
  ASSERT_NE(nullptr, page);
  ASSERT_NE(nullptr, page->GetCefBody());
  ASSERT_TRUE(Pump([&]() { return page->GetDisplayUrl() == a && Loaded(page, L"Page A"); }));
  EXPECT_EQ(L"Page A", std::wstring(page->GetTab()->GetLabel()->GetText()));

  // Typed without its scheme, as in the address bar.
  page->Navigate(b.substr(7));
  ASSERT_TRUE(Pump([&]() { return page->GetDisplayUrl() == b && Loaded(page, L"Page B"); }));
  EXPECT_TRUE(page->CanGoBack());
  ASSERT_EQ(1u, m_strip->heard.size());
  EXPECT_EQ(b, m_strip->heard[0].url);

  page->GoBack();
  ASSERT_TRUE(Pump([&]() { return Loaded(page, L"Page A"); }));
  EXPECT_EQ(a, page->GetDisplayUrl());
  EXPECT_TRUE(page->CanGoForward());
  page->GoForward();
  ASSERT_TRUE(Pump([&]() { return Loaded(page, L"Page B"); }));
  EXPECT_EQ(2, page->GetNavigationList()->Count());
  EXPECT_EQ((std::vector<std::wstring>{a + L"|" + a + L"|0", b + L"|" + b + L"|0"}), HistoryRows());

  // The last close: the engine is shut down only once the browser has
  // closed (a shutdown with a browser open is an engine fault), then the
  // main loop is told to end.
  m_pages.Close(page);
  EXPECT_EQ(0, m_pages.Count());
  EXPECT_FALSE(m_quit);
  EXPECT_TRUE(Pump([&]() { return m_quit; })) << "the main loop was never told to end";
  EXPECT_EQ(EngineFaultCount(), 0) << EngineLastFault();
}

TEST_F(PagesEngineTest, OpenChoosesTheEngineAndLoadsTheMirror) {
  // A second site on this machine holds the mirrors of a blocked site; the
  // user centre's mirror is the first server. Under the name "localhost"
  // the first server is a bank site.
  MiniHttpServer mirror([](const MiniHttpRequest& request) {
    return MiniHttpResponse::Html("<title>mirror " + request.Path() + "</title>");
  });
  ASSERT_TRUE(mirror.Start());
  std::wstring mirrorOrigin = mirror.WUrl("");
  AddMirror(1, "http://blocked.example.com", WideToUtf8(mirrorOrigin));
  AddMirror(2, "vexlo://usercenter", "http://127.0.0.1:" + std::to_string(m_server->Port()));
  ASSERT_GE(Database::Instance()->Exec(L"insert into domain_type (domain, type) values ('localhost', 2);"),
            0);
  struct Case {
    std::wstring url;
    bool switchOn;
    int engine;
    std::wstring shown;   // the page's address
    std::wstring loaded;  // what its engine loads
    MiniHttpServer* from;
  } cases[] = {
      {Url("/a"), false, ENGINE_CEF, Url("/a"), Url("/a"), m_server.get()},
      {LocalhostUrl("/a"), false, ENGINE_IE, LocalhostUrl("/a"), LocalhostUrl("/a"), m_server.get()},
      {LocalhostUrl("/b"), true, ENGINE_IE, LocalhostUrl("/b"), LocalhostUrl("/b"), m_server.get()},
      {L"http://blocked.example.com/c", true, ENGINE_IE, L"http://blocked.example.com/c", mirror.WUrl("/c"),
       &mirror},
      // The mirror's own address shows its source.
      {mirror.WUrl("/d"), true, ENGINE_IE, L"http://blocked.example.com/d", mirror.WUrl("/d"), &mirror},
      // The user centre's mirror stays in Chromium.
      {L"vexlo://usercenter/b", true, ENGINE_CEF, L"vexlo://usercenter/b", Url("/b"), m_server.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.url) + (c.switchOn ? " (on)" : " (off)"));
    SetMirrorSwitch(c.switchOn);
    int before = m_pages.Count();
    std::string path = WideToUtf8(c.loaded.substr(c.loaded.find(L'/', 8)));
    int visits = c.from->CountPath(path);
    m_pages.Open(c.url);
    ASSERT_TRUE(Pump([&]() { return m_pages.Count() > before; }));
    Page* page = m_pages.GetLast();
    ASSERT_TRUE(Pump([&]() { return !page->GetCurrentRealUrl().empty(); }));
    EXPECT_EQ(c.engine, page->GetEngineKind());
    EXPECT_EQ(c.shown, page->GetDisplayUrl());
    EXPECT_EQ(c.loaded, page->GetCurrentRealUrl());
    // The engine asked this machine's server for it.
    EXPECT_TRUE(Pump([&]() { return c.from->CountPath(path) > visits; }));
    OnUiThread([]() {});
    PumpPending();
    EXPECT_EQ(before + 1, m_pages.Count());
  }
}

// The main window closes, with the browsing data the user asked to clear at
// exit on or off, and a VPN connection open.
class PagesCloseAllTest : public PagesEngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PagesEngineTest::SetUp();
    if (HasFatalFailure()) return;
    UseWebService(&m_service);
    if (HasFatalFailure()) return;
    // As the start-up keeps the engine's cookies.
    CefCookieManager::GetGlobalManager(nullptr)->SetStoragePath(Config::Instance()->Get(L"appdata/cookie"),
                                                                true, nullptr);
  }
  void TearDown() override {
    PagesEngineTest::TearDown();
    m_service.Stop();
  }
  // Every file in the data folder |name|.
  std::vector<std::wstring> FilesIn(const wchar_t* name) { return ::FilesIn(dir.File(name) + L"\\"); }

  LocalService m_service;
  // The process's end returns.
  FakeSystem m_system;
};

TEST_P(PagesCloseAllTest, TheEngineShutsDownThenTheVpnEndsTheDataGoesAndTheProcessEnds) {
  const bool exitClean = GetParam();
  Database* db = Database::Instance();
  ASSERT_EQ(db->SetExitClean(exitClean), 0);
  Page* first = OpenPage(Url("/cookie"));
  Page* second = OpenPage(Url("/a"));
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(WaitLoaded(first));
  ASSERT_TRUE(WaitLoaded(second));
  ASSERT_TRUE(WriteFileBytes(dir.File(L"Cache\\data_0"), "cached"));
  ASSERT_EQ(FilesIn(L"Cookie"), std::vector<std::wstring>{L"Cookies"});
  ASSERT_FALSE(FilesIn(L"Log").empty());
  AccountSession* session = AccountSession::Instance();
  ASSERT_EQ(0, session->ConnectAnonymous());
  std::wstring proxyToken = session->GetProxyToken();
  std::string token(proxyToken.begin(), proxyToken.end());

  EXPECT_EQ(0, m_pages.CloseAll());

  EXPECT_EQ(1, m_system.Terminations());
  EXPECT_EQ(0, m_system.Exits());
  EXPECT_EQ(0, m_pages.Count());
  // The engine had closed its browsers and shut down before the end.
  EXPECT_EQ(EngineFaultCount(), 0) << EngineLastFault();
  EXPECT_EQ(2u, m_strip->closedWindows.size());
  EXPECT_FALSE(CefPostTask(TID_UI, new NothingTask()));
  EXPECT_FALSE(session->IsConnected());
  EXPECT_TRUE(TaskQueue::Instance()->IsStopped());
  Json::Value cancels = m_service.RequestsTo("/app/v1.0/no_login_cancel_connection");
  ASSERT_EQ(1u, cancels.size());
  EXPECT_NE(cancels[0].toStyledString().find(token), std::string::npos);
  // The engine's files go only when the user asked for it, and then for
  // good: the engine wrote its cookies and log last while shutting down.
  for (const wchar_t* folder : {L"Cookie", L"Cache", L"Log"}) {
    EXPECT_EQ(FilesIn(folder).empty(), exitClean) << folder;
  }
  EXPECT_EQ(db->CountHistory() == 0, exitClean);
}

INSTANTIATE_TEST_SUITE_P(ExitClean, PagesCloseAllTest, ::testing::Values(false, true));

}  // namespace
