// Clearing the engine's cookies with the engine running: a site the user
// signed in to must not know the user any more, which takes the engine's
// own cookie store, not only its files.

#include <windows.h>

#include <string>

#include "base/config.h"
#include "core/browsingdata.h"
#include "include/cef_cookie.h"
#include "tests/core/webclient_fixture.h"

namespace {

class BrowsingDataTest : public WebClientTest {
 protected:
  void SetUp() override {
    WebClientTest::SetUp();
    if (HasFatalFailure()) return;
    Config::Instance()->Set(L"appdata/path", dir.Path());
    // As the start-up keeps the engine's cookies, those without an expiry
    // date too.
    ASSERT_TRUE(CefCookieManager::GetGlobalManager(nullptr)->SetStoragePath(
        Config::Instance()->Get(L"appdata/cookie"), true, nullptr));
  }

  // "/login" signs the user in with a session cookie and a lasting one;
  // "/account" greets whoever its cookie names.
  MiniHttpResponse Serve(const MiniHttpRequest& request) override {
    if (request.Path() == "/login") {
      MiniHttpResponse response = MiniHttpResponse::Html("<title>welcome</title>");
      response.headers.emplace_back("Set-Cookie", "sid=tester; Path=/");
      response.headers.emplace_back("Set-Cookie", "remember=tester; Max-Age=3600; Path=/");
      return response;
    }
    if (request.Path() == "/account") {
      bool known = request.Header("cookie").find("sid=tester") != std::string::npos;
      return MiniHttpResponse::Html(known ? "<title>signed in</title>" : "<title>signed out</title>");
    }
    return WebClientTest::Serve(request);
  }

  bool Visit(Page* page, const std::string& path, int loads) {
    page->GetCefBody()->Navigate(Url(path), L"", L"");
    return WaitLoaded(page, loads);
  }
};

TEST_F(BrowsingDataTest, ASignedInSiteForgetsTheUserOnceTheCookiesAreCleared) {
  Page* page = OpenPage(Url("/login"));
  ASSERT_NE(nullptr, page);
  ASSERT_TRUE(WaitLoaded(page));
  ASSERT_TRUE(Visit(page, "/account", 2));
  ASSERT_EQ(L"signed in", page->GetTitle());
  std::wstring cookieFile = Config::Instance()->Get(L"appdata/cookie") + L"Cookies";
  ASSERT_TRUE(FileExists(cookieFile));

  EXPECT_TRUE(ClearCookies());

  EXPECT_FALSE(FileExists(cookieFile));
  ASSERT_TRUE(Visit(page, "/account", 3));
  EXPECT_EQ(L"signed out", page->GetTitle());
  EXPECT_EQ("", m_server->Requests().back().Header("cookie"));
  // Signing in again works as before.
  ASSERT_TRUE(Visit(page, "/login", 4));
  ASSERT_TRUE(Visit(page, "/account", 5));
  EXPECT_EQ(L"signed in", page->GetTitle());
}

}  // namespace
