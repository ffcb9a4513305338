// The Referer the engine sends for a followed link (in the same tab or in a
// new tab or window, however it was asked for), a download started by a
// click and one started by "save link as", and for their redirects: never a
// user name, password or fragment; none from https to http; only the origin
// to another origin; the page's address to its own origin; none for a link
// marked rel="noreferrer". Two servers on 127.0.0.1 are two origins.

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_browser.h"
#include "platform/cef/engine/engine_testing.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/download_answers.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

const size_t kFileSize = 3000;

// The ways a link is followed, and the text of its link on the page of
// roads; a link also marked rel="noreferrer" reads "quiet <text>".
enum Gesture { kClick, kCtrlClick, kShiftClick, kMiddleClick };
struct Road {
  const char* name;
  const char* attributes;  // of the link, beside its href
  const char* text;
  Gesture gesture;
  bool sameTab;
  bool canBeQuiet;  // a window.open call is not the link's own request
};
const Road kRoads[] = {
    {"same", "", "same tab", kClick, true, true},
    {"blank", " target=\"_blank\"", "blank target", kClick, false, true},
    {"named", " target=\"files\"", "named target", kClick, false, true},
    {"ctrl", "", "ctrl click", kCtrlClick, false, true},
    {"shift", "", "shift click", kShiftClick, false, true},
    {"middle", "", "middle click", kMiddleClick, false, true},
    {"script", "", "script window", kClick, false, false},
};

