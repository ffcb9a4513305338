// The whole browser in one road, through the program itself against the
// local web service: it starts, a second tab opens, a typed address loads,
// a search runs, the page becomes a favourite and opens again from the
// favourites bar, a file is downloaded, the user signs in, a node is
// connected and a page of a host only the node can reach loads through its
// proxy, the history is cleared, and closing the last tab ends the program.
// After each step the profile's database and files are looked at, and a
// picture of the program's windows is kept among the build's artefacts.

#include <windows.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/strconv.h"
#include "base/windowmessages.h"
#include "data/database.h"
#include "tests/e2e/main_window_fixture.h"
#include "tests/e2e/program_copy.h"
#include "tests/support/components/window_capture.h"
#include "tests/support/core/browser_process.h"
#include "tests/support/net/local_service.h"
#include "tests/support/platform/temp_dir.h"

namespace {

const size_t kFileSize = 200000;
// A host no resolver knows: only the node's proxy reaches its pages.
const char kNodeOnlyPage[] = "http://through-node.localservice.test/road/node.html";

// Places in the shipped layout of the main window (client coordinates of a
// window that is not maximised, |width| wide): the caption's tab strip
// starts 44 pixels in, each tab is 240 wide while they fit; the toolbar
// starts 42 pixels down, its buttons are 30 square, 4 apart, inside an
// inset of 6 by 5; on the right the clear-data and downloads buttons, the
// search box (250 wide, its edit after the engine button), the protection
// button, and the favourite star at the address box's end.
struct MainLayout {
  int width;
  POINT AddTab(int tabs) const {
    // The strip ends 10 pixels before the three window buttons; the tabs
    // share what the add button (28 wide after 4) leaves.
    const int tab = std::min(240, (width - 44 - 94 - 10 - 32) / tabs);
    return {44 + tabs * tab + 4 + 14, 10 + 2 + 14};
  }
  POINT ClearData() const { return {width - 6 - 15, 62}; }
  POINT SearchEdit() const { return {width - 324 + 42 + 60, 62}; }
  POINT Protect() const { return {width - 328 - 15, 62}; }
  POINT Star() const { return {width - 368 - 14, 62}; }
  // The first item of the favourites bar under the toolbar.
  POINT FirstFavorite() const { return {5 + 60, 83 + 15}; }
};

// The pages of the road, on the local service.
void ProgramSite(LocalService* service) {
  ASSERT_TRUE(service->Program("/road/one.html", HtmlPage("Road One")));
  ASSERT_TRUE(service->Program("/road/search", HtmlPage("Found")));
  ASSERT_TRUE(service->Program("/road/node.html", HtmlPage("Through The Node")));
  // A page whose one link, to a file of the service, covers its top lines.
  std::string words;
  for (int i = 0; i < 2000; ++i) words += "download ";
  Json::Value files;
  files["content_type"] = "text/html; charset=utf-8";
  files["body"] = "<html><head><title>Files</title></head><body><a href=\"/files/pattern?size=" +
                  std::to_string(kFileSize) + "\">" + words + "</a></body></html>";
  ASSERT_TRUE(service->Program("/road/files.html", files));
}

class WholeBrowserRoadTest : public ::testing::Test {
 protected:
  // The program runs on a desktop of the test's own on the display's window
  // station: its foreground, focus and activation are its own whatever
  // other tests show meanwhile, and the display still shows it (as a desktop
  // window of its own), so pictures of the screen show its windows.
  void SetUp() override {
    std::wstring name = L"zrroad-" + std::to_wstring(GetCurrentProcessId());
    HDESK desktop = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ASSERT_TRUE(desktop && SetThreadDesktop(desktop));
  }
  void TearDown() override { Database::Instance()->Open(L":memory:"); }

  // The service's state for the road: no mirrors, and one node, served by
  // the service itself, which answers a proxy's requests as its own.
  void StartService() {
    StartQuietService(&service);
    if (HasFatalFailure()) return;
    Json::Value state;
    Json::Value node;
    node["id"] = 11;
    node["country_id"] = 1;
    node["country"] = "中国";
    node["ip"] = "127.0.0.1";
    node["area"] = "北京";
    node["port"] = service.Port();
    node["status"] = 1;
    state["nodes"].append(node);
    ASSERT_TRUE(service.SetState(state));
    ProgramSite(&service);
  }

