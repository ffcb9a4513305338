#include <memory>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "core/browserurl.h"
#include "core/iconmanager.h"
#include "core/page.h"
#include "core/pages.h"
#include "data/database.h"
#include "tests/core/pages_fixture.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

class PageTest : public PageModelTest {
 protected:
  void SetUp() override {
    PageModelTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(server.Start());
    pages.SetTabWnd(&strip);
    // What opens in a new IE tab is loaded from this machine: the blocked
    // site's mirror is the test server, and so is the bank site
    // ("localhost").
    AddMirror(1, "http://blocked.example.com", WideToUtf8(Mirror("")));
    AddMirror(2, "vexlo://usercenter", "http://uc.ucmirror.org");
    ASSERT_GE(Database::Instance()->Exec(L"insert into domain_type (domain, type) values ('localhost', 2);"),
              0);
  }

  std::wstring Mirror(const std::string& path) const { return server.WUrl(path); }
  std::wstring Bank(const std::string& path) const {
    return L"http://localhost:" + std::to_wstring(server.Port()) + Utf8ToWide(path);
  }
  // The new IE tabs opened since |before| pages, as "new ie tab <address
  // loaded>".
  std::vector<std::wstring> NewIeTabs(int before) {
    std::vector<std::wstring> out;
    for (int i = before; i < pages.Count(); ++i) {
      Page* page = pages.GetAt(i);
      if (page->GetEngineKind() == ENGINE_IE) out.push_back(L"new ie tab " + page->GetCurrentRealUrl());
    }
    return out;
  }

  // What a page's navigation did: "cef <url>" (its Chromium body loaded
  // it) or "ie <url>" (its IE body did). Nothing for an address that opens
  // in a new IE tab (CreateIeTab).
  std::vector<std::wstring> Loads(const FakeCefBody* cef, const FakeIeBody* ie) {
    std::vector<std::wstring> out;
    if (cef) {
      for (const std::wstring& entry : cef->log)
        if (entry.compare(0, 9, L"navigate ") == 0) out.push_back(L"cef " + entry.substr(9));
    }
    if (ie) {
      for (const std::wstring& entry : ie->log)
        if (entry.compare(0, 9, L"navigate ") == 0) out.push_back(L"ie " + entry.substr(9));
    }
    return out;
  }

  MiniHttpServer server{[](const MiniHttpRequest&) { return MiniHttpResponse::Html("<title>page</title>"); }};
  FakeTabStrip strip;
  Pages pages;
};

TEST_F(PageTest, NavigateCompletesTheTypedAddress) {
  struct Case {
    const wchar_t* typed;
    std::wstring loaded;
  } cases[] = {
      {L"", kTestNewPage},
      {L"www.example.org", L"http://www.example.org"},
      {L"ab", L"http://ab"},
      // Host names that merely begin like a scheme are host names.
      {L"httpbin.org/get", L"http://httpbin.org/get"},
      {L"https.example.com", L"http://https.example.com"},
      {L"files.example.com/a", L"http://files.example.com/a"},
      {L"http://www.example.org/", L"http://www.example.org/"},
      {L"https://www.example.org/", L"https://www.example.org/"},
      {L"file:///C:/page.html", L"file:///C:/page.html"},
      // A scheme the address names is taken as written, in any letter case.
      {L"HTTP://WWW.EXAMPLE.ORG/", L"HTTP://WWW.EXAMPLE.ORG/"},
      {L"HTTPS://x.example/A", L"HTTPS://x.example/A"},
      {L"File:///C:/page.html", L"File:///C:/page.html"},
      {L"ftp://ftp.example.org/", L"ftp://ftp.example.org/"},
      {L"my-app+v1.x://open", L"my-app+v1.x://open"},
      {L"intranet:8080/a", L"http://intranet:8080/a"},
      {L"1ab://x", L"http://1ab://x"},
  };
  SetMirrorSwitch(false);
  for (const Case& c : cases) {
    FakeCefBody body;
    FakeTab* tab = new FakeTab();
    std::unique_ptr<CControlUI> owner(tab);
    Page page(tab, &body);
    EXPECT_EQ(0, page.Navigate(c.typed));
    EXPECT_EQ(std::vector<std::wstring>{L"cef " + c.loaded}, Loads(&body, nullptr)) << c.typed;
    EXPECT_EQ(L"active", body.log.front()) << c.typed;
    // The address shows at once (the new-tab page's as none); the icon and
    // the list wait for the engine's report of the commit.
    EXPECT_EQ(c.loaded == kTestNewPage ? L"" : c.loaded, page.GetShownUrl()) << c.typed;
    EXPECT_EQ(0, tab->defaultIconResets) << c.typed;
    EXPECT_EQ(0, page.GetNavigationList()->Count());
  }
}