// "/t/..." answers a followed link with a page and anything else with a file;
// "/hop/<rest>" redirects to the other server's "/t/<rest>".
class ReferrerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_site.reset(new MiniHttpServer([this](const MiniHttpRequest& r) { return Serve(r, true); }));
    m_other.reset(new MiniHttpServer([this](const MiniHttpRequest& r) { return Serve(r, false); }));
    ASSERT_TRUE(m_site->Start());
    ASSERT_TRUE(m_other->Start());
  }
  void TearDown() override {
    EngineTest::TearDown();
    m_site->Stop();
    m_other->Stop();
  }

  MiniHttpResponse Serve(const MiniHttpRequest& r, bool site) {
    std::string path = r.Path();
    if (site && path.compare(0, 6, "/page/") == 0) return MiniHttpResponse::Html(PageHtml());
    if (site && path.compare(0, 7, "/roads/") == 0) return MiniHttpResponse::Html(RoadsHtml(path.substr(7)));
    if (site && path.compare(0, 5, "/hop/") == 0)
      return MiniHttpResponse::Redirect(m_other->Url("/t/" + path.substr(5)));
    // The hotlink-protected file: only with a Referer from its own site.
    if (site && path == "/hot/page") return MiniHttpResponse::Html("<a href=\"/hot/file.zip\">the file</a>");
    if (site && path == "/hot/blank")
      return MiniHttpResponse::Html("<a href=\"/hot/file.zip\" target=\"_blank\">the file</a>");
    if (site && path == "/hot/file.zip") {
      if (r.Header("referer").compare(0, m_site->Url("/").size(), m_site->Url("/")) != 0)
        return MiniHttpResponse::Status(403, "<title>Forbidden</title>");
      MiniHttpResponse file = DownloadAnswer(DownloadBody(kFileSize), true);
      file.headers.emplace_back("Content-Disposition", "attachment; filename=\"file.zip\"");
      return file;
    }
    if (path.size() > 7 && path.compare(path.size() - 7, 7, "/follow") == 0)
      return MiniHttpResponse::Html("<title>followed</title>");
    MiniHttpResponse file = DownloadAnswer(DownloadBody(kFileSize), true);
    file.headers.emplace_back("Content-Disposition", "attachment; filename=\"f.bin\"");
    return file;
  }

  std::string PageHtml() {
    std::lock_guard<std::mutex> hold(m_lock);
    return "<p><a href=\"" + m_follow + "\">follow me</a></p><p><a href=\"" + m_fetch + "\">fetch me</a></p>";
  }
  // Each road's link to "/hop/<number>/<road>/follow", then the quiet ones.
  static std::string RoadsHtml(const std::string& number) {
    std::string plain, quiet;
    for (const Road& road : kRoads) {
      std::string target = "/hop/" + number + "/" + road.name + "/follow";
      if (std::string(road.name) == "script") {
        plain += "<p><a href=\"#\" onclick=\"window.open('" + target + "')\">" + road.text + "</a></p>";
        continue;
      }
      plain += "<p><a href=\"" + target + "\"" + road.attributes + ">" + road.text + "</a></p>";
      quiet += "<p><a href=\"/hop/" + number + "/quiet-" + road.name +
               "/follow\" rel=\"nofollow NoReferrer\"" + road.attributes + ">quiet " + road.text + "</a></p>";
    }
    return plain + quiet;
  }
  // Follows the first link showing `text` with `gesture`.
  bool Follow(CefRefPtr<CefBrowser> b, const std::wstring& text, Gesture gesture) {
    if (gesture == kCtrlClick) return Click(b, text, false, MK_CONTROL);
    if (gesture == kShiftClick) return Click(b, text, false, MK_SHIFT);
    if (gesture == kClick) return Click(b, text);
    POINT p;
    if (!EngineTextPoint(b, text, &p)) return false;
    HWND hwnd = b->GetHost()->GetWindowHandle();
    PostMessageW(hwnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(hwnd, WM_MBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    return true;
  }
  // Closes every browser but `keep`.
  void CloseOthers(CefRefPtr<CefBrowser> keep) {
    for (int id : m_client->BrowserIds()) {
      if (id == keep->GetIdentifier()) continue;
      if (CefRefPtr<CefBrowser> other = m_client->Browser(id)) other->GetHost()->CloseBrowser(true);
    }
    EXPECT_TRUE(WaitUntil([&]() { return m_client->BrowserIds().size() == 1; }));
  }

  void SetLinks(const std::string& follow, const std::string& fetch) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_follow = follow;
    m_fetch = fetch;
  }

  // The requests both servers saw for |path|, each as its Referer ("-"
  // without one).
  std::vector<std::string> Referers(MiniHttpServer* server, const std::string& path) {
    std::vector<std::string> out;
    for (const MiniHttpRequest& r : server->Requests()) {
      if (r.Path() != path) continue;
      bool has = false;
      for (const auto& h : r.headers) has = has || h.first == "referer";
      out.push_back(has ? r.Header("referer") : "-");
    }
    return out;
  }

  std::unique_ptr<MiniHttpServer> m_site;
  std::unique_ptr<MiniHttpServer> m_other;
  std::mutex m_lock;
  std::string m_follow, m_fetch;
};

