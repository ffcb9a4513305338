// The road of one typed address: the user types an address served by the
// local web service and presses Enter; the page loads, its tab shows its
// title, the address bar its address, the visit is in the history; back and
// forward move between two pages; closing the last tab ends the engine and
// the loop.
//
// Twice: inside the test, with the program's main window and every part
// behind it (where the tab strip can be looked at), and in the program
// itself, started as the user starts it and driven through its windows.

#include <gtest/gtest.h>
#include <windows.h>

#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/strconv.h"
#include "base/windowmessages.h"
#include "components/tabcontrols.h"
#include "core/page.h"
#include "core/pages.h"
#include "data/database.h"
#include "net/domainlistmanager.h"
#include "tests/e2e/main_window_fixture.h"
#include "tests/e2e/program_copy.h"
#include "tests/support/core/browser_process.h"
#include "tests/support/net/local_service.h"
#include "tests/support/platform/private_desktop.h"
#include "tests/support/platform/temp_dir.h"
#include "views/mainduiwnd.h"
#include "views/tabwnd.h"

namespace {

// The web service with two pages to visit.
void ProgramSite(LocalService* service) {
  ASSERT_TRUE(service->Program("/road/one.html", HtmlPage("Road One")));
  ASSERT_TRUE(service->Program("/road/two.html", HtmlPage("Road Two")));
}

void StartSite(LocalService* service) {
  StartQuietService(service);
  if (!::testing::Test::HasFatalFailure()) ProgramSite(service);
}

class RoadTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // The mirror list the service gives by default, and a row that names
    // another server on this machine's address as a mirror: an IP address
    // matches rows only exactly, so the site's own pages still open in
    // ordinary tabs.
    ASSERT_TRUE(service.Reset());
    Json::Value changes = service.State()["domain_changes"];
    ASSERT_EQ(1u, changes.size());
    Json::Value local = changes[0];
    local["id"] = 2;
    local["source_url"] = "http://blocked.example.org";
    local["target_url"] = "http://127.0.0.1:9";
    changes.append(local);
    Json::Value state;
    state["domain_changes"] = changes;
    ASSERT_TRUE(service.SetState(state));
    ProgramSite(&service);
    // Taken in as the main window does when it starts.
    ASSERT_EQ(0, DomainListManager().Sync());
    ASSERT_EQ(2, Database::Instance()->Query("SELECT id FROM domainlist;", nullptr, nullptr));
  }

  // Typed into the address bar, then Enter.
  void Type(const std::wstring& text) {
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
    // Through the loop, as keys come: the window's filters see them first.
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
  }

  bool Shows(const std::wstring& url, const std::wstring& title) {
    Page* page = pages->GetActive();
    return page && page->GetDisplayUrl() == url && page->GetTitle() == title && !page->IsLoading();
  }

  static Tab* TabOf(Page* page) {
    return static_cast<Tab*>(page->GetTab()->GetControl()->GetInterface(L"Tab"));
  }

  std::wstring TabTitle(Page* page) {
    Tab* tab = TabOf(page);
    return tab ? tab->GetLabel()->GetText() : L"<no tab>";
  }

  std::wstring AddressBar() {
    wchar_t text[512] = {};
    GetWindowTextW(edit, text, 512);
    return text;
  }

  std::wstring State() {
    Page* page = pages->GetActive();
    if (!page) return L"no page";
    return L"shows '" + page->GetDisplayUrl() + L"' titled '" + page->GetTitle() + L"'" +
           (page->IsLoading() ? L", loading" : L"");
  }

  bool Enabled(const wchar_t* name) { return wnd->GetPaintManager()->FindControl(name)->IsEnabled(); }
};