TEST_F(PageTest, EngineChoiceInAChromiumPageAndInAnIePage) {
  struct Case {
    std::wstring typed;
    bool switchOn;
    std::wstring inCef;  // what a Chromium page does
    std::wstring inIe;   // what an IE page does
  } cases[] = {
      {L"www.example.org/", true, L"cef http://www.example.org/", L"ie http://www.example.org/"},
      {L"www.example.org/", false, L"cef http://www.example.org/", L"ie http://www.example.org/"},
      {Bank("/"), true, L"new ie tab " + Bank("/"), L"ie " + Bank("/")},
      {Bank("/"), false, L"new ie tab " + Bank("/"), L"ie " + Bank("/")},
      {L"blocked.example.com/a", true, L"new ie tab " + Mirror("/a"), L"ie " + Mirror("/a")},
      {L"blocked.example.com/a", false, L"cef http://blocked.example.com/a",
       L"ie http://blocked.example.com/a"},
      {Mirror("/a"), true, L"new ie tab " + Mirror("/a"), L"ie " + Mirror("/a")},
      {L"http://uc.ucmirror.org/login", true, L"cef http://uc.ucmirror.org/login",
       L"ie http://uc.ucmirror.org/login"},
      {L"http://uc.ucmirror.org/login", false, L"cef http://uc.ucmirror.org/login",
       L"ie http://uc.ucmirror.org/login"},
  };
  for (const Case& c : cases) {
    SetMirrorSwitch(c.switchOn);
    SCOPED_TRACE(c.typed + (c.switchOn ? L" (switch on)" : L" (switch off)"));

    FakeCefBody cefBody;
    Page cefPage(nullptr, &cefBody);
    cefPage.SetAddress(L"http://start.test/", false);
    int before = pages.Count();
    cefPage.Navigate(c.typed);
    std::vector<std::wstring> done = Loads(&cefBody, nullptr);
    for (const std::wstring& tab : NewIeTabs(before)) done.push_back(tab);
    EXPECT_EQ(std::vector<std::wstring>{c.inCef}, done);
    // A Chromium page keeps its content and its list when another tab opens.
    EXPECT_EQ(L"http://start.test/", cefPage.GetDisplayUrl());
    EXPECT_EQ(1, cefPage.GetNavigationList()->Count());

    int deletions = 0;
    FakeIeBody* ieBody = new FakeIeBody(&deletions);
    {
      Page iePage(nullptr, ieBody);
      iePage.Navigate(c.typed);
      EXPECT_EQ(std::vector<std::wstring>{c.inIe}, Loads(nullptr, ieBody));
      EXPECT_EQ(L"active", ieBody->log.front());
    }
    EXPECT_EQ(1, deletions);
  }
}

