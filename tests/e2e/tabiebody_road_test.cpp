// The roads into an IE tab, through the program itself: a bank site typed
// into a Chromium tab, and a link to a mirrored host clicked in one. Each
// opens an IE tab whose page has the address and a history row, and whose
// control loads the page (the mirror for a mirrored host) from the local
// web service; the Chromium tab stays as it was.

#include <windows.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "base/strconv.h"
#include "base/windowmessages.h"
#include "data/database.h"
#include "tests/e2e/main_window_fixture.h"
#include "tests/e2e/program_copy.h"
#include "tests/support/core/browser_process.h"
#include "tests/support/net/local_service.h"
#include "tests/support/platform/private_desktop.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// Whether a request came from the IE control (not the Chromium engine).
bool FromIe(const Json::Value& request) {
  for (const Json::Value& header : request["headers"]) {
    if (header[0].asString() != "User-Agent" && header[0].asString() != "user-agent") continue;
    std::string agent = header[1].asString();
    return agent.find("Chrome") == std::string::npos && agent.find("MSIE") != std::string::npos;
  }
  return false;
}

struct FoundWindow {
  const wchar_t* text;       // the window's text, or null for any
  const wchar_t* className;  // the window's class, or null for any
  HWND window;
};

BOOL CALLBACK FindShown(HWND window, LPARAM found) {
  auto* f = reinterpret_cast<FoundWindow*>(found);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (IsWindowVisible(window) && (!f->text || WindowTextOf(window) == f->text) &&
      (!f->className || wcscmp(className, f->className) == 0)) {
    f->window = window;
    return FALSE;
  }
  return TRUE;
}

class IeRoadTest : public ::testing::Test {
 protected:
  // The program runs on a desktop of the test's own: what other tests show
  // meanwhile never takes the focus from its address bar.
  void SetUp() override { ASSERT_TRUE(UsePrivateDesktop()); }
  void TearDown() override { Database::Instance()->Open(L":memory:"); }

  // The program with its data in the test's folder, whose database lists
  // |bankHost| as a bank site when given, started with |arguments| and
  // showing its first page, which the history lists as |firstRow|.
  void Start(const LocalService& service, const char* bankHost, const std::wstring& arguments,
             const std::wstring& firstRow) {
    ASSERT_TRUE(MakeProgramCopy(program.Path(), service.Url()));
    std::wstring data = appData.Path() + L"VexloBrowser\\";
    CreateDirectoryW(data.c_str(), nullptr);
    database = data + L"zr.dat";
    if (bankHost) {
      ASSERT_EQ(0, Database::Instance()->Open(database));
      ASSERT_EQ(0, Database::Instance()->Migrate());
      ASSERT_LT(0, Database::Instance()->Exec(L"insert into domain_type (domain, type) values ('" +
                                              Utf8ToWide(bankHost) + L"', 2);"));
      Database::Instance()->Open(L":memory:");
    }
    ASSERT_TRUE(browser.Start(program.Path() + L"zrbrowser.exe", arguments, appData.Path()));
    window = browser.WaitForWindow(L"ZRMainFrm", 90000);
    ASSERT_NE(nullptr, window) << "no main window";
    edit = FindWindowExW(window, nullptr, L"Address_Edit", nullptr);
    ASSERT_NE(nullptr, edit) << "no address bar";
    ASSERT_EQ(0, Database::Instance()->Open(database));
    ASSERT_TRUE(WaitFor([&] { return HistoryUrls() == std::vector<std::wstring>{firstRow}; }));
  }

  // A shown window of the program's with the given text and class (null
  // for any); null when none.
  HWND Shown(const wchar_t* text, const wchar_t* className = nullptr) {
    FoundWindow found = {text, className, nullptr};
    EnumChildWindows(window, FindShown, reinterpret_cast<LPARAM>(&found));
    return found.window;
  }

  // Every request for |path| came from the IE control, and one did.
  static bool LoadedByIe(LocalService& service, const std::string& path) {
    Json::Value requests = service.RequestsTo(path);
    if (requests.empty()) return false;
    for (const Json::Value& request : requests) {
      if (!FromIe(request)) return false;
    }
    return true;
  }

