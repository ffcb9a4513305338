// One profile, several windows: each window of the browser is a process of
// its own with a cookie store of its own, and every store keeps its cookies
// in the profile's one cookie file. Two stores of this process stand for two
// windows; a line written into the file by the test stands for a third.

#include <windows.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "include/cef_cookie.h"
#include "platform/cef/engine/cookie_manager_impl.h"
#include "tests/support/platform/temp_dir.h"

namespace {

const char kSite[] = "http://site.test/";

typedef std::map<std::string, std::string> Cookies;

class CookieCollector : public CefCookieVisitor {
 public:
  bool Visit(const CefCookie& cookie, int, int, bool&) override {
    found[CefString(&cookie.name).ToString()] = CefString(&cookie.value).ToString();
    return true;
  }
  Cookies found;
  IMPLEMENT_REFCOUNTING(CookieCollector);
};

class CookieFileTest : public ::testing::Test {
 protected:
  // A window's store, started on the profile's cookie folder.
  CefRefPtr<CookieManagerImpl> Window() {
    CefRefPtr<CookieManagerImpl> store = CookieManagerImpl::CreateForTesting();
    EXPECT_TRUE(store->SetStoragePath(dir.File(L"Cookie"), false, nullptr));
    return store;
  }
  std::wstring File() const { return dir.File(L"Cookie\\Cookies"); }

  // The window sets |name|=|value| for the site, kept for an hour.
  static void Set(CefRefPtr<CookieManagerImpl> window, const std::string& name, const std::string& value) {
    CefCookie cookie;
    CefString(&cookie.name) = name;
    CefString(&cookie.value) = value;
    CefString(&cookie.path) = "/";
    cookie.has_expires = 1;
    cef_time_from_timet(time(nullptr) + 3600, &cookie.expires);
    EXPECT_TRUE(window->SetCookie(kSite, cookie, nullptr));
  }
  static void Delete(CefRefPtr<CookieManagerImpl> window, const std::string& name) {
    EXPECT_TRUE(window->DeleteCookies(kSite, name, nullptr));
  }

  // What a window that starts now reads from the file.
  Cookies NextStart() {
    CefRefPtr<CookieCollector> seen = new CookieCollector();
    Window()->VisitAllCookies(seen.get());
    return seen->found;
  }

  // Another window's write: the file holds only |name|=|value|, set at
  // |created|.
  void OtherWindowWrites(const std::string& name, const std::string& value, time_t created) {
    std::string line = name + "\t" + value + "\tsite.test\t/\t1\t0\t0\t" +
                       std::to_string(static_cast<long long>(time(nullptr) + 3600)) + "\t" +
                       std::to_string(static_cast<long long>(created)) + "\n";
    ASSERT_TRUE(WriteFileBytes(File(), line));
  }

  TempDir dir;
};

TEST_F(CookieFileTest, BothWindowsKeepTheirCookiesAndADeletionInOneStaysDeleted) {
  CefRefPtr<CookieManagerImpl> first = Window();
  CefRefPtr<CookieManagerImpl> second = Window();
  Set(first, "signin", "alice");
  Set(second, "theme", "dark");
  Set(first, "lang", "th");
  EXPECT_EQ(NextStart(), (Cookies{{"lang", "th"}, {"signin", "alice"}, {"theme", "dark"}}));

  // The second window has the cookie the first deletes: its next write
  // does not bring it back.
  Delete(first, "theme");
  Set(second, "font", "big");
  EXPECT_EQ(NextStart(), (Cookies{{"font", "big"}, {"lang", "th"}, {"signin", "alice"}}));

  // The file keeps one cookie a line, in nine fields.
  std::istringstream lines(ReadFileBytes(File()));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_EQ(8, std::count(line.begin(), line.end(), '\t')) << line;
  }
  EXPECT_EQ(3, count);
}

TEST_F(CookieFileTest, OfTwoSetsOfACookieTheOneCreatedLaterStays) {
  // Both windows in turn: the second window's set is the later one, and the
  // first window's next write keeps it.
  {
    CefRefPtr<CookieManagerImpl> first = Window();
    CefRefPtr<CookieManagerImpl> second = Window();
    Set(first, "pick", "first");
    Set(second, "pick", "second");
    Set(first, "other", "1");
    EXPECT_EQ(NextStart(), (Cookies{{"other", "1"}, {"pick", "second"}}));
  }

  // Against a copy in the file, the creation time decides, not the order of
  // the writes.
  const time_t now = time(nullptr);
  struct Case {
    const char* what;
    time_t theirsCreated;
    std::string stays;
  } cases[] = {
      {"the other window set it later", now + 3600, "theirs"},
      {"the other window set it earlier", now - 3600, "mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CefRefPtr<CookieManagerImpl> window = Window();
    OtherWindowWrites("pick", "theirs", c.theirsCreated);
    Set(window, "pick", "mine");
    EXPECT_EQ(NextStart(), (Cookies{{"pick", c.stays}}));
  }

  // A cookie this window deletes that another window has set again since
  // stays.
  CefRefPtr<CookieManagerImpl> window = Window();
  Set(window, "pick", "mine");
  OtherWindowWrites("pick", "again", now + 3600);
  Delete(window, "pick");
  EXPECT_EQ(NextStart(), (Cookies{{"pick", "again"}}));
}

}  // namespace