TEST_F(ReferrerTest, EveryRoadSendsTheRefererOneRuleGives) {
  std::string site = m_site->Url("");
  std::string other = m_other->Url("");
  std::string withUser = "http://user:secret@127.0.0.1:" + std::to_string(m_site->Port());
  enum Target { kSameSite, kOtherSite, kRedirectedAway };
  enum Sent { kPageAddress, kPageOrigin, kNothing };
  struct Case {
    const char* what;
    std::string origin;  // the page is "<origin>/page/<case><rest>"
    std::string rest;
    bool served;  // loaded from the site, else shown from a text
    Target target;
    Sent sent;  // the Referer at the final target
  } cases[] = {
      {"same origin", site, "?x=1", true, kSameSite, kPageAddress},
      {"a fragment", site, "?x=1#part", true, kSameSite, kPageAddress},
      {"a user name and password", withUser, "?x=1#part", true, kSameSite, kPageAddress},
      {"another origin", site, "?x=1#part", true, kOtherSite, kPageOrigin},
      {"redirected to another origin", site, "?x=1#part", true, kRedirectedAway, kPageOrigin},
      {"https to http", "https://secure.test", "?x=1", false, kSameSite, kNothing},
  };
  CefRefPtr<CefBrowser> b = Open(L"");
  int id = b->GetIdentifier();
  int loads = 0;
  int n = 0;
  const std::string complete = "download_complete:" + std::to_string(kFileSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    std::string number = std::to_string(n);
    std::string pageAddress = c.origin + "/page/" + number + c.rest;
    // Without user name, password and fragment.
    std::string sentAddress = site + "/page/" + number + "?x=1";
    std::string expected = c.sent == kPageAddress ? sentAddress : c.sent == kPageOrigin ? site + "/" : "-";
    auto path = [&](const char* road) { return "/t/" + number + "/" + road; };
    auto link = [&](const char* road) {
      if (c.target == kOtherSite) return other + path(road);
      if (c.target == kRedirectedAway) return site + "/hop/" + number + "/" + road;
      return site + path(road);
    };
    MiniHttpServer* server = c.target == kSameSite ? m_site.get() : m_other.get();
    SetLinks(link("follow"), link("click"));
    auto show = [&]() {
      std::wstring page(pageAddress.begin(), pageAddress.end());
      if (c.served)
        b->GetMainFrame()->LoadURL(page);
      else
        b->GetMainFrame()->LoadString(PageHtml(), page);
      ASSERT_TRUE(WaitLoaded(b, ++loads));
    };

    // A followed link.
    show();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Click(b, L"follow me"));
    ASSERT_TRUE(WaitLoaded(b, ++loads));
    EXPECT_EQ(Referers(server, path("follow")), std::vector<std::string>{expected});

    // A download started by a click.
    show();
    if (HasFatalFailure()) return;
    m_client->downloadPath = m_dir.File(L"click" + std::to_wstring(n) + L".bin");
    ASSERT_TRUE(Click(b, L"fetch me"));
    ASSERT_TRUE(WaitUntil([&]() { return m_client->Count(id, complete) == 2 * n - 1; }))
        << ::testing::PrintToString(m_client->Events(id));
    ASSERT_TRUE(WaitLoaded(b, ++loads));
    EXPECT_EQ(Referers(server, path("click")), std::vector<std::string>{expected});

    // "Save link as" on the same link.
    m_client->downloadPath = m_dir.File(L"saved" + std::to_wstring(n) + L".bin");
    std::string saved = link("saved");
    b->GetHost()->StartDownload(std::wstring(saved.begin(), saved.end()));
    ASSERT_TRUE(WaitUntil([&]() { return m_client->Count(id, complete) == 2 * n; }))
        << ::testing::PrintToString(m_client->Events(id));
    EXPECT_EQ(Referers(server, path("saved")), std::vector<std::string>{expected});

    // A redirect recomputes it: the hop on the page's own origin had the
    // page's address.
    if (c.target == kRedirectedAway) {
      for (const char* road : {"follow", "click", "saved"}) {
        EXPECT_EQ(Referers(m_site.get(), "/hop/" + number + "/" + road),
                  std::vector<std::string>{sentAddress})
            << road;
      }
    }
  }
}