  // Ctrl+W for each tab: the program ends the ordinary way.
  void CloseTabs(int tabs) {
    Database::Instance()->Open(L":memory:");
    for (int i = 0; i < tabs; ++i)
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(ID_CLOSE_TAB, COMMAND_NOTIFY_CODE), 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(browser.WaitForExit(60000, &exitCode)) << "still running after its last tab closed";
    EXPECT_EQ(0u, exitCode);
  }

  TempDir program, appData;
  std::wstring database;
  BrowserProcess browser;
  HWND window = nullptr;
  HWND edit = nullptr;
};

TEST_F(IeRoadTest, ABankSiteTypedInAChromiumTabOpensAnIeTab) {
  LocalService service;
  StartQuietService(&service);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(service.Program("/bank/login.html", HtmlPage("Bank")));
  Start(service, "127.0.0.1", L"", L"");
  if (HasFatalFailure()) return;

  // Typed into the home page's Chromium tab, without the scheme.
  const std::wstring bank = service.Url(L"bank/login.html");
  TypeAddress(edit, bank.substr(wcslen(L"http://")));
  EXPECT_TRUE(WaitFor([&] { return HistoryUrls() == std::vector<std::wstring>{L"", bank}; }));
  EXPECT_TRUE(WaitFor([&] { return Shown(L"IE_browser") != nullptr; })) << "no IE tab shows";
  EXPECT_TRUE(WaitFor([&] { return WindowTextOf(edit) == bank; })) << WideToUtf8(WindowTextOf(edit));
  EXPECT_TRUE(WaitFor([&] { return LoadedByIe(service, "/bank/login.html"); }))
      << Json::writeString(Json::StreamWriterBuilder(), service.RequestsTo("/bank/login.html"));

  CloseTabs(2);
}

TEST_F(IeRoadTest, ALinkToAMirroredHostClickedInAChromiumTabOpensAnIeTabOnTheMirror) {
  // The service hands out itself as the mirror of blocked.example.com.
  LocalService service;
  ASSERT_TRUE(service.Start()) << service.Error();
  Json::Value changes = service.State()["domain_changes"];
  ASSERT_EQ(1u, changes.size());
  changes[0]["target_url"] = "{origin}";
  Json::Value mirrors;
  mirrors["domain_changes"] = changes;
  ASSERT_TRUE(service.SetState(mirrors));
  ASSERT_TRUE(service.Program("/road/ie.html", HtmlPage("Mirror")));
  // A page of no mirrored host with one link that covers its top lines.
  TempDir pages;
  const std::string source = "http://blocked.example.com/road/ie.html";
  std::string words;
  for (int i = 0; i < 200; ++i) words += "mirrored ";
  ASSERT_TRUE(WriteFileBytes(pages.File(L"links.html"),
                             "<html><body><a href=\"" + source + "\">" + words + "</a></body></html>"));
  std::wstring links = L"file:///" + pages.File(L"links.html");
  for (wchar_t& c : links) {
    if (c == L'\\') c = L'/';
  }
  // The page is the program's start page, in a Chromium tab.
  Start(service, nullptr, L"\"" + links + L"\"", links);
  if (HasFatalFailure()) return;

  const std::wstring shown = Utf8ToWide(source);
  HWND page = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (page = Shown(nullptr, L"CefBrowserWindow")) != nullptr; }));
  LPARAM onLink = MAKELPARAM(60, 20);
  EXPECT_TRUE(RepeatUntil(
      [&] {
        PostMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, onLink);
        PostMessageW(page, WM_LBUTTONUP, 0, onLink);
      },
      [&] {
        return HistoryUrls() == std::vector<std::wstring>{links, shown};
      }));
  EXPECT_TRUE(WaitFor([&] { return Shown(L"IE_browser") != nullptr; })) << "no IE tab shows";
  EXPECT_TRUE(WaitFor([&] { return WindowTextOf(edit) == shown; })) << WideToUtf8(WindowTextOf(edit));
  EXPECT_TRUE(WaitFor([&] { return LoadedByIe(service, "/road/ie.html"); }))
      << Json::writeString(Json::StreamWriterBuilder(), service.RequestsTo("/road/ie.html"));
  // The Chromium tab keeps its page: its view is still there.
  EXPECT_TRUE(IsWindow(page));

  CloseTabs(2);
}

}  // namespace