TEST_F(PageTest, ANavigationResolvesEachAddressOnceUpToItsCommit) {
  const std::wstring source = L"http://blocked.example.com/a";
  const std::wstring plain = L"http://www.example.org/";
  struct Case {
    const char* name;
    int engine;  // of the page typed into
    std::wstring typed;
    bool switchOn;
    std::wstring committed;  // by the page that loads the address
    std::vector<std::wstring> resolved;
  } cases[] = {
      // The IE tabs these open stay: one of them is the active page, whose
      // toolbar each commit refreshes.
      {"Chromium page, bank site", ENGINE_CEF, Bank("/"), false, Bank("/"), {Bank("/")}},
      // The mirror loaded in place of the address typed is known from the
      // typed address's resolution.
      {"Chromium page, mirrored", ENGINE_CEF, source, true, Mirror("/a"), {source}},
      {"IE page", ENGINE_IE, plain, false, plain, {plain}},
      // Another address than the one loaded: a redirect, resolved anew.
      {"IE page, redirected", ENGINE_IE, plain, false, plain + L"b", {plain, plain + L"b"}},
      {"IE page, mirrored", ENGINE_IE, source, true, Mirror("/a"), {source}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMirrorSwitch(c.switchOn);
    FakeCefBody cefBody;
    std::unique_ptr<Page> typedInto;
    if (c.engine == ENGINE_IE)
      typedInto.reset(new Page(nullptr, new FakeIeBody()));
    else
      typedInto.reset(new Page(nullptr, &cefBody));
    int before = pages.Count();
    ResolveCounter counter;
    EXPECT_EQ(0, typedInto->Navigate(c.typed));
    // An IE page loads it itself; a Chromium page opens a new IE tab.
    Page* loading = typedInto.get();
    if (c.engine == ENGINE_CEF) {
      ASSERT_EQ(before + 1, pages.Count());
      loading = pages.GetLast();
    }
    size_t toolbar = strip.toolbar.size();
    loading->Commit(c.committed, false);
    EXPECT_EQ(c.resolved, counter.Take());
    EXPECT_EQ(c.committed, loading->GetCurrentRealUrl());
    EXPECT_EQ(UrlHostPort(c.committed) + L"/favicon.ico", loading->GetFaviconUrl());
    EXPECT_EQ(toolbar + 1, strip.toolbar.size());
  }
}

TEST_F(PageTest, MirrorFoundOnceIsKeptForTheHost) {
  SetMirrorSwitch(true);
  FakeIeBody* ieBody = new FakeIeBody();
  Page iePage(nullptr, ieBody);
  FakeCefBody cefBody;
  Page cefPage(nullptr, &cefBody);
  iePage.Navigate(L"http://blocked.example.com/a");
  cefPage.Navigate(L"http://blocked.example.com/a");

  CHistoryItem found;
  ASSERT_TRUE(iePage.FindMapping(L"http://Blocked.Example.com/Q?x=1", &found));
  // The path and the query keep their letters.
  EXPECT_EQ(L"http://blocked.example.com/Q?x=1", found.GetUrl());
  EXPECT_EQ(Mirror("/Q?x=1"), found.GetRealUrl());
  EXPECT_TRUE(found.IsMap());
  EXPECT_FALSE(iePage.FindMapping(L"http://img.example.com/", &found));
  EXPECT_FALSE(iePage.FindMapping(L"", &found));

  // With the switch off the page still goes where it went before, for the
  // source host and for the mirror host; other hosts load as they are.
  SetMirrorSwitch(false);
  iePage.Navigate(L"http://blocked.example.com/b");
  iePage.Navigate(Mirror("/C"));
  iePage.Navigate(L"http://img.example.com/d");
  cefPage.Navigate(L"http://blocked.example.com/b");
  EXPECT_EQ((std::vector<std::wstring>{L"ie " + Mirror("/a"), L"ie " + Mirror("/b"), L"ie " + Mirror("/C"),
                                       L"ie http://img.example.com/d"}),
            Loads(nullptr, ieBody));
  // The Chromium page's first address went to a new IE tab.
  EXPECT_EQ((std::vector<std::wstring>{L"cef " + Mirror("/b")}), Loads(&cefBody, nullptr));
  EXPECT_EQ((std::vector<std::wstring>{L"new ie tab " + Mirror("/a")}), NewIeTabs(0));
}

TEST_F(PageTest, BackForwardHomeAndReloadFollowTheList) {
  FakeCefBody body;
  Page page(nullptr, &body);
  EXPECT_EQ(0, page.Reload());
  EXPECT_EQ(0, page.GoBack());
  EXPECT_EQ(0, page.GoForward());
  EXPECT_TRUE(page.CanGoHome());
  EXPECT_TRUE(body.log.empty());

  page.SetAddress(L"http://a.test/", false);
  page.SetAddress(L"http://b.test/", false);
  EXPECT_TRUE(page.CanGoBack());
  EXPECT_FALSE(page.CanGoForward());
  EXPECT_EQ(0, page.Reload());
  page.GoBack();
  EXPECT_TRUE(page.CanGoForward());
  EXPECT_EQ(L"http://a.test/", page.GetDisplayUrl());
  page.GoForward();
  page.GoHome();
  EXPECT_EQ((std::vector<std::wstring>{L"reload", L"active", L"navigate http://a.test/", L"active",
                                       L"navigate http://b.test/", L"active",
                                       std::wstring(L"navigate ") + kTestNewPage}),
            body.log);
}

TEST_F(PageTest, TheUserCentresSignInTokenIsLoadedButNeitherShownNorKept) {
  SetMirrorSwitch(true);
  const std::wstring uc = L"vexlo://usercenter/personal-center/common/auth";
  const std::wstring mirror = L"http://uc.ucmirror.org/personal-center/common/auth";
  struct Case {
    std::wstring reported;  // what the engine loaded
    std::wstring shown;     // the address bar's text
    std::wstring row;       // the history row: url|realurl|is_map
  } cases[] = {
      {mirror + L"?token=s3cr%27t&language=zh-cn", uc + L"?language=zh-cn",
       uc + L"?language=zh-cn|" + mirror + L"?language=zh-cn|1"},
      {mirror + L"?language=en&token=abc", uc + L"?language=en",
       uc + L"?language=en|" + mirror + L"?language=en|1"},
      {mirror + L"?token=abc#top", uc + L"#top", uc + L"#top|" + mirror + L"#top|1"},
      {mirror + L"?token=1&tokens=2&token=&token", uc + L"?tokens=2",
       uc + L"?tokens=2|" + mirror + L"?tokens=2|1"},
      // Any other site keeps its parameters, whatever their names.
      {L"http://www.example.org/?token=abc", L"http://www.example.org/?token=abc",
       L"http://www.example.org/?token=abc|http://www.example.org/?token=abc|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    FakeCefBody body;
    Page page(nullptr, &body);
    page.SetAddress(c.reported, false);
    EXPECT_EQ(c.shown, page.GetDisplayUrl());
    ASSERT_FALSE(HistoryRows().empty());
    EXPECT_EQ(c.row, HistoryRows().back());
  }
}

TEST_F(PageTest, BodyOperationsAndLoadingState) {
  FakeCefBody body;
  Page page(nullptr, &body);
  page.SetLoading(true);
  EXPECT_TRUE(page.IsLoading());
  EXPECT_EQ(0, page.Stop());
  EXPECT_FALSE(page.IsLoading());
  EXPECT_EQ(0, page.Find(L"needle"));
  page.ZoomIn();
  page.ZoomOut();
  EXPECT_EQ(body.GetHWND(), page.GetBodyHwnd());
  EXPECT_EQ(&body, page.GetBody());
  EXPECT_EQ(ENGINE_CEF, page.GetEngineKind());
  EXPECT_EQ((std::vector<std::wstring>{L"stop", L"find needle", L"zoomin", L"zoomout"}), body.log);

  Page empty(nullptr, static_cast<TabIeBody*>(nullptr));
  EXPECT_EQ(ENGINE_IE, empty.GetEngineKind());
  EXPECT_EQ(nullptr, empty.GetBody());
  EXPECT_EQ(0, empty.Navigate(L"http://a.test/"));
  EXPECT_EQ(-1, empty.Stop());
}

TEST_F(PageTest, ClearedChromiumBodyIsNeverUsedAgain) {
  FakeCefBody body;
  Page page(nullptr, &body);
  page.SetAddress(L"http://a.test/", false);
  page.SetLoading(true);
  page.ClearCefBody();
  EXPECT_EQ(nullptr, page.GetBody());
  EXPECT_EQ(nullptr, page.GetCefBody());
  EXPECT_EQ(nullptr, page.GetBodyHwnd());
  EXPECT_EQ(-1, page.Reload());
  EXPECT_EQ(-1, page.Stop());
  EXPECT_FALSE(page.IsLoading());
  EXPECT_EQ(-1, page.Find(L"x"));
  EXPECT_EQ(0, page.ZoomIn());
  EXPECT_EQ(0, page.Navigate(L"http://b.test/"));
  page.Close();
  EXPECT_TRUE(body.log.empty());
}

TEST_F(PageTest, CloseLetsGoOfBothKindsOfBody) {
  FakeCefBody cefBody;
  auto* cefPage = new Page(nullptr, &cefBody);
  cefBody.SetPage(cefPage);
  cefPage->Close();
  // The engine's close report for this browser finds no page to close.
  EXPECT_EQ(nullptr, cefBody.GetPage());
  EXPECT_EQ(nullptr, cefPage->GetBody());
  EXPECT_EQ(nullptr, cefPage->GetCefBody());
  delete cefPage;

  int deletions = 0;
  auto* ieBody = new FakeIeBody(&deletions);
  auto* iePage = new Page(nullptr, ieBody);
  iePage->Close();
  EXPECT_EQ((std::vector<std::wstring>{L"stop", L"inactive"}), ieBody->log);
  EXPECT_EQ(0, deletions);
  delete iePage;
  EXPECT_EQ(1, deletions);
}

TEST_F(PageTest, TitleAndFaviconReachTheTab) {
  FakeCefBody body;
  FakeTab* tab = new FakeTab();
  std::unique_ptr<CControlUI> owner(tab);
  Page page(tab, &body);

  std::wstring newTab = LanguageManager::Instance()->GetString(L"tab/new");
  ASSERT_FALSE(newTab.empty());
  // The new-tab page, named by its title or, having none, by its address
  // as it was given or decoded; an address of another page stays.
  const struct {
    std::wstring title;
    std::wstring shown;
  } titles[] = {
      {L"新标签页", newTab},
      {L"Example Domain", L"Example Domain"},
      {kTestNewPage, newTab},
      {L"http://a.test/", L"http://a.test/"},
      {L"file:///C:/Program Files/ZRBrowser/home.html", newTab},
      {L"file:///C:/Program Files/ZRBrowser/other.html", L"file:///C:/Program Files/ZRBrowser/other.html"},
  };
  for (const auto& t : titles) {
    page.SetTitle(t.title);
    EXPECT_EQ(t.shown, page.GetTitle()) << WideToUtf8(t.title);
    EXPECT_EQ(t.shown, std::wstring(tab->GetLabel()->GetText())) << WideToUtf8(t.title);
  }
  page.SetTitle(L"Example Domain");

  // The favicon manager has the host's icon in its cache: the tab shows it
  // at once.
  std::wstring cache = dir.File(L"Cache\\");
  ASSERT_TRUE(CreateDirectoryW(cache.c_str(), nullptr));
  Config::Instance()->Set(L"appdata/cache", cache);
  std::wstring cached = FaviconCachePath(L"http://a.test/favicon.ico");
  ASSERT_TRUE(WriteFileBytes(cached, "png"));
  page.SetFavicon(L"http://a.test/favicon.ico");
  EXPECT_EQ(cached, std::wstring(tab->GetIcon()->GetNormalImage()));
  EXPECT_EQ(cached, std::wstring(tab->GetIcon()->GetSelectedImage()));
  Config::Instance()->Set(L"appdata/cache", L"");
  page.Commit(L"http://b.test/", false);
  page.SetFavicon(L"http://a.test/favicon.ico");
  page.SetFavicon(L"http://a.test/icon.png");
  EXPECT_EQ(L"http://a.test/icon.png", page.GetFaviconUrl());
  // Without a cache folder nothing is fetched: the tab keeps its default
  // icon.
  EXPECT_EQ(kDefaultIcon, std::wstring(tab->GetIcon()->GetNormalImage()));

  // Only the icon the page asked for last is taken.
  EXPECT_FALSE(page.OnIconReady(L"http://a.test/favicon.ico", L"C:\\cache\\a.test.png"));
  EXPECT_EQ(kDefaultIcon, std::wstring(tab->GetIcon()->GetNormalImage()));
  EXPECT_TRUE(page.OnIconReady(L"http://a.test/icon.png", L"C:\\cache\\a.test.png"));
  EXPECT_EQ(L"C:\\cache\\a.test.png", std::wstring(tab->GetIcon()->GetNormalImage()));
  EXPECT_EQ(L"C:\\cache\\a.test.png", std::wstring(tab->GetIcon()->GetSelectedImage()));

  // A navigation keeps the icon until it commits; then the default icon
  // shows until the new favicon arrives.
  page.Navigate(L"http://c.test/");
  EXPECT_EQ(L"C:\\cache\\a.test.png", std::wstring(tab->GetIcon()->GetNormalImage()));
  page.Commit(L"http://c.test/", false);
  EXPECT_EQ(kDefaultIcon, std::wstring(tab->GetIcon()->GetNormalImage()));
  EXPECT_EQ(kDefaultSelectedIcon, std::wstring(tab->GetIcon()->GetSelectedImage()));

  page.Close();
}

// A page that counts what the favicon manager tells it.
class CountingPage : public Page {
 public:
  using Page::Page;
  bool OnIconReady(std::wstring iconUrl, std::wstring pngPath) override {
    ++told;
    return Page::OnIconReady(iconUrl, pngPath);
  }
  int told = 0;
};

TEST_F(PageTest, APageHearsOfEachIconOnceUntilItCloses) {
  Config::Instance()->Set(L"appdata/cache", L"");  // nothing is fetched
  FakeCefBody body;
  FakeTab* tab = new FakeTab();
  std::unique_ptr<CControlUI> owner(tab);
  CountingPage page(tab, &body);
  IconManager* icons = IconManager::GetInstance();
  // Told before it asked for any icon: not listening yet.
  icons->NotifyListeners(L"http://a.test/favicon.ico", L"C:\\cache\\a.test.png");
  EXPECT_EQ(0, page.told);

  // Every navigation asks again; the page stays on the list once.
  page.SetFavicon(L"http://a.test/favicon.ico");
  page.SetFavicon(L"http://a.test/favicon.ico");
  page.SetFavicon(L"http://a.test/icon.ico");
  icons->NotifyListeners(L"http://a.test/icon.ico", L"C:\\cache\\a.test.png");
  EXPECT_EQ(1, page.told);
  EXPECT_EQ(L"C:\\cache\\a.test.png", std::wstring(tab->GetIcon()->GetNormalImage()));

  // A closed page hears nothing more.
  page.Close();
  icons->NotifyListeners(L"http://a.test/icon.ico", L"C:\\cache\\other.png");
  EXPECT_EQ(1, page.told);
  EXPECT_EQ(L"C:\\cache\\a.test.png", std::wstring(tab->GetIcon()->GetNormalImage()));
}

}  // namespace
