// file: addresses: what a page may reach through them, what the user may
// open, and the many ways a network path can be written.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_browser.h"
#include "platform/cef/engine/engine_testing.h"
#include "platform/cef/file_address.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

// Written into marker.html; finding it in a browser's drawn text shows that the local file's
// content reached that page.
const char kMarkerText[] = "secret marker words";
// A host that never answers; nothing may even try it.
const char kNetworkFile[] = "file://unc-host.invalid/share/x.html";

// Fixture with a marker file in the temp dir and a local HTTP server whose /page reaches for the
// marker and the network file in every way: two iframes, plain links, a target _blank link, a
// window.open, and a window.open into _self.
class FileAccessTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"marker.html"),
                               std::string("<title>Marker</title><p>") + kMarkerText + "</p>"));
    // Built from the full temp path and kept in both widths: the wide one for Open and LoadURL,
    // the narrow one for splicing into the served HTML.
    m_markerUrlW = L"file:///" + m_dir.File(L"marker.html");
    m_markerUrl = Narrow(m_markerUrlW);
    // The handler reads m_markerUrl on each request, so the marker address must be set before the
    // server starts.
    m_server.reset(new MiniHttpServer([this](const MiniHttpRequest& r) {
      // The "next page" link is the only one that points back to the server; the first test uses
      // it as the control click.
      if (r.Path() == "/page")
        return MiniHttpResponse::Html(
            "<title>Remote</title><p>remote text</p>"
            "<iframe src=\"" +
            m_markerUrl + "\"></iframe><iframe src=\"" + kNetworkFile +
            "\"></iframe>"
            "<p><a href=\"" +
            m_markerUrl +
            "\">local link</a></p>"
            "<p><a href=\"" +
            kNetworkFile +
            "\">network link</a></p>"
            "<p><a href=\"" +
            m_markerUrl +
            "\" target=\"_blank\">local tab link</a></p>"
            "<p><a href=\"#\" onclick=\"window.open('" +
            m_markerUrl +
            "')\">local window</a></p>"
            "<p><a href=\"#\" onclick=\"window.open('" +
            kNetworkFile +
            "', '_self')\">network self</a></p>"
            "<p><a href=\"/next\">next page</a></p>");
      // Any other path, such as /next, gets a page titled "Page " plus its path, which the tests
      // then find as "title:Page /next".
      return MiniHttpResponse::Html("<title>Page " + r.Path() + "</title><p>elsewhere</p>");
    }));
    ASSERT_TRUE(m_server->Start());
    // Popups are parented to m_parent, so any window opened from a page shows up as a further
    // browser id in m_client.
    m_client->popupParent = m_parent;
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the engine goes first, then the server stops.
    EngineTest::TearDown();
    m_server->Stop();
  }

  // Whether any handler call of any browser named a file: address or the
  // network host.
  bool AnyFileEvent() {
    // Scans every browser, not just the first, so a popup that loaded a file: address would also
    // count.
    for (int id : m_client->BrowserIds()) {
      for (const std::string& e : m_client->Events(id)) {
        // "unc-host" also catches the network host in events that carry no "file:" text.
        if (e.find("file:") != std::string::npos || e.find("unc-host") != std::string::npos) return true;
      }
    }
    return false;
  }
  // Returns the last event that starts with "error:", or an empty string if there is none; rfind
  // at position 0 is a prefix test.
  std::string LastError(CefRefPtr<CefBrowser> b) {
    std::string last;
    for (const std::string& e : m_client->Events(b->GetIdentifier()))
      if (e.rfind("error:", 0) == 0) last = e;
    return last;
  }

  std::wstring m_markerUrlW;
  std::string m_markerUrl;
  std::unique_ptr<MiniHttpServer> m_server;
};