  // A profile whose search engine is the service's search page.
  void PrepareProfile() {
    std::wstring data = appData.Path() + L"VexloBrowser\\";
    CreateDirectoryW(data.c_str(), nullptr);
    database = data + L"zr.dat";
    ASSERT_EQ(0, Database::Instance()->Open(database));
    ASSERT_EQ(0, Database::Instance()->Migrate());
    ASSERT_LT(
        0, Database::Instance()->Exec(L"update searchengine set prefix='" + service.Url(L"road/search?q=") +
                                      L"', suffix='' where name='baidu';"));
    Database::Instance()->Open(L":memory:");
  }

  // A left click at a client point of one of the program's windows, as the
  // mouse's messages come.
  static void ClickAt(HWND window, POINT at) {
    LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, where);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(window, WM_LBUTTONUP, 0, where);
  }

  // The shown edit window a skinned edit of |window| has opened at the
  // client point |at|; null when there is none there.
  static HWND EditAt(HWND window, POINT at) {
    struct Search {
      HWND parent;
      POINT at;
      HWND found;
    } search = {window, at, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) {
          auto* s = reinterpret_cast<Search*>(param);
          wchar_t name[64] = {};
          GetClassNameW(child, name, 64);
          RECT rc = {};
          GetWindowRect(child, &rc);
          MapWindowPoints(nullptr, s->parent, reinterpret_cast<POINT*>(&rc), 2);
          if (wcscmp(name, L"DuiEditWnd") == 0 && IsWindowVisible(child) && PtInRect(&rc, s->at)) {
            s->found = child;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // A click into the skinned edit at |at| of |window|, then |text| typed
  // into the edit window it opens, then Enter when |enter|; false when no
  // edit opened or it did not take the text.
  static bool TypeIntoSkinnedEdit(HWND window, POINT at, const std::wstring& text, bool enter) {
    HWND edit = nullptr;
    if (!RepeatUntil([&] { ClickAt(window, at); }, [&] { return (edit = EditAt(window, at)) != nullptr; })) {
      return false;
    }
    for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
    // A password box shows its text to no other process.
    const bool secret = (GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD) != 0;
    if (!secret && !WaitFor([&] { return WindowTextOf(edit) == text; })) {
      ADD_FAILURE() << "the edit shows '" << WideToUtf8(WindowTextOf(edit)) << "'";
      return false;
    }
    if (enter) PostMessageW(edit, WM_CHAR, VK_RETURN, 1);
    return true;
  }

  // The number of page views the main window holds (one per Chromium tab).
  int PageViews() {
    int count = 0;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) {
          wchar_t name[64] = {};
          GetClassNameW(child, name, 64);
          if (wcscmp(name, L"CefBrowserWindow") == 0) ++*reinterpret_cast<int*>(param);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
  }

  MainLayout Layout() {
    RECT rc = {};
    GetClientRect(window, &rc);
    return MainLayout{rc.right - rc.left};
  }

  // The picture of the main window and |dialogs| over it, as the display
  // shows them, kept as "whole_road_<name>.png" among the build's
  // artefacts. A dialog that has just opened may not have painted yet: the
  // picture is taken again until each dialog's area shows some text.
  void KeepPicture(const std::wstring& name, std::vector<HWND> dialogs = {}) {
    RECT all = {};
    GetWindowRect(window, &all);
    for (HWND dialog : dialogs) {
      RECT rc = {};
      GetWindowRect(dialog, &rc);
      UnionRect(&all, &all, &rc);
    }
    WindowPicture picture;
    WaitFor([&] {
      if (!CaptureScreen(all, &picture)) return false;
      for (HWND dialog : dialogs) {
        RECT rc = {};
        GetWindowRect(dialog, &rc);
        if (picture.Count(rc, IsDark) < 50) return false;
      }
      return true;
    });
    const RECT whole = picture.screen;
    EXPECT_GT(picture.Count(whole, [](uint32_t p) { return p != 0; }), picture.w * picture.h / 2)
        << WideToUtf8(name) << ": the picture is mostly black";
    EXPECT_TRUE(SavePng(picture, ArtifactPath(L"whole_road_" + name + L".png"))) << WideToUtf8(name);
  }

  std::vector<std::wstring> Info(const char* key) {
    return StoredRows((std::string("SELECT value FROM info WHERE key='") + key + "';").c_str());
  }

  LocalService service;
  TempDir program, appData, saveTo;
  std::wstring database;
  BrowserProcess browser;
  HWND window = nullptr;
  HWND edit = nullptr;
};

TEST_F(WholeBrowserRoadTest, TheBrowserIsUsedFromStartToEnd) {
  StartService();
  if (HasFatalFailure()) return;
  PrepareProfile();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(MakeProgramCopy(program.Path(), service.Url()));
  const std::wstring one = service.Url(L"road/one.html");
  const std::wstring found = service.Url(L"road/search?q=") + L"zr%20road";
  const std::wstring files = service.Url(L"road/files.html");
  const std::wstring nodePage = Utf8ToWide(kNodeOnlyPage);
  const std::wstring saved = saveTo.File(L"saved.bin");

  {
    SCOPED_TRACE("start");
    ASSERT_TRUE(browser.Start(program.Path() + L"zrbrowser.exe", L"", appData.Path()));
    window = browser.WaitForWindow(L"ZRMainFrm", 90000);
    ASSERT_NE(nullptr, window) << "no main window";
    edit = FindWindowExW(window, nullptr, L"Address_Edit", nullptr);
    ASSERT_NE(nullptr, edit) << "no address bar";
    ASSERT_EQ(0, Database::Instance()->Open(database));
    // The new-tab page in the first tab, kept without an address.
    ASSERT_TRUE(WaitFor([&] { return HistoryUrls() == std::vector<std::wstring>{L""}; }));
    EXPECT_TRUE(WaitFor([&] { return PageViews() == 1; }));
    KeepPicture(L"01_start");
  }
  {
    SCOPED_TRACE("a second tab");
    ClickAt(window, Layout().AddTab(1));
    ASSERT_TRUE(WaitFor([&] { return PageViews() == 2; })) << PageViews() << " page views";
    EXPECT_TRUE(WaitFor([&] { return HistoryUrls() == std::vector<std::wstring>{L"", L""}; }));
    KeepPicture(L"02_two_tabs");
  }
  {
    SCOPED_TRACE("a typed address");
    TypeAddress(edit, one.substr(wcslen(L"http://")));
    EXPECT_TRUE(WaitFor([&] { return HistoryUrls() == std::vector<std::wstring>{L"", L"", one}; }));
    EXPECT_TRUE(WaitFor([&] { return WindowTextOf(edit) == one; })) << WideToUtf8(WindowTextOf(edit));
    // The address is recorded as the navigation starts; its request may
    // reach the service a little later.
    EXPECT_TRUE(WaitFor([&] { return !service.RequestsTo("/road/one.html").empty(); }));
    EXPECT_EQ(1u, service.RequestsTo("/road/one.html").size());
    KeepPicture(L"03_typed_address");
  }
  {
    SCOPED_TRACE("a search");
    ASSERT_TRUE(TypeIntoSkinnedEdit(window, Layout().SearchEdit(), L"zr road", true)) << "no search edit";
    EXPECT_TRUE(WaitFor([&] {
      return StoredRows("SELECT searchtext FROM searchtext;") == std::vector<std::wstring>{L"zr road"};
    }));
    EXPECT_TRUE(WaitFor([&] { return !HistoryUrls().empty() && HistoryUrls().back() == found; }))
        << WideToUtf8(HistoryUrls().back());
    EXPECT_TRUE(WaitFor([&] { return WindowTextOf(edit) == found; })) << WideToUtf8(WindowTextOf(edit));
    // The results open in a tab of their own.
    EXPECT_TRUE(WaitFor([&] { return PageViews() == 3; })) << PageViews() << " page views";
    Json::Value searches = service.RequestsTo("/road/search");
    ASSERT_EQ(1u, searches.size());
    EXPECT_EQ("/road/search?q=zr%20road", searches[0]["target"].asString());
    KeepPicture(L"04_search");
  }
  {
    SCOPED_TRACE("a favourite");
    ClickAt(window, Layout().Star());
    HWND favor = AwaitShownWindowOf(browser.Id(), L"ZRFavorWnd");
    ASSERT_NE(nullptr, favor) << "no add-favourite window";
    EXPECT_EQ(window, GetWindow(favor, GW_OWNER));
    KeepPicture(L"05_add_favourite", {favor});
    // Its OK button, at the bottom beside the cancel button.
    ClickAt(favor, POINT{360 - 20 - 70 - 10 - 35, 400 - 16 - 14});
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(favor); })) << "the add-favourite window stays";
    EXPECT_TRUE(WaitFor([&] {
      return StoredRows("SELECT title, url, parent_id FROM favority WHERE is_folder=0;") ==
             std::vector<std::wstring>{L"Found|" + found + L"|0"};
    })) << ::testing::PrintToString(StoredRows("SELECT * FROM favority;"));
  }
  {
    SCOPED_TRACE("the favourite from the bar");
    // A fourth tab shows the new-tab page, and with it the favourites bar.
    ClickAt(window, Layout().AddTab(3));
    ASSERT_TRUE(WaitFor([&] { return PageViews() == 4; })) << PageViews() << " page views";
    ASSERT_TRUE(WaitFor([&] { return HistoryUrls().size() == 5 && HistoryUrls().back().empty(); }));
    KeepPicture(L"06_favourites_bar");
    ASSERT_TRUE(RepeatUntil([&] { ClickAt(window, Layout().FirstFavorite()); },
                            [&] { return service.RequestsTo("/road/search").size() == 2; }))
        << "the favourite was never opened";
    EXPECT_TRUE(WaitFor([&] { return HistoryUrls().size() == 6 && HistoryUrls().back() == found; }));
    EXPECT_TRUE(WaitFor([&] { return WindowTextOf(edit) == found; })) << WideToUtf8(WindowTextOf(edit));
    EXPECT_EQ(4, PageViews());
    KeepPicture(L"07_favourite_opened");
  }
  {
    SCOPED_TRACE("a download");
    TypeAddress(edit, files);
    ASSERT_TRUE(WaitFor([&] { return HistoryUrls().back() == files; }));
    // A click on the link, on its first word of a line below the title.
    ASSERT_TRUE(ClickPageUntil(window, POINT{40, 100}, [&] {
      return !service.RequestsTo("/files/pattern").empty();
    })) << "the link was never followed";
    HWND dialog = AwaitShownWindowOf(browser.Id(), L"#32770");
    ASSERT_NE(nullptr, dialog) << "no save dialog";
    HWND nameEdit = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (nameEdit = FileNameEdit(dialog)) != nullptr; })) << "no file-name box";
    SendMessageW(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(saved.c_str()));
    KeepPicture(L"08_save_dialog", {dialog});
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const std::wstring row =
        L"1|" + saved + L"|saved.bin|" + std::to_wstring(kFileSize) + L"|" + std::to_wstring(kFileSize);
    EXPECT_TRUE(WaitFor([&] {
      return StoredRows("SELECT status, filepath, filename, received, total FROM download;") ==
             std::vector<std::wstring>{row};
    }));
    EXPECT_TRUE(ReadFileBytes(saved) == PatternBytes(kFileSize)) << "the saved file holds other bytes";
    EXPECT_FALSE(FileExists(saved + L".tmp"));
    // The downloads window closes itself again.
    EXPECT_TRUE(WaitFor([&] { return ShownWindowOf(browser.Id(), L"ZRDownloadWnd") == nullptr; }));
    KeepPicture(L"09_downloaded");
  }
  {
    SCOPED_TRACE("sign in");
    // What the main menu's user box asks the main window for.
    PostMessageW(window, WM_SHOW_LOGIN_WND, 0, 0);
    HWND login = AwaitShownWindowOf(browser.Id(), L"ZRLoginWnd");
    ASSERT_NE(nullptr, login) << "no login window";
    EXPECT_EQ(window, GetWindow(login, GW_OWNER));
    // The account and password boxes of its login page, one under the
    // other below the picture; Enter in the password box signs in.
    ASSERT_TRUE(TypeIntoSkinnedEdit(login, POINT{200, 176}, L"tester", false)) << "no account edit";
    KeepPicture(L"10_login", {login});
    ASSERT_TRUE(TypeIntoSkinnedEdit(login, POINT{200, 238}, L"secret123", true)) << "no password edit";
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(login); }))
        << "the login window stays; the service heard " << ::testing::PrintToString(service.ApiCalls());
    EXPECT_TRUE(WaitFor([&] { return Info("vpnusername") == std::vector<std::wstring>{L"tester"}; }));
    EXPECT_EQ(std::vector<std::wstring>{L"1001"}, Info("vpnuserid"));
    // The token is kept, never as the service handed it out.
    Json::Value sessions = service.State()["sessions"];
    ASSERT_EQ(1u, sessions.size());
    std::vector<std::wstring> token = Info("vpnusertoken");
    ASSERT_EQ(1u, token.size());
    EXPECT_FALSE(token[0].empty());
    EXPECT_EQ(std::wstring::npos, token[0].find(Utf8ToWide(sessions[0]["token"].asString())));
    for (const wchar_t* file : {L"", L"-wal", L"-journal"})
      EXPECT_EQ(std::string::npos, ReadFileBytes(database + file).find(sessions[0]["token"].asString()))
          << file;
    KeepPicture(L"11_signed_in");
  }
  {
    SCOPED_TRACE("a node and a page through its proxy");
    // The signed-in account connects the first node at a click; with no
    // white list every address then goes through the node.
    ClickAt(window, Layout().Protect());
    EXPECT_TRUE(WaitFor([&] { return service.State()["connections"].size() == 1; })) << "no node connected";
    TypeAddress(edit, nodePage);
    ASSERT_TRUE(WaitFor([&] { return !service.RequestsTo("/road/node.html").empty(); }))
        << "the page never reached the node";
    // The request came as a proxy gets it: with the whole address.
    const std::string target = service.RequestsTo("/road/node.html")[0]["target"].asString();
    EXPECT_EQ(0u, target.find("http://through-node.localservice.test")) << target;
    EXPECT_TRUE(WaitFor([&] { return HistoryUrls().back() == nodePage; }));
    EXPECT_TRUE(WaitFor([&] { return WindowTextOf(edit) == nodePage; })) << WideToUtf8(WindowTextOf(edit));
    KeepPicture(L"12_through_node");
  }
  {
    SCOPED_TRACE("clear the history");
    ClickAt(window, Layout().ClearData());
    HWND clear = AwaitShownWindowOf(browser.Id(), L"ZRHistoryWnd");
    ASSERT_NE(nullptr, clear) << "no clear-data window";
    KeepPicture(L"13_clear_data", {clear});
    // The downloads list stays: its box (under the history's) is unticked.
    ClickAt(clear, POINT{28, 110});
    ClickAt(clear, POINT{340 - 20 - 50, 400 - 16 - 15});
    // It clears one kind at a time and closes once all went well.
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(clear); })) << "the clear-data window stays";
    EXPECT_TRUE(HistoryUrls().empty()) << HistoryUrls().size() << " history rows";
    EXPECT_EQ(1u, StoredRows("SELECT fileurl FROM download;").size());
    EXPECT_EQ(1u, StoredRows("SELECT id FROM favority WHERE is_folder=0;").size());
    // The typed searches go with the history.
    EXPECT_TRUE(StoredRows("SELECT searchtext FROM searchtext;").empty());
    EXPECT_TRUE(FileExists(saved));
    KeepPicture(L"14_cleared");
  }
  {
    SCOPED_TRACE("close the last tab");
    Database::Instance()->Open(L":memory:");
    for (int tab = 0; tab < 4; ++tab)
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(ID_CLOSE_TAB, COMMAND_NOTIFY_CODE), 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(browser.WaitForExit(60000, &exitCode)) << "still running after its last tab closed";
    EXPECT_EQ(0u, exitCode);
    // The node's connection ended with the program.
    EXPECT_EQ(0u, service.State()["connections"].size());
    // What the profile keeps once the program has ended.
    ASSERT_EQ(0, Database::Instance()->Open(database));
    EXPECT_TRUE(HistoryUrls().empty());
    EXPECT_EQ(std::vector<std::wstring>{L"tester"}, Info("vpnusername"));
    EXPECT_EQ(1u, StoredRows("SELECT id FROM favority WHERE is_folder=0;").size());
    EXPECT_TRUE(ReadFileBytes(saved) == PatternBytes(kFileSize));
  }
}

}  // namespace