// Each road's link goes to "/hop/..." on the page's own origin, which
// redirects to the other origin: the first request carries the page's
// address, the redirected one only its origin, and with rel="noreferrer"
// neither carries any. The client is handed the same Referer with each
// request; a new tab's or window's first request is its first navigation.
TEST_F(ReferrerTest, EveryWayOfFollowingALinkSendsTheRefererOneRuleGives) {
  m_client->popupParent = m_parent;
  std::string site = m_site->Url("");
  CefRefPtr<CefBrowser> b = Open(L"");
  int loads = 0;
  int n = 0;
  for (const Road& road : kRoads) {
    for (bool quiet : {false, true}) {
      if (quiet && !road.canBeQuiet) continue;
      std::string name = std::string(quiet ? "quiet-" : "") + road.name;
      SCOPED_TRACE(name);
      std::string number = std::to_string(++n);
      std::string page = site + "/roads/" + number + "?x=1";
      std::string hop = "/hop/" + number + "/" + name + "/follow";
      std::string final = "/t/" + number + "/" + name + "/follow";
      b->GetMainFrame()->LoadURL(page + "#part");
      ASSERT_TRUE(WaitLoaded(b, ++loads));
      std::string text = std::string(quiet ? "quiet " : "") + road.text;
      ASSERT_TRUE(Follow(b, std::wstring(text.begin(), text.end()), road.gesture));
      ASSERT_TRUE(WaitUntil([&]() { return m_other->CountPath(final) == 1; }));
      if (road.sameTab) {
        ASSERT_TRUE(WaitLoaded(b, ++loads));
        EXPECT_EQ(m_client->BrowserIds().size(), 1u);
      } else {
        ASSERT_TRUE(WaitUntil([&]() { return m_client->BrowserIds().size() == 2; }));
        CefRefPtr<CefBrowser> opened = m_client->LastCreated();
        ASSERT_TRUE(opened);
        ASSERT_TRUE(WaitLoaded(opened));
        EXPECT_TRUE(m_client->Has(opened->GetIdentifier(), "browse:" + m_site->Url(hop)));
      }
      std::vector<std::string> first{quiet ? "-" : page};
      std::vector<std::string> redirected{quiet ? "-" : site + "/"};
      EXPECT_EQ(Referers(m_site.get(), hop), first);
      EXPECT_EQ(Referers(m_other.get(), final), redirected);
      EXPECT_EQ(m_client->BrowseReferrers(m_site->Url(hop)), first);
      EXPECT_EQ(m_client->BrowseReferrers(m_other->Url(final)), redirected);
      CloseOthers(b);
    }
  }
}

TEST_F(ReferrerTest, AHotlinkProtectedFileBehindANewTabLinkIsOffered) {
  m_client->popupParent = m_parent;
  CefRefPtr<CefBrowser> b = Open(m_site->WUrl("/hot/blank"));
  ASSERT_TRUE(WaitLoaded(b));
  std::wstring file = m_dir.File(L"file.zip");
  m_client->downloadPath = file;
  ASSERT_TRUE(Click(b, L"the file"));
  ASSERT_TRUE(WaitUntil([&]() { return m_client->BrowserIds().size() == 2; }));
  CefRefPtr<CefBrowser> tab = m_client->LastCreated();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(WaitEvent(tab, "download_complete:" + std::to_string(kFileSize)))
      << ::testing::PrintToString(m_client->Events(tab->GetIdentifier()));
  EXPECT_TRUE(m_client->Has(tab->GetIdentifier(), "download:file.zip"));
  EXPECT_TRUE(ReadFileBytes(file) == DownloadBody(kFileSize));
  EXPECT_EQ(Referers(m_site.get(), "/hot/file.zip"), std::vector<std::string>{m_site->Url("/hot/blank")});
}

TEST_F(ReferrerTest, AHotlinkProtectedFileOpenedByAClickFromAPageWithAFragmentIsOffered) {
  CefRefPtr<CefBrowser> b = Open(m_site->WUrl("/hot/page#files"));
  ASSERT_TRUE(WaitLoaded(b));
  int id = b->GetIdentifier();
  std::wstring file = m_dir.File(L"file.zip");
  m_client->downloadPath = file;
  ASSERT_TRUE(Click(b, L"the file"));
  ASSERT_TRUE(WaitEvent(b, "download_complete:" + std::to_string(kFileSize)))
      << ::testing::PrintToString(m_client->Events(id));
  EXPECT_TRUE(m_client->Has(id, "download:file.zip"));
  EXPECT_TRUE(ReadFileBytes(file) == DownloadBody(kFileSize));
  EXPECT_EQ(Referers(m_site.get(), "/hot/file.zip"), std::vector<std::string>{m_site->Url("/hot/page")});
}

}  // namespace