TEST_F(FileAccessTest, AWebPageReachesNoFileThroughFramesLinksOrScripts) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/page"));
  ASSERT_TRUE(WaitLoaded(b));
  // Neither frame was asked for, opened or drawn.
  std::wstring drawn = EngineDrawnTextForTesting(b);
  EXPECT_NE(drawn.find(L"remote text"), std::wstring::npos);
  // The marker text is missing from the drawn text even though the page's own text is present.
  EXPECT_EQ(drawn.find(L"secret marker"), std::wstring::npos) << Narrow(drawn);
  EXPECT_FALSE(AnyFileEvent());

  // Each click goes nowhere: no navigation, no window, nothing the client
  // hears of. The last click is an ordinary link, taken after them all.
  for (const wchar_t* link :
       {L"local link", L"network link", L"local tab link", L"local window", L"network self"})
    ASSERT_TRUE(Click(b, link)) << Narrow(link);
  // Click only reports that the link was found and clicked, so whether anything happened is judged
  // by the load count and events after this.
  ASSERT_TRUE(Click(b, L"next page"));
  // If any file link had navigated, the second load would not be /next, and the title check below
  // would fail.
  ASSERT_TRUE(WaitLoaded(b, 2));
  EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "title:Page /next"));
  // Only the first browser exists, so neither the _blank link nor window.open made a popup.
  EXPECT_EQ(m_client->BrowserIds().size(), 1u);
  EXPECT_FALSE(AnyFileEvent());
  EXPECT_EQ(m_server->CountPath("/next"), 1);
}

TEST_F(FileAccessTest, TheUserOpensLocalFilesButNeverANetworkPath) {
  // A file: address typed by the user is allowed, unlike one reached from a web page.
  CefRefPtr<CefBrowser> b = Open(m_markerUrlW);
  ASSERT_TRUE(WaitLoaded(b));
  EXPECT_TRUE(m_client->Has(b->GetIdentifier(), "title:Marker"));
  EXPECT_NE(EngineDrawnTextForTesting(b).find(L"secret marker words"), std::wstring::npos);

  // However the network path is written, the user's navigation ends refused
  // (ERR_ACCESS_DENIED) before any path is tried: a tried one would end as
  // a file not found.
  const wchar_t* forms[] = {
      L"file://unc-host.invalid/share/x.html",
      L"FILE://UNC-HOST.INVALID/share/x.html",
      L"file:////unc-host.invalid/share/x.html",
      L"file:\\\\unc-host.invalid\\share\\x.html",
      L"file://%5C%5Cunc-host.invalid/share/x.html",
      L"file:///%5C%5Cunc-host.invalid/share/x.html",
      L"file:///%2F%2Func-host.invalid/share/x.html",
      L"file://localhost//unc-host.invalid/share/x.html",
      L"file://127.0.0.1/c$/x.html",
  };
  // Starts at 1 for the marker load; each refused navigation still ends as a load, so the count
  // rises by one per form.
  int loads = 1;
  for (const wchar_t* form : forms) {
    SCOPED_TRACE(Narrow(form));
    b->GetMainFrame()->LoadURL(form);
    ASSERT_TRUE(WaitLoaded(b, ++loads));
    EXPECT_EQ(LastError(b).rfind("error:-10:", 0), 0u) << LastError(b);
  }
}

TEST_F(FileAccessTest, ALocalFilePageOpensLocalFilesButNoNetworkPath) {
  ASSERT_TRUE(
      WriteFileBytes(m_dir.File(L"local.html"), std::string("<title>Local</title><p>local text</p>"
                                                            "<iframe src=\"marker.html\"></iframe>"
                                                            "<iframe src=\"") +
                                                    kNetworkFile +
                                                    "\"></iframe>"
                                                    "<p><a href=\"marker.html\">marker link</a></p>"));
  // Opened as a local file, so the relative "marker.html" in the frame and the link resolves next
  // to local.html.
  CefRefPtr<CefBrowser> b = Open(L"file:///" + m_dir.File(L"local.html"));
  ASSERT_TRUE(WaitLoaded(b));
  // The local frame is drawn; the network one is never asked for.
  EXPECT_NE(EngineDrawnTextForTesting(b).find(L"secret marker words"), std::wstring::npos);
  // Checks every event of this browser, so even an error naming the network host would fail the
  // test.
  for (const std::string& e : m_client->Events(b->GetIdentifier()))
    EXPECT_EQ(e.find("unc-host"), std::string::npos) << e;

  ASSERT_TRUE(Click(b, L"marker link"));
  ASSERT_TRUE(WaitLoaded(b, 2));
  // Exactly one marker title: the click navigated once, and the frame that was drawn earlier added
  // no title event of its own.
  EXPECT_EQ(m_client->Count(b->GetIdentifier(), "title:Marker"), 1);
}