TEST_F(RoadTest, ATypedAddressBecomesAVisitedPage) {
  const std::wstring one = service.Url(L"road/one.html");
  const std::wstring two = service.Url(L"road/two.html");

  // The start page: the home page in the first tab.
  wnd->OpenStartPages();
  ASSERT_TRUE(Run([&] {
    return pages->Count() == 1 && !pages->GetActive()->IsLoading() && !pages->GetActive()->GetTitle().empty();
  })) << "the start page did not open";
  Page* page = pages->GetActive();

  // Typed without the scheme, as users do.
  Type(one.substr(wcslen(L"http://")));
  ASSERT_TRUE(Run([&] { return Shows(one, L"Road One"); }))
      << "the typed address did not load: " << WideToUtf8(State())
      << ", the bar: " << WideToUtf8(AddressBar());
  EXPECT_EQ(page, pages->GetActive());
  EXPECT_EQ(L"Road One", TabTitle(page));
  // The new-tab page before it is in the history without an address.
  EXPECT_EQ((std::vector<std::wstring>{L"", one}), HistoryUrls());
  EXPECT_TRUE(TabOf(page)->GetOption()->IsSelected());
  EXPECT_TRUE(Enabled(L"back_btn"));

  Type(two);
  ASSERT_TRUE(Run([&] { return Shows(two, L"Road Two"); }))
      << "the typed address did not load: " << WideToUtf8(State())
      << ", the bar: " << WideToUtf8(AddressBar());
  EXPECT_EQ(L"Road Two", TabTitle(page));
  EXPECT_EQ(two, AddressBar());
  EXPECT_TRUE(Enabled(L"back_btn"));
  EXPECT_FALSE(Enabled(L"forward_btn"));
  EXPECT_EQ((std::vector<std::wstring>{L"", one, two}), HistoryUrls());

  // Back and forward from the toolbar; the address bar follows.
  Click(L"back_btn");
  ASSERT_TRUE(Run([&] { return Shows(one, L"Road One") && AddressBar() == one; })) << WideToUtf8(State());
  EXPECT_EQ(L"Road One", TabTitle(page));
  EXPECT_TRUE(Enabled(L"back_btn"));
  EXPECT_TRUE(Enabled(L"forward_btn"));
  Click(L"forward_btn");
  ASSERT_TRUE(Run([&] { return Shows(two, L"Road Two") && AddressBar() == two; })) << WideToUtf8(State());
  EXPECT_TRUE(Enabled(L"back_btn"));
  EXPECT_FALSE(Enabled(L"forward_btn"));
  // Moving in the list visits nothing new.
  EXPECT_EQ((std::vector<std::wstring>{L"", one, two}), HistoryUrls());

  // The one page's body is the one shown in the body bar.
  HWND body = page->GetBodyHwnd();
  ASSERT_TRUE(IsWindow(body));
  EXPECT_EQ(strip->GetBodyBarWindow(), GetParent(body));
  EXPECT_TRUE(IsWindowVisible(body));

  // Ctrl+W on the last tab: the engine shuts down once its browser has
  // closed, and the loop is told to end.
  PostMessageW(wnd->GetHWND(), WM_COMMAND, MAKEWPARAM(ID_CLOSE_TAB, COMMAND_NOTIFY_CODE), 0);
  EXPECT_TRUE(Run([&] { return quit; })) << "the main loop was never told to end";
  EXPECT_EQ(0, pages->Count());
}

// ---- The program itself ----

class RoadProgramTest : public ::testing::Test {
 protected:
  // The program runs on a desktop of the test's own: what other tests show
  // meanwhile never takes the focus from its address bar.
  void SetUp() override { ASSERT_TRUE(UsePrivateDesktop()); }
  void TearDown() override { Database::Instance()->Open(L":memory:"); }

  // The text of the program's address bar (a window of another process).
  std::wstring AddressBar() { return WindowTextOf(edit); }

  // Typed into the address bar, then Enter.
  void Type(const std::wstring& text) { TypeAddress(edit, text); }

  // A click on a toolbar button at its place in the shipped layout of the
  // window (not maximised): the toolbar starts 42 pixels down, its buttons
  // are 30 pixels square, 4 apart, after an inset of 6 by 5.
  void ClickToolbarButton(int index) {
    LPARAM at = MAKELPARAM(6 + index * 34 + 15, 42 + 5 + 15);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
  }

  HWND window = nullptr;
  HWND edit = nullptr;
};

TEST_F(RoadProgramTest, TheProgramVisitsATypedAddressAndMovesBackAndForward) {
  LocalService service;
  StartSite(&service);
  if (HasFatalFailure()) return;
  const std::wstring one = service.Url(L"road/one.html");
  const std::wstring two = service.Url(L"road/two.html");
  TempDir program, appData;
  ASSERT_TRUE(MakeProgramCopy(program.Path(), service.Url()));

  BrowserProcess browser;
  ASSERT_TRUE(browser.Start(program.Path() + L"zrbrowser.exe", L"", appData.Path()));
  window = browser.WaitForWindow(L"ZRMainFrm", 90000);
  ASSERT_NE(nullptr, window) << "no main window";
  edit = FindWindowExW(window, nullptr, L"Address_Edit", nullptr);
  ASSERT_NE(nullptr, edit) << "no address bar";
  ASSERT_EQ(0, Database::Instance()->Open(appData.Path() + L"VexloBrowser\\zr.dat"));
  // The home page in the first tab: the new-tab page, kept without an address.
  ASSERT_TRUE(WaitFor([&] { return HistoryUrls() == std::vector<std::wstring>{L""}; }));

  Type(one.substr(wcslen(L"http://")));
  EXPECT_TRUE(WaitFor([&] { return AddressBar() == one; })) << WideToUtf8(AddressBar());
  EXPECT_TRUE(WaitFor([&] { return HistoryUrls() == std::vector<std::wstring>{L"", one}; }));
  Type(two);
  EXPECT_TRUE(WaitFor([&] { return HistoryUrls() == std::vector<std::wstring>{L"", one, two}; }));
  EXPECT_TRUE(WaitFor([&] { return AddressBar() == two; })) << WideToUtf8(AddressBar());

  ClickToolbarButton(0);  // back
  EXPECT_TRUE(WaitFor([&] { return AddressBar() == one; })) << WideToUtf8(AddressBar());
  ClickToolbarButton(1);  // forward
  EXPECT_TRUE(WaitFor([&] { return AddressBar() == two; })) << WideToUtf8(AddressBar());
  EXPECT_EQ((std::vector<std::wstring>{L"", one, two}), HistoryUrls());
  Database::Instance()->Open(L":memory:");

  // Ctrl+W on the last tab ends the program the ordinary way.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(ID_CLOSE_TAB, COMMAND_NOTIFY_CODE), 0);
  DWORD exitCode = 1;
  ASSERT_TRUE(browser.WaitForExit(60000, &exitCode)) << "still running after its last tab closed";
  EXPECT_EQ(0u, exitCode);
}

}  // namespace
