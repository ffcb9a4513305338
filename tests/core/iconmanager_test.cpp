// The favicon manager against the local web service: cache hits and misses,
// bodies that are no icon, hostile host names, two pages of one host, and
// what a VPN connection changes.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "base/config.h"
#include "base/urlutils.h"
#include "core/iconmanager.h"
#include "data/database.h"
#include "net/accountsession.h"
#include "platform/atl/atlimage.h"
#include "tests/core/event_window.h"
#include "tests/core/webclient_fixture.h"  // PumpUntil
#include "tests/support/net/local_service.h"
#include "tests/support/platform/icon_file.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// A page as the manager sees it: it takes the icon of its own address.
class IconPage : public INotifyIcon {
 public:
  explicit IconPage(std::wstring url) : m_url(std::move(url)) {}
  bool OnIconReady(std::wstring iconUrl, std::wstring pngPath) override {
    heard.emplace_back(iconUrl, pngPath);
    if (iconUrl != m_url) return false;
    taken = pngPath;
    return true;
  }
  std::vector<std::pair<std::wstring, std::wstring>> heard;
  std::wstring taken;

 private:
  std::wstring m_url;
};

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

class IconManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config* config = Config::Instance();
    config->Set(L"appdata/cache", Cache());
    config->Set(L"appdata/path", m_dir.Path());
    config->Set(L"app/brand", L"维洛浏览器");
    config->Set(L"app/version", L"5.5.2");
    config->Set(L"cipher/key", L"plumtree_harbor1");
    config->Set(L"cipher/iv", L"lantern_mosaic42");
    ASSERT_TRUE(CreateDirectoryW(Cache().c_str(), nullptr));
    ASSERT_EQ(0, Database::Instance()->Open(m_dir.File(L"zr.dat")));
    ASSERT_EQ(0, Database::Instance()->Migrate());
    ASSERT_TRUE(m_service.Start()) << m_service.Error();
    config->Set(L"app/apiurl", m_service.Url());
    Serve("/favicon.ico", IconFileBytes(16, 0x0000FF), "image/x-icon");
  }
  void TearDown() override {
    for (IconPage* page : m_pages) Icons()->RemoveListener(page);
    // Downloads still running finish before the folder goes.
    EXPECT_TRUE(PumpUntil([]() { return Icons()->InFlightForTesting() == 0; }));
    m_main.reset();
    m_service.Stop();
    Database::Instance()->Open(L":memory:");
  }

  static IconManager* Icons() { return IconManager::GetInstance(); }
  std::wstring Cache() const { return m_dir.Path() + L"Cache\\"; }
  std::wstring Url(const std::string& path) const {
    return m_service.Url(std::wstring(path.begin() + 1, path.end()));
  }
  void Serve(const std::string& path, const std::string& body, const char* type) {
    Json::Value program;
    program["path"] = path;
    program["body_b64"] = Base64(body);
    program["content_type"] = type;
    ASSERT_TRUE(m_service.Program(path, program));
  }
  int Requests(const std::string& path) { return static_cast<int>(m_service.RequestsTo(path).size()); }
  IconPage* Listen(const std::wstring& url) {
    m_pages.push_back(new IconPage(url));
    m_owned.emplace_back(m_pages.back());
    Icons()->AddListener(m_pages.back());
    return m_pages.back();
  }
  // Waits until every download has finished and its news has been handed
  // out on this thread.
  void Settle() {
    ASSERT_TRUE(PumpUntil([]() { return Icons()->InFlightForTesting() == 0; }));
    // A download posts its news before it counts itself finished.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

  TempDir m_dir;
  LocalService m_service;
  std::unique_ptr<EventWindow> m_main{new EventWindow()};
  std::vector<IconPage*> m_pages;
  std::vector<std::unique_ptr<IconPage>> m_owned;
};

TEST_F(IconManagerTest, MissIsFetchedConvertedAndCachedThenHits) {
  std::wstring url = Url("/favicon.ico");
  IconPage* page = Listen(url);
  Icons()->Request(url);
  EXPECT_TRUE(page->heard.empty()) << "the answer comes after the download, on the main thread";
  ASSERT_TRUE(PumpUntil([&]() { return !page->taken.empty(); }));
  std::wstring png = FaviconCachePath(url);
  EXPECT_EQ(page->taken, png);
  CImage image;
  ASSERT_EQ(S_OK, image.Load(png.c_str()));
  EXPECT_EQ(image.GetWidth(), 16);
  EXPECT_EQ(image.GetHeight(), 16);
  Settle();
  // Only the cached PNG is left in the folder.
  EXPECT_EQ(FilesIn(Cache()), std::vector<std::wstring>{UrlHost(url) + L".png"});

  // The next request is answered from the cache, at once.
  page->taken.clear();
  Icons()->Request(url);
  EXPECT_EQ(page->taken, png);
  Settle();
  EXPECT_EQ(Requests("/favicon.ico"), 1);
}

TEST_F(IconManagerTest, FailedOrUnreadableIconsLeaveNothingAndAreTriedAgain) {
  struct Case {
    const char* what;
    const char* path;
    std::string body;  // empty: not served (404)
  };
  const Case cases[] = {
      {"a body that is no picture", "/garbage.ico", std::string("<html>not an icon</html>")},
      {"a truncated icon", "/cut.ico", IconFileBytes(16, 0x00FF00).substr(0, 30)},
      {"an address the server does not know", "/missing.ico", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.body.empty()) Serve(c.path, c.body, "image/x-icon");
    std::wstring url = Url(c.path);
    IconPage* page = Listen(url);
    Icons()->Request(url);
    Settle();
    EXPECT_TRUE(page->heard.empty());
    EXPECT_TRUE(FilesIn(Cache()).empty());
    int before = Requests(c.path);
    Icons()->Request(url);
    Settle();
    EXPECT_EQ(Requests(c.path), before + 1);
    EXPECT_TRUE(FilesIn(Cache()).empty());
  }
}