// Local means a drive-letter path, even with localhost, a percent-encoded colon, dot segments or
// no scheme. A host, extra or encoded slashes or backslashes, a loopback address, a device path or
// an empty path are kOther. Any other scheme, or an empty string, is kNot.
TEST(FileAddress, EveryWayOfWritingAPathIsJudgedByWhereItLeads) {
  struct Case {
    const wchar_t* address;
    FileAddressKind kind;
  };
  // Short aliases keep the case table one entry per line.
  const FileAddressKind kLocal = FileAddressKind::kLocalFile, kOther = FileAddressKind::kOtherFile,
                        kNot = FileAddressKind::kNotFile;
  // clang-format off
  const Case cases[] = {
      {L"file:///C:/dir/a%20b.html",                   kLocal},
      {L"file:///c:\\dir\\x.html",                      kLocal},
      {L"FILE:///C:/x.html",                            kLocal},
      {L"file://localhost/C:/x.html",                   kLocal},
      {L"file:///C%3A/x.html",                          kLocal},
      {L"file:///C:/dir/../x.html",                     kLocal},
      {L"C:\\dir\\x.html",                              kLocal},
      {L"file://host/share/x.html",                     kOther},
      {L"file://HOST/share",                            kOther},
      {L"file:////host/share/x.html",                   kOther},
      {L"file://///host/share/x.html",                  kOther},
      {L"file:\\\\host\\share\\x.html",                 kOther},
      {L"file:/\\host/share",                           kOther},
      {L"file://%5C%5Chost/share",                      kOther},
      {L"file:///%5C%5Chost/share",                     kOther},
      {L"file:///%2F%2Fhost/share",                     kOther},
      {L"file://localhost//host/share",                 kOther},
      {L"file://localhost/%5C%5Chost/share",            kOther},
      {L"file://127.0.0.1/c$/x.html",                   kOther},
      {L"file://[::1]/c$/x.html",                       kOther},
      {L"file://./pipe/x",                              kOther},
      {L"file:///%5C%5C.%5Cpipe%5Cx",                   kOther},
      {L"file://?/UNC/host/share",                      kOther},
      {L"file:///",                                     kOther},
      {L"file:C:/x.html",                               kOther},
      {L"file:",                                        kOther},
      {L"\\\\host\\share\\x.html",                      kOther},
      {L"//host/share/x.html",                          kOther},
      {L"http://host/share/x.html",                     kNot},
      {L"https://example.com/file:///C:/x",             kNot},
      {L"about:blank",                                  kNot},
      {L"",                                             kNot},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.address));
    // Compared as ints, so a failure prints the two enum values as numbers.
    EXPECT_EQ(static_cast<int>(ClassifyFileAddress(c.address)), static_cast<int>(c.kind));
  }
}

// A non-file target is allowed from any page. A local file is allowed only from a local-file page,
// and a kOther address is never allowed, either as the target or as the page.
TEST(FileAddress, APageOpensALocalFileOnlyFromALocalFileAndANetworkPathNever) {
  struct Case {
    const wchar_t* page;
    const wchar_t* target;
    bool allowed;
  };
  // clang-format off
  const Case cases[] = {
      {L"http://site.test/a",         L"http://other.test/",          true},
      {L"http://site.test/a",         L"file:///C:/x.html",           false},
      {L"https://site.test/a",        L"file://localhost/C:/x.html",  false},
      {L"about:blank",                L"file:///C:/x.html",           false},
      {L"",                           L"file:///C:/x.html",           false},
      {L"file:///C:/page.html",       L"file:///C:/x.html",           true},
      {L"file:///C:/page.html",       L"http://site.test/",           true},
      {L"file:///C:/page.html",       L"file://host/share/x.html",    false},
      {L"file:///C:/page.html",       L"file:////host/share/x.html",  false},
      {L"file://host/share/p.html",   L"file:///C:/x.html",           false},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The trace names both the page and the target, because the same target can be allowed from
    // one page and refused from another.
    SCOPED_TRACE(Narrow(c.page) + " -> " + Narrow(c.target));
    EXPECT_EQ(PageMayOpenAddress(c.page, c.target), c.allowed);
  }
}

}  // namespace