TEST_F(IconManagerTest, HostileHostNamesStayInsideTheCacheFolder) {
  // A picture where a host of "..\x" would lead out of the cache folder.
  ASSERT_TRUE(CopyFileW(L"Favicon\\blank_favicon.ico", m_dir.File(L"outside.ico").c_str(), FALSE));
  CImage outside;
  ASSERT_EQ(S_OK, outside.Load(m_dir.File(L"outside.ico").c_str()));
  ASSERT_EQ(S_OK, outside.Save(m_dir.File(L"outside.png").c_str()));
  std::vector<std::wstring> before = FilesIn(m_dir.Path());
  const std::wstring hostile[] = {
      L"http://..\\outside/favicon.ico",
      L"http://..%5Coutside/favicon.ico",
      L"http://a\\..\\..\\b/x.ico",
  };
  for (const std::wstring& url : hostile) {
    SCOPED_TRACE(std::string(url.begin(), url.end()));
    IconPage* page = Listen(url);
    Icons()->Request(url);
    Settle();
    for (const auto& heard : page->heard)
      EXPECT_EQ(heard.second.rfind(Cache(), 0), 0u) << "told of a file outside";
    std::wstring png = FaviconCachePath(url);
    EXPECT_EQ(png.rfind(Cache(), 0), 0u);
    EXPECT_EQ(png.find(L"..", Cache().size()), std::wstring::npos);
  }
  // Nothing was written beside the cache folder.
  std::vector<std::wstring> after = FilesIn(m_dir.Path());
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

TEST_F(IconManagerTest, TwoPagesOfOneHostShareItsIconFile) {
  Serve("/a.ico", IconFileBytes(16, 0x0000FF), "image/x-icon");
  Serve("/b.ico", IconFileBytes(16, 0x00FF00), "image/x-icon");
  std::wstring a = Url("/a.ico"), b = Url("/b.ico");
  IconPage* pageA = Listen(a);
  IconPage* pageB = Listen(b);
  // Both miss at once: two downloads, each with files of its own.
  Icons()->Request(a);
  Icons()->Request(b);
  ASSERT_TRUE(PumpUntil([&]() { return !pageA->taken.empty() && !pageB->taken.empty(); }));
  Settle();
  std::wstring png = FaviconCachePath(a);
  EXPECT_EQ(pageA->taken, png);
  EXPECT_EQ(pageB->taken, png);
  // Each page heard both answers and took only its own.
  EXPECT_EQ(pageA->heard.size(), 2u);
  EXPECT_EQ(pageB->heard.size(), 2u);
  EXPECT_EQ(FilesIn(Cache()), std::vector<std::wstring>{UrlHost(a) + L".png"});
  CImage image;
  EXPECT_EQ(S_OK, image.Load(png.c_str()));

  // A third page of the host is answered from the file with its own address.
  std::wstring c = Url("/c.ico");
  IconPage* pageC = Listen(c);
  Icons()->Request(c);
  EXPECT_EQ(pageC->taken, png);
  EXPECT_EQ(Requests("/c.ico"), 0);
}

TEST_F(IconManagerTest, PageClosedBeforeItsIconArrivesIsNotTold) {
  std::wstring url = Url("/favicon.ico");
  IconPage* closing = Listen(url);
  IconPage* staying = Listen(url);
  Icons()->Request(url);
  // The page closes on the main thread before the answer is handed out.
  Icons()->RemoveListener(closing);
  ASSERT_TRUE(PumpUntil([&]() { return !staying->taken.empty(); }));
  EXPECT_TRUE(closing->heard.empty());

  // A listener registered twice is told twice.
  Icons()->AddListener(staying);
  staying->heard.clear();
  Icons()->Request(url);
  EXPECT_EQ(staying->heard.size(), 2u);
}

TEST_F(IconManagerTest, WhileAVpnConnectionIsUpOnlyCachedIconsAreShown) {
  AccountSession* session = AccountSession::Instance();
  session->SetAutoMeasurePings(false);
  ASSERT_EQ(0, session->ConnectAnonymous());
  ASSERT_TRUE(session->IsConnected());
  std::wstring url = Url("/favicon.ico");
  IconPage* page = Listen(url);
  Icons()->Request(url);
  Settle();
  EXPECT_TRUE(page->heard.empty());
  EXPECT_EQ(Requests("/favicon.ico"), 0) << "fetched directly while the VPN is up";

  // A cached icon is still shown.
  ASSERT_TRUE(CopyFileW(L"Favicon\\blank_favicon.ico", m_dir.File(L"blank.ico").c_str(), FALSE));
  CImage blank;
  ASSERT_EQ(S_OK, blank.Load(m_dir.File(L"blank.ico").c_str()));
  ASSERT_EQ(S_OK, blank.Save(FaviconCachePath(url).c_str()));
  Icons()->Request(url);
  EXPECT_EQ(page->taken, FaviconCachePath(url));

  ASSERT_EQ(0, session->CancelAnonymousConnection());
  EXPECT_EQ(Requests("/favicon.ico"), 0);
}

}  // namespace
