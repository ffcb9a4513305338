// The main menu opened from the logo button of a real main window: what each
// item does, the language list, the version labels and the update button,
// signing in and out against the local web service, and saving the page as
// HTML or as a picture.

#include <windows.h>
// Need the base types first.
#include <wininet.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/languagemanager.h"
#include "base/strconv.h"
#include "base/windowmessages.h"
#include "components/menuui.h"
#include "core/browserurl.h"
#include "core/page.h"
#include "core/pages.h"
#include "data/database.h"
#include "include/cef_cookie.h"
#include "net/accountsession.h"
#include "net/httprequest.h"
#include "net/updater.h"
#include "platform/atl/atlimage.h"
#include "tests/net/code_signing.h"
#include "tests/support/components/running_menu.h"
#include "tests/support/platform/mini_http_server.h"
#include "tests/support/platform/temp_dir.h"
#include "tests/views/menuwnd_fixture.h"

namespace {

std::wstring Text(const std::wstring& key) {
  // Looks the key up in the current language, so expectations follow whichever language is set
  // when they are built.
  return LanguageManager::Instance()->GetString(key);
}

// The `history` table's addresses, as "url|realurl".
std::vector<std::string> HistoryAddresses() {
  std::vector<std::string> rows;
  // The callback gets a table whose row 0 holds the column names, so data rows are 1 to nrow at
  // offset row times ncol; a NULL column becomes an empty string.
  Database::Instance()->Query(
      "SELECT url, realurl FROM history ORDER BY id;",
      [](int nrow, int ncol, char** table, void* user) {
        auto* out = static_cast<std::vector<std::string>*>(user);
        for (int row = 1; row <= nrow; ++row) {
          char** v = table + row * ncol;
          out->push_back(std::string(v[0] ? v[0] : "") + "|" + (v[1] ? v[1] : ""));
        }
      },
      &rows);
  return rows;
}

// The path the user-centre address maps to on the service; tests count requests to it to see
// fetches and reloads.
const char kCentrePath[] = "/personal-center/common/auth";

class MainMenuTest : public MenuWndTest {
 protected:
  // Serves the user centre's page on the service (its mirror).
  void ServeUserCentre() {
    Json::Value page;
    page["content_type"] = "text/html; charset=utf-8";
    page["body"] = "<html><head><title>Centre</title></head><body><p>centre</p></body></html>";
    ASSERT_TRUE(m_service.Program(kCentrePath, page));
  }
  // The label, tooltip or picture of a control of the running menu.
  std::wstring TextOf(const wchar_t* name) const {
    CControlUI* control = Find(name);
    // An unfound control reads as "<missing>", so an expectation fails with a readable value
    // instead of dereferencing null.
    return control ? std::wstring(control->GetText()) : L"<missing>";
  }
  // How the user box looks: "name, logout shown/hidden, photo".
  std::wstring UserBox() const {
    CControlUI* logout = Find(L"logout_btn");
    CControlUI* photo = Find(L"userphoto_ctl");
    // Reads for example "tester, logout shown, file='Dialog\\menu_user.png'"; a missing logout
    // button counts as hidden.
    return TextOf(L"nickname_lbl") + L", logout " + (logout && logout->IsVisible() ? L"shown" : L"hidden") +
           L", " + (photo ? std::wstring(photo->GetBkImage()) : L"<missing>");
  }
  // Steps that answer the message box on show: they keep its text and
  // click its confirm or cancel button.
  Steps AnswerMessageBox(std::wstring* text, bool confirm) {
    // The first step retries until a message box with text is on show and stores that text; the
    // second clicks its confirm or cancel button.
    return {[this, text] {
              *text = MessageBoxText();
              return !text->empty();
            },
            [this, confirm] { return m_dialog.Click(confirm ? L"ensure_btn" : L"cancel_btn"); }};
  }
  // Takes the first list by value and appends the second, so the steps run in that order.
  static Steps Then(Steps first, const Steps& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  }
};

// Each case waits for the item, records whether it is enabled, and clicks it. After one turn, a
// fourth step runs only if the menu is still there, then closes it with cancel, so stayedOpen
// tells which items keep the menu open.
TEST_F(MainMenuTest, EachItemDoesItsPartAndTheMenuClosesForWhatTheMainWindowDoes) {
  ASSERT_NE(OpenPage("a"), nullptr);
  struct ItemCase {
    const char* what;
    const wchar_t* item;
    bool enabled;
    bool closes;
    std::vector<std::string> posted;  // to the main window, in order
    size_t newInstances;
    size_t settingsOpened;
  };
  // clang-format off
  const ItemCase cases[] = {
      {"close",                 L"cancel_btn",     true,  true,  {},                        0, 0},
      {"downloads",             L"download_btn",   true,  true,  {"WM_SHOW_DOWNLOAD_WND"},  0, 0},
      {"clear browsing data",   L"empty_btn",      true,  true,  {"WM_SHOW_HISTORY_WND"},   0, 0},
      {"full screen",           L"fullscreen_btn", true,  true,  {"command 40003 code 1"},  0, 0},
      {"sign in, signed out",   L"login_btn",      true,  true,  {"WM_SHOW_LOGIN_WND"},     0, 0},
      {"new window",            L"newwnd_btn",     true,  true,  {},                        1, 0},
      {"default browser",       L"default_btn",    true,  false, {},                        0, 1},
      {"find, greyed",          L"search_btn",     false, false, {},                        0, 0},
      {"private window, greyed", L"newincog_btn",  false, false, {},                        0, 0},
      {"history tile, greyed",  L"history_btn",    false, false, {},                        0, 0},
      {"settings tile, greyed", L"setting_btn",    false, false, {},                        0, 0},
      {"check-in tile, greyed", L"checkin_btn",    false, false, {},                        0, 0},
      {"screenshot, greyed",    L"screenshot_btn", false, false, {},                        0, 0},
      {"options, greyed",       L"option_btn",     false, false, {},                        0, 0},
  };
  // clang-format on
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_newInstances.clear();
    m_commands.clear();
    bool clicked = false, enabled = false, stayedOpen = false;
    RunMenu({[this, &c] { return RunningClass() == L"ZRMenuWnd" && m_dialog.Shown(c.item) != nullptr; },
             [this, &c, &clicked, &enabled] {
               // Find cannot return null here because the first step already required the item to
               // be on show.
               enabled = Find(c.item)->IsEnabled();
               clicked = m_dialog.Click(c.item);
               return clicked;
             },
             NextTurn(),
             [this, &stayedOpen] {
               stayedOpen = true;
               return m_dialog.Click(L"cancel_btn");
             }});
    EXPECT_TRUE(clicked);
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(stayedOpen, !c.closes);
    EXPECT_EQ(RunningClass(), L"");
    EXPECT_EQ(TakePosted(), c.posted);
    // A new window starts one new instance with an empty argument string.
    EXPECT_EQ(m_newInstances, std::vector<std::wstring>(c.newInstances, L""));
    ASSERT_EQ(m_commands.size(), c.settingsOpened);
    for (const std::string& command : m_commands) {
      // The default-browser item launches a hidden "cmd /c " command and leaves the menu open.
      EXPECT_EQ(command.find("cmd /c "), 0u) << command;
      EXPECT_NE(command.find(" (hidden)"), std::string::npos) << command;
    }
    // No item adds, closes or switches a tab, and none asks for the Save dialog.
    EXPECT_EQ(PageList(), L"*a");
    EXPECT_TRUE(m_saveAsked.empty());
  }
  // Only the menu ran.
  EXPECT_EQ(Opened(), std::vector<std::string>(std::size(cases), "MenuWnd"));
}

TEST_F(MainMenuTest, OpensAtTheWindowsClientOriginWithItsTextsAndClosesWhenTheFocusLeaves) {
  POINT origin = {0, 0};
  // The menu's top-left corner must sit at the main window's client origin, in screen coordinates.
  ClientToScreen(Hwnd(), &origin);
  RECT placed = {};
  std::vector<std::wstring> labels;
  bool focusMoved = false, stayedOpen = false;
  RunMenu(
      {[this] { return RunningClass() == L"ZRMenuWnd" && m_dialog.Shown(L"menu_root") != nullptr; },
       [this, &placed, &labels] {
         // The menu window is found by its class, since the dialog driver reports only the
         // innermost dialog's handle.
         GetWindowRect(FindWindowW(L"ZRMenuWnd", nullptr), &placed);
         for (const wchar_t* key : {L"menu/find", L"menu/newwindow", L"menu/setdefault", L"menu/checkupdate"})
           labels.push_back(TextOf(key));
         return true;
       },
       [this, &focusMoved] {
         // The user clicks the main window.
         focusMoved = SetFocus(Hwnd()) != nullptr;
         return true;
       },
       NextTurn(),
       [this, &stayedOpen] {
         stayedOpen = true;
         return m_dialog.Click(L"cancel_btn");
       }});
  EXPECT_EQ(placed.left, origin.x);
  EXPECT_EQ(placed.top, origin.y);
  EXPECT_EQ(labels, (std::vector<std::wstring>{Text(L"menu/find"), Text(L"menu/newwindow"),
                                               Text(L"menu/setdefault"), Text(L"menu/checkupdate")}));
  EXPECT_TRUE(focusMoved);
  // The menu closed before the next turn, which shows that losing the focus alone closes it.
  EXPECT_FALSE(stayedOpen);
  EXPECT_EQ(RunningClass(), L"");
  EXPECT_EQ(TakePosted(), std::vector<std::string>());
}

TEST_F(MainMenuTest, TheFavouritesItemShowsTheBarWhenHiddenAndHidesItWhenShown) {
  // Two rounds toggle the bar twice, so it ends in its starting state and later tests see no
  // change.
  bool wasShown = m_wnd->IsFavorBarShown();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    bool shown = m_wnd->IsFavorBarShown();
    EXPECT_TRUE(RunMenu(ClickInMenu(L"favor_btn")));
    EXPECT_EQ(RunningClass(), L"");
    // The main window takes the command once the menu has gone.
    EXPECT_EQ(TakePosted(), std::vector<std::string>());
    EXPECT_EQ(m_wnd->IsFavorBarShown(), !shown);
  }
  EXPECT_EQ(m_wnd->IsFavorBarShown(), wasShown);
}

TEST_F(MainMenuTest, TheLanguageListSwitchesTheLanguageAndAppliesTheTooltipsAgain) {
  LanguageManager* languages = LanguageManager::Instance();
  // The cases start from Chinese and end on it again.
  ASSERT_EQ(languages->GetLanguage(), L"china");
  struct LanguageCase {
    const char* what;
    std::wstring choice;  // the entry clicked; empty: a click elsewhere
    std::wstring after;
  } cases[] = {
      {"English", L"usa", L"usa"},
      {"a click elsewhere keeps it", L"", L"usa"},
      {"Thai", L"thailand", L"thailand"},
      {"Chinese", L"china", L"china"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The tooltip is set to a stale text each round, so finding the translated text afterwards
    // shows the tooltips were applied again.
    Control(L"minbtn")->SetToolTip(L"stale");
    std::vector<std::wstring> entries;
    RECT menuRect = {}, expected = {};
    // The list runs its own loop inside the click: the click is posted, so
    // the steps go on inside that loop.
    bool done = RunMenu({[this] { return RunningClass() == L"ZRMenuWnd" && PostClick(L"language_btn"); },
                         [&] {
                           CDuiMenu* menu = CDuiMenu::GetRunningForTesting();
                           CMenuUI* list = menu ? menu->GetMajorMenu() : nullptr;
                           // The step fails, and is tried again, until the language list's window
                           // is visible.
                           if (!list || !IsWindowVisible(list->GetMenuHwnd())) return false;
                           for (int i = 0; i < list->GetCount(); ++i) {
                             auto* item =
                                 static_cast<CMenuElementUI*>(list->GetItemAt(i)->GetInterface(L"MenuItem"));
                             if (item) entries.push_back(std::wstring(item->GetCommand()));
                           }
                           GetWindowRect(list->GetMenuHwnd(), &menuRect);
                           RECT button = Find(L"language_btn")->GetPos();
                           // Only the left and top of the rectangle are used: the button's right
                           // plus 24 and top minus 106, in the menu's client coordinates. With
                           // right 200 and top 300 that is 224,194, and mapping one point converts
                           // it to screen coordinates.
                           expected = {button.right + 24, button.top - 106, 0, 0};
                           MapWindowPoints(FindWindowW(L"ZRMenuWnd", nullptr), nullptr,
                                           reinterpret_cast<POINT*>(&expected), 1);
                           return true;
                         },
                         [&] {
                           if (!c.choice.empty()) return ClickRunningMenuItem(c.choice);
                           // A click on the menu's version label, outside the list.
                           RECT label = Find(L"version")->GetPos();
                           // A point 2 pixels inside the version label's corner, in the menu's
                           // client coordinates, which lies outside the list.
                           LPARAM at = MAKELPARAM(label.left + 2, label.top + 2);
                           HWND menu = FindWindowW(L"ZRMenuWnd", nullptr);
                           PostMessageW(menu, WM_LBUTTONDOWN, MK_LBUTTON, at);
                           PostMessageW(menu, WM_LBUTTONUP, 0, at);
                           return true;
                         }});
    EXPECT_TRUE(done);
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"china", L"usa", L"thailand", L"vietnam"}));
    EXPECT_EQ(menuRect.left, expected.left);
    EXPECT_EQ(menuRect.top, expected.top);
    EXPECT_EQ(menuRect.bottom - menuRect.top, 192);
    EXPECT_EQ(RunningClass(), L"") << "the main menu closes either way";
    EXPECT_EQ(languages->GetLanguage(), c.after);
    // The choice is also written to the registry, which the override keeps under the test key; a
    // click elsewhere leaves the last choice.
    EXPECT_EQ(Updater().ReadRegString(Updater::kRegistryKey, L"language"), c.after);
    EXPECT_EQ(std::wstring(Control(L"minbtn")->GetToolTip()), Text(L"mainwnd/tooltip/minbtn"));
    EXPECT_EQ(std::wstring(Control(L"back_btn")->GetToolTip()), Text(L"mainwnd/tooltip/goback"));
    EXPECT_EQ(TakePosted(), std::vector<std::string>());
  }
  // The texts did change with the language.
  ASSERT_EQ(languages->SetLanguage(L"usa"), 0);
  std::wstring english = Text(L"mainwnd/tooltip/minbtn");
  ASSERT_EQ(languages->SetLanguage(L"china"), 0);
  EXPECT_NE(english, Text(L"mainwnd/tooltip/minbtn"));
}

TEST_F(MainMenuTest, TheVersionLabelsAndTheUpdateButtonFollowAReadyInstaller) {
  TempDir signing;
  TestCodeSigner signer(signing);
  // Both certificates are trusted, so the "other" case fails on the publisher's name and not on
  // trust.
  ASSERT_TRUE(signer.MakeCertificate("vendor", "Vexlo Software")) << signer.Error();
  ASSERT_TRUE(signer.MakeCertificate("other", "Somebody Else")) << signer.Error();
  ASSERT_TRUE(signer.Trust("vendor")) << signer.Error();
  ASSERT_TRUE(signer.Trust("other")) << signer.Error();
  std::wstring data = m_dir.Path() + L"VexloBrowser\\";
  struct VersionCase {
    const char* what;
    std::wstring announced;  // "UpdateVer"
    const char* signedBy;    // the installer on disk: its signer's tag; null: none
    bool ready;
  } cases[] = {
      {"nothing announced", L"", nullptr, false},
      {"announced, not downloaded", L"5.6.0", nullptr, false},
      {"signed by another publisher", L"5.6.0", "other", false},
      {"not newer than the running one", L"5.5.2", "vendor", false},
      {"signed by the publisher", L"5.6.0", "vendor", true},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, Updater().SetUpdateVer(c.announced));
    // The installer is looked for as the announced version plus ".exe"; with nothing announced the
    // name is just ".exe".
    std::wstring installer = data + c.announced + L".exe";
    // Removes any installer left by an earlier case; a missing file is fine.
    DeleteFileW(installer.c_str());
    if (c.signedBy) {
      ASSERT_TRUE(signer.Sign(c.signedBy, FakeInstallerPath(), installer)) << signer.Error();
    }
    std::wstring version, latest;
    DWORD latestColor = 0;
    bool enabledOnShow = false, enabledAfterClick = true, stayedOpen = false;
    RunMenu({[this] { return RunningClass() == L"ZRMenuWnd" && m_dialog.Shown(L"upgrade_btn") != nullptr; },
             [&] {
               version = TextOf(L"version");
               latest = TextOf(L"version_latest");
               auto* label = static_cast<CLabelUI*>(Find(L"version_latest")->GetInterface(L"Label"));
               latestColor = label ? label->GetTextColor() : 0;
               enabledOnShow = Find(L"upgrade_btn")->IsEnabled();
               // The click's result is not checked here; the button's state afterwards is read on
               // the next turn.
               m_dialog.Click(L"upgrade_btn");
               return true;
             },
             NextTurn(),
             [&] {
               enabledAfterClick = Find(L"upgrade_btn")->IsEnabled();
               stayedOpen = true;
               return m_dialog.Click(L"cancel_btn");
             }});
    EXPECT_EQ(version, L"Local(5.5.2)");
    // The latest label shows the announced version, in the darker colour, only when a newer
    // installer signed by the publisher is on disk; otherwise it shows the running version in
    // grey.
    EXPECT_EQ(latest, c.ready ? L"Res(5.6.0)" : L"Res(5.5.2)");
    EXPECT_EQ(latestColor, c.ready ? 0xFF212121u : 0xFFD4D4D4u);
    EXPECT_EQ(enabledOnShow, c.ready);
    // enabledAfterClick starts true, so false can only come from reading the button after the
    // click, in every case.
    EXPECT_FALSE(enabledAfterClick);
    EXPECT_TRUE(stayedOpen);
    // The installer waits for the next start.
    EXPECT_EQ(FileExists(installer), c.signedBy != nullptr);
    EXPECT_EQ(TakePosted(), std::vector<std::string>());
  }
  signer.Untrust("vendor");
  signer.Untrust("other");
}

TEST_F(MainMenuTest, SignedInTheUserBoxOpensTheUserCentreWhoseTokenIsNeitherShownNorKept) {
  ServeUserCentre();
  std::wstring signedOut;
  RunMenu({[this] { return RunningClass() == L"ZRMenuWnd" && m_dialog.Shown(L"login_btn") != nullptr; },
           [&] {
             signedOut = UserBox();
             return m_dialog.Click(L"cancel_btn");
           }});
  // Signed out, the box shows the sign-in text, hides logout and uses the disabled picture.
  EXPECT_EQ(signedOut, Text(L"menu/login") + L", logout hidden, file='Dialog\\menu_user_disable.png'");

  SignIn();
  std::wstring token = AccountSession::Instance()->GetToken();
  ASSERT_FALSE(token.empty());
  std::wstring signedIn;
  // One step reads the signed-in box, then the menu's login_btn click opens the user centre.
  RunMenu(Then({[this] { return RunningClass() == L"ZRMenuWnd" && m_dialog.Shown(L"login_btn") != nullptr; },
                [&] {
                  signedIn = UserBox();
                  return true;
                }},
               ClickInMenu(L"login_btn")));
  EXPECT_EQ(signedIn, L"tester, logout shown, file='Dialog\\menu_user.png'");
  EXPECT_EQ(RunningClass(), L"");
  EXPECT_EQ(TakePosted(), std::vector<std::string>());

  // A new tab loads the user centre through its mirror, the token with it.
  ASSERT_TRUE(PumpUntil(
      [this] { return AllPages()->Count() == 1 && AllPages()->GetActive()->GetTitle() == L"Centre"; }));
  Json::Value requests = m_service.RequestsTo(kCentrePath);
  ASSERT_EQ(requests.size(), 1u);
  // Only the request to the mirror carries the session token, along with the language.
  EXPECT_EQ(requests[0]["target"].asString(),
            std::string(kCentrePath) + "?token=" + WideToUtf8(token) + "&language=zh-cn");
  // The address bar and the history show it without.
  Page* centre = AllPages()->GetActive();
  // The address the user sees keeps the user-centre scheme and drops the token.
  std::wstring shown = L"vexlo://usercenter/personal-center/common/auth?language=zh-cn";
  EXPECT_EQ(centre->GetDisplayUrl(), shown);
  EXPECT_EQ(centre->GetCurrentRealUrl(), m_service.Url(L"personal-center/common/auth?language=zh-cn"));
  EXPECT_EQ(std::wstring(Control(L"AddressEdit")->GetText()), shown);
  std::vector<std::string> history = HistoryAddresses();
  ASSERT_FALSE(history.empty());
  // No history row may contain the token, and the last row pairs the shown address with the real
  // one.
  for (const std::string& row : history) EXPECT_EQ(row.find(WideToUtf8(token)), std::string::npos) << row;
  EXPECT_EQ(history.back(), WideToUtf8(shown + L"|" + centre->GetCurrentRealUrl()));
}

TEST_F(MainMenuTest, LogoutSignsOutOnlyWhileSignedInAndLeavesTheMenuAsItWasOtherwise) {
  ServeUserCentre();
  struct LogoutCase {
    const char* what;
    const char* programPath;  // answered by the service as |program| once the menu is on show
    const char* program;
    bool signsOut;
  } cases[] = {
      {"the service signs out", nullptr, nullptr, true},
      // The browser forgets the account even when the service cannot be told.
      {"the sign-out request is dropped", "/app/v1.0/logout", R"({"close": true})", true},
      {"the sign-in has lapsed at the service", "/app/v1.0/user_info",
       R"({"code": 401, "message": "bad token"})", false},
  };
  for (const LogoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    SignIn();
    // One more user-centre tab, loaded.
    int centres = AllPages()->Count() + 1;
    AllPages()->Open(L"vexlo://usercenter/personal-center/common/auth?language=zh-cn");
    ASSERT_TRUE(PumpUntil([&] {
      Page* active = AllPages()->GetActive();
      return AllPages()->Count() == centres && active && active->GetTitle() == L"Centre" &&
             !active->IsLoading();
    }));
    // Clearing the log makes the later counts cover only what the logout click caused.
    m_service.ClearRequests();
    // A country and node are chosen so the test can see whether signing out clears them.
    AccountSession::Instance()->SetSelectedCountryId(L"1");
    AccountSession::Instance()->SetSelectedNodeId(L"11");
    std::wstring before, after;
    bool stayedOpen = false;
    RunMenu({[this] { return RunningClass() == L"ZRMenuWnd" && m_dialog.Shown(L"logout_btn") != nullptr; },
             [&] {
               before = UserBox();
               // The program is installed only now that the menu is on show, so it answers the
               // requests the logout click makes.
               if (c.programPath) {
                 EXPECT_TRUE(m_service.Program(c.programPath, ParseJson(c.program)));
               }
               m_dialog.Click(L"logout_btn");
               // Read right after the click, before any other turn of the loop, so the box's
               // change must be immediate.
               after = UserBox();
               return true;
             },
             NextTurn(),
             [&] {
               stayedOpen = true;
               return m_dialog.Click(L"cancel_btn");
             }});
    if (c.programPath) {
      EXPECT_TRUE(m_service.Unprogram(c.programPath));
    }
    EXPECT_EQ(before, L"tester, logout shown, file='Dialog\\menu_user.png'");
    std::vector<std::string> calls = ApiCalls();
    // A dropped request may be sent again by the system's client.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "logout") > 0, c.signsOut);
    // The menu closes on a sign-out; when the sign-in has lapsed it stays open and is closed with
    // cancel.
    EXPECT_EQ(stayedOpen, !c.signsOut);
    // The chosen VPN country and node go with the account.
    EXPECT_EQ(AccountSession::Instance()->GetSelectedCountryId(), c.signsOut ? L"" : L"1");
    EXPECT_EQ(AccountSession::Instance()->GetSelectedNodeId(), c.signsOut ? L"" : L"11");
    if (c.signsOut) {
      EXPECT_EQ(after, Text(L"menu/login") + L", logout hidden, file='Dialog\\menu_user_disable.png'");
      // RestoreLogin finds nothing saved after a sign-out.
      EXPECT_FALSE(AccountSession::Instance()->RestoreLogin());
      // The main window reloads every user-centre page.
      EXPECT_TRUE(
          PumpUntil([&] { return static_cast<int>(m_service.RequestsTo(kCentrePath).size()) == centres; }));
    } else {
      EXPECT_EQ(after, before);
    }
    EXPECT_EQ(TakePosted(), std::vector<std::string>());
  }
}

TEST_F(MainMenuTest, ASavedSignInTheServiceCannotConfirmShowsItsNameAndSignsOut) {
  struct UnreachableCase {
    const char* what;
    bool down;  // the service is stopped; else its account look-up answers garbage
  } cases[] = {
      {"the account look-up unanswered", false},
      {"the service down", true},
  };
  for (const UnreachableCase& c : cases) {
    SCOPED_TRACE(c.what);
    SignIn();
    // The name the menu shows is the saved one, not one the session holds.
    AccountSession::Instance()->SetUsername(L"");
    Json::Value garbage;
    garbage["body"] = "Bad Gateway";
    if (c.down) {
      // Either no service answers at all, or the account look-up gets a body that is not the
      // expected answer.
      m_service.Stop();
    } else {
      ASSERT_TRUE(m_service.Program("/app/v1.0/user_info", garbage));
    }
    std::wstring before, after;
    // Two steps suffice because the logout click closes the menu; RunMenu must still report that
    // every step ran.
    EXPECT_TRUE(RunMenu(
        {[this] { return RunningClass() == L"ZRMenuWnd" && m_dialog.Shown(L"logout_btn") != nullptr; },
         [&] {
           before = UserBox();
           m_dialog.Click(L"logout_btn");
           after = UserBox();
           return true;
         }}));
    if (!c.down) {
      EXPECT_TRUE(m_service.Unprogram("/app/v1.0/user_info"));
    }
    EXPECT_EQ(before, L"tester, logout shown, file='Dialog\\menu_user.png'");
    EXPECT_EQ(after, Text(L"menu/login") + L", logout hidden, file='Dialog\\menu_user_disable.png'");
    // Signed out here, whatever the service could be told.
    EXPECT_EQ(AccountSession::Instance()->CheckSavedLogin(), AccountSession::SavedLogin::kNone);
  }
}

// ---- Saving the page ----

class MainMenuSaveTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    if (HasFatalFailure()) return;
    m_folder = m_saveDir.Path();
  }
  // Chooses |name| in the Save dialog (empty: cancels it) and saves from
  // the menu's |item|, answering the message boxes that open with |answers|
  // (confirm or cancel), also those that open once a save running in the
  // background has ended; the texts of those boxes.
  std::vector<std::wstring> Save(const wchar_t* item, const std::wstring& name,
                                 const std::vector<bool>& answers = {}) {
    // An empty name cancels the dialog; any other name becomes a full path in the current folder.
    m_saveAnswer = name.empty() ? name : m_folder + name;
    // The texts are sized before any step captures a pointer into them, so those pointers stay
    // valid while the steps run.
    std::vector<std::wstring> texts(answers.size());
    Steps steps = ClickInMenu(item);
    for (size_t i = 0; i < answers.size(); ++i) steps = Then(steps, AnswerMessageBox(&texts[i], answers[i]));
    // The script outlives the menu's loop so that message boxes opened after a background save
    // ends are still answered by its steps.
    LoopScript script(steps);
    ClickLogo();
    EXPECT_EQ(TakePosted(), std::vector<std::string>());
    EXPECT_TRUE(PumpUntil([&] {
      // Pumping stops once the script stalls, or once every step ran and no save is still running.
      return script.Stalled() || (script.Done() && AllPages()->Saves().RunningCountForTesting() == 0);
    }));
    // The outcome the save posted, told.
    PumpPending();
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.Stalled());
    LoopScript::DrainStallQuit();
    EXPECT_EQ(RunningClass(), L"");
    return texts;
  }

  // Opens the service's page |title| in an IE tab, which becomes the active
  // one; its address, empty when it did not open.
  std::wstring OpenIePage(const std::string& title) {
    // The page is posted with a heap string in the parameter; the address is returned only if a
    // new tab opened, the page was visited once, and the active tab uses the IE engine.
    std::wstring url = Serve(title);
    int before = AllPages()->Count();
    if (!PostMessageW(Hwnd(), WM_OPEN_IE_URL, reinterpret_cast<WPARAM>(new std::wstring(url)), 0))
      return std::wstring();
    bool opened = PumpUntil([&] { return AllPages()->Count() == before + 1 && Visits(title) == 1; });
    return opened && AllPages()->GetActive()->GetEngineKind() == ENGINE_IE ? url : std::wstring();
  }

  TempDir m_saveDir;
  std::wstring m_folder;
};

TEST_F(MainMenuSaveTest, AsHtmlTheAddressIsFetchedAgainIntoTheChosenNameWithItsExtension) {
  Page* page = OpenPage("a");
  ASSERT_NE(page, nullptr);
  std::string body = "<html><head><title>a</title></head><body><p>a</p></body></html>";
  struct NameCase {
    const wchar_t* typed;  // empty: the dialog is cancelled
    const wchar_t* saved;  // empty: nothing
  } cases[] = {
      {L"page", L"page.html"},
      {L"kept.html", L"kept.html"},
      {L"upper.HTML", L"upper.HTML.html"},
      {L"", L""},
  };
  // A name gets ".html" unless it already ends in exactly ".html": "page" becomes page.html, and
  // "upper.HTML" becomes upper.HTML.html because the match is case-sensitive.
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + wcslen(c.typed)));
    m_saveAsked.clear();
    // Saving fetches the address again, so a saved file adds one visit and a cancelled dialog adds
    // none.
    int visits = Visits("a");
    EXPECT_TRUE(Save(L"savefile_btn", c.typed).empty());
    ASSERT_EQ(m_saveAsked.size(), 1u);
    const SaveAsked& asked = m_saveAsked[0];
    EXPECT_EQ(asked.owner, Hwnd());
    EXPECT_EQ(asked.flags,
              DWORD(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST));
    EXPECT_EQ(asked.filter, L"Html Files(.html)|*.html|All Files|*.*");
    EXPECT_EQ(asked.extension, L"html");
    EXPECT_FALSE(asked.menuOpen) << "the dialog runs once the menu has closed";
    if (*c.saved) {
      EXPECT_EQ(ReadFileBytes(m_folder + c.saved), body);
      EXPECT_EQ(Visits("a"), visits + 1);
    } else {
      EXPECT_EQ(Visits("a"), visits);
    }
  }
  // Nothing else was left behind.
  EXPECT_EQ(FilesIn(m_folder), (std::vector<std::wstring>{L"kept.html", L"page.html", L"upper.HTML.html"}));
}

TEST_F(MainMenuSaveTest, AsHtmlAMirroredPageIsFetchedFromItsMirror) {
  ServeUserCentre();
  AllPages()->Open(L"vexlo://usercenter/personal-center/common/auth");
  ASSERT_TRUE(PumpUntil(
      [this] { return AllPages()->Count() == 1 && AllPages()->GetActive()->GetTitle() == L"Centre"; }));
  m_service.ClearRequests();
  // The log was cleared just before, so the one request to the centre path is the save fetching
  // from the mirror.
  Save(L"savefile_btn", L"centre");
  Json::Value requests = m_service.RequestsTo(kCentrePath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(ReadFileBytes(m_folder + L"centre.html"),
            "<html><head><title>Centre</title></head><body><p>centre</p></body></html>");
}

TEST_F(MainMenuSaveTest, AFailedFetchSaysSoAndLeavesNoFile) {
  ASSERT_NE(OpenPage("a"), nullptr);
  ASSERT_TRUE(WriteFileBytes(m_folder + L"old.html", "old"));
  struct FailCase {
    const char* what;
    const char* program;
  } cases[] = {
      {"not found", R"({"status": 404, "body": "gone"})"},
      {"connection dropped", R"({"close": true})"},
      {"body cut short", R"({"mode": "truncated", "body": "<html>cut"})"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The failure in place of the page the service serves.
    ASSERT_TRUE(m_service.Unprogram("/site/a"));
    ASSERT_TRUE(m_service.Program("/site/a", ParseJson(c.program)));
    for (const wchar_t* name : {L"new", L"old.html"}) {
      // Each save shows exactly one box, the save-failed text, answered with confirm; this holds
      // both for a new name and for an existing file.
      std::vector<std::wstring> texts = Save(L"savefile_btn", name, {true});
      EXPECT_EQ(texts, std::vector<std::wstring>{Text(L"menu/savefailed")});
    }
    ASSERT_TRUE(m_service.Unprogram("/site/a"));
    Serve("a");
    // The file it would have replaced stays, and no other is left.
    EXPECT_EQ(ReadFileBytes(m_folder + L"old.html"), "old");
    EXPECT_EQ(FilesIn(m_folder), std::vector<std::wstring>{L"old.html"});
  }
  // The first dialog run was the menu and the last one a message box.
  EXPECT_EQ(Opened().front(), "MenuWnd");
  EXPECT_EQ(Opened().back(), "CMessageBox");
}

TEST_F(MainMenuSaveTest, AsHtmlAnIeTabsPageCutShortIsNotSavedAndTheOldFileStays) {
  std::wstring bank = OpenIePage("bank");
  ASSERT_NE(bank, L"");
  ASSERT_TRUE(WriteFileBytes(m_folder + L"old.html", "old"));
  ASSERT_TRUE(m_service.Unprogram("/site/bank"));
  ASSERT_TRUE(m_service.Program("/site/bank", ParseJson(R"({"mode": "truncated", "body": "<html>cut"})")));
  for (const wchar_t* name : {L"new", L"old.html"}) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    m_service.ClearRequests();
    EXPECT_EQ(Save(L"savefile_btn", name, {true}), std::vector<std::wstring>{Text(L"menu/savefailed")});
    // After the log was cleared each save makes exactly one request, with no retry.
    EXPECT_EQ(Visits("bank"), 1);
  }
  EXPECT_EQ(ReadFileBytes(m_folder + L"old.html"), "old");
  EXPECT_EQ(FilesIn(m_folder), std::vector<std::wstring>{L"old.html"});
}

TEST_F(MainMenuSaveTest, AsHtmlAPageSentInChunksIsSavedOnlyWithItsLastChunkOnBothRoads) {
  const std::string page =
      "<html><head><title>chunks</title></head><body><p>sent in chunks</p></body></html>";
  struct RoadCase {
    const char* what;
    bool ieTab;
    const char* title;
  } roads[] = {{"Chromium tab", false, "a"}, {"IE tab", true, "bank"}};
  for (const RoadCase& road : roads) {
    SCOPED_TRACE(road.what);
    if (road.ieTab) {
      ASSERT_NE(OpenIePage(road.title), L"");
    } else {
      ASSERT_NE(OpenPage(road.title), nullptr);
    }
    const std::string path = std::string("/site/") + road.title;
    ASSERT_TRUE(WriteFileBytes(m_folder + L"old.html", "old"));
    for (bool cut : {true, false}) {
      SCOPED_TRACE(cut ? "cut before its last chunk" : "whole");
      Json::Value chunked;
      chunked["mode"] = "chunked";
      // The body goes out 16 bytes at a time; with cut set, the last chunk is never sent.
      chunked["chunk"] = 16;
      chunked["body"] = page;
      chunked["cut"] = cut;
      ASSERT_TRUE(m_service.Unprogram(path));
      ASSERT_TRUE(m_service.Program(path, chunked));
      m_service.ClearRequests();
      // A cut page shows the failure box and keeps the old file; a whole page replaces old.html
      // with no box at all.
      EXPECT_EQ(Save(L"savefile_btn", L"old.html", cut ? std::vector<bool>{true} : std::vector<bool>{}),
                cut ? std::vector<std::wstring>{Text(L"menu/savefailed")} : std::vector<std::wstring>{});
      EXPECT_EQ(Visits(road.title), 1);
      // A cut page keeps the file it would have replaced; a whole one
      // replaces it. Nothing else is left.
      EXPECT_EQ(ReadFileBytes(m_folder + L"old.html"), cut ? "old" : page);
      EXPECT_EQ(FilesIn(m_folder), std::vector<std::wstring>{L"old.html"});
    }
  }
}

TEST_F(MainMenuSaveTest, AsHtmlAPageThatTricklesLeavesTheWindowAnsweringAndFailsAtTheSavesLimit) {
  ASSERT_NE(OpenPage("a"), nullptr);
  ASSERT_TRUE(WriteFileBytes(m_folder + L"old.html", "old"));
  // The page's server sends the head at once, then a byte every half
  // second and never the last one: no single wait of the save runs out.
  Json::Value slow = ParseJson(R"({"mode": "held", "gate": "never opened",
      "content_type": "text/html; charset=utf-8"})");
  // 2000 bytes trickled one at a time keep the save busy past its time limit, so the save must
  // fail on its overall limit.
  slow["body"] = std::string(2000, 'x');
  ASSERT_TRUE(m_service.Unprogram("/site/a"));
  ASSERT_TRUE(m_service.Program("/site/a", slow));
  AllPages()->Saves().SetTimeLimitForTesting(8000);
  m_service.ClearRequests();
  // Once the save's request has reached the server, another thread asks
  // the main window a few times, as the system does to tell whether it
  // still answers.
  HWND main = Hwnd();
  int answered = 0;
  std::thread asker([this, main, &answered] {
    // The asker waits up to 600 rounds of 50 ms for the save's request to reach the server, then
    // sends three messages of up to 2 seconds each; three answers show the window kept handling
    // messages while the save ran.
    for (int i = 0; i < 600 && Visits("a") == 0; ++i) Sleep(50);
    for (int i = 0; i < 3; ++i) {
      DWORD_PTR result = 0;
      if (SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result)) ++answered;
      Sleep(200);
    }
  });
  EXPECT_EQ(Save(L"savefile_btn", L"old.html", {true}), std::vector<std::wstring>{Text(L"menu/savefailed")});
  // The thread is joined before answered is read, since it writes to that counter through a
  // reference.
  asker.join();
  EXPECT_EQ(answered, 3);
  EXPECT_EQ(Visits("a"), 1);
  EXPECT_EQ(ReadFileBytes(m_folder + L"old.html"), "old");
  EXPECT_EQ(FilesIn(m_folder), std::vector<std::wstring>{L"old.html"});
}

// A header of a request in the service's log; "<none>" when it has none.
std::string HeaderOf(const Json::Value& request, const std::string& name) {
  // Headers are logged as name and value pairs; the name is matched case-insensitively and the
  // first match wins.
  for (const Json::Value& header : request["headers"]) {
    if (_stricmp(header[0].asString().c_str(), name.c_str()) == 0) return header[1].asString();
  }
  return "<none>";
}

// A VPN node's proxy on 127.0.0.1: it challenges every request without the
// credentials it expects and passes the others on to the local service,
// keeping what it was asked.
class NodeProxy {
 public:
  explicit NodeProxy(unsigned short servicePort)
      : m_server([this, servicePort](const MiniHttpRequest& r) { return Answer(r, servicePort); }) {}
  bool Start() { return m_server.Start(); }
  int Port() const { return m_server.Port(); }
  void Expect(const std::string& authorization) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_expected = authorization;
  }
  std::vector<MiniHttpRequest> Requests() const { return m_server.Requests(); }

 private:
  MiniHttpResponse Answer(const MiniHttpRequest& r, unsigned short servicePort) {
    std::string expected;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      expected = m_expected;
    }
    // A request whose proxy-authorization header differs from the expected value, including one
    // with none, gets a 407 challenge.
    if (r.Header("proxy-authorization") != expected) {
      MiniHttpResponse challenge = MiniHttpResponse::Status(407, "proxy says no");
      challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"zr-node\"");
      return challenge;
    }
    // The forwarded request names the path only and drops proxy-* and connection headers, so the
    // service never sees the proxy's credentials; Connection: close makes the exchange end with
    // the answer.
    std::string forwarded = r.method + " " + r.Path() + " HTTP/1.1\r\n";
    for (const auto& header : r.headers) {
      if (header.first.compare(0, 6, "proxy-") != 0 && header.first != "connection")
        forwarded += header.first + ": " + header.second + "\r\n";
    }
    forwarded += "Connection: close\r\n\r\n";
    MiniHttpResponse answer;
    answer.raw = MiniHttpExchange(servicePort, forwarded);
    return answer;
  }

  MiniHttpServer m_server;
  std::mutex m_lock;
  std::string m_expected;
};

TEST_F(MainMenuSaveTest, AsHtmlASignedInPageIsFetchedAsItsOwnRequestsGo) {
  const std::string signedIn =
      "<html><head><title>acct</title></head><body><p>signed in as tester</p></body></html>";
  Json::Value page;
  page["content_type"] = "text/html; charset=utf-8";
  page["body"] = signedIn;
  // The account page: the service signs the engine in with a cookie.
  Json::Value signIn = page;
  signIn["headers"].append(Json::Value(Json::arrayValue));
  signIn["headers"][0].append("Set-Cookie");
  signIn["headers"][0].append("sid=tester42; Path=/; HttpOnly");
  ASSERT_TRUE(m_service.Program("/site/acct", signIn));
  ASSERT_NE(OpenPage("acct"), nullptr);
  SignIn();
  AccountSession* session = AccountSession::Instance();
  NodeProxy node(m_service.Port());
  ASSERT_TRUE(node.Start());
  // The full address, which the node must see as the request target of every request sent through
  // it.
  const std::string absolute = "http://127.0.0.1:" + std::to_string(m_service.Port()) + "/site/acct";

  struct RouteCase {
    const char* what;
    bool connected;
    bool whiteList;    // the white-list mode, with the page's address not on it
    bool nodeRefuses;  // the node takes no credentials
    bool viaNode;      // the request goes through the node
  };
  const RouteCase cases[] = {
      {"connected", true, false, false, true},
      {"connected, the address off the white list", true, true, false, false},
      {"not connected", false, false, false, false},
      {"connected, the node refuses the answer", true, false, true, true},
  };
  size_t nodeRequests = 0;
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts disconnected, then sets its own white-list mode and connection.
    session->CancelConnection();
    session->SetWhiteListEnabled(c.whiteList);
    if (c.connected) {
      ASSERT_EQ(session->ConnectNode(L"11"), 0);
      // The node under another name than the page's host.
      session->SetNodeIp(L"localhost");
      session->SetNodePort(std::to_wstring(node.Port()));
    }
    std::wstring token = session->GetProxyToken();
    // Basic credentials of the account name and the proxy token; each wide character of the token
    // is narrowed to one byte before encoding.
    const std::string answer = "Basic " + Base64("tester:" + std::string(token.begin(), token.end()));
    // When refusing, the node expects a value no client sends, so every request is challenged.
    node.Expect(c.nodeRefuses ? std::string("nothing it could be sent") : answer);
    ASSERT_TRUE(m_service.Unprogram("/site/acct"));
    ASSERT_TRUE(m_service.Program("/site/acct", page));
    m_service.ClearRequests();
    // The case's index, found from its position in the array, gives each save its own name: saved0
    // to saved3.
    std::wstring name = Utf8ToWide(std::string("saved") + std::to_string(&c - cases));
    std::vector<std::wstring> texts =
        Save(L"savefile_btn", name, c.nodeRefuses ? std::vector<bool>{true} : std::vector<bool>{});
    EXPECT_EQ(texts, c.nodeRefuses ? std::vector<std::wstring>{Text(L"menu/savefailed")}
                                   : std::vector<std::wstring>{});

    // Through the node the request names the whole address; its challenge
    // is answered as the engine answers it, with the account's name and
    // the proxy token.
    std::vector<MiniHttpRequest> asked = node.Requests();
    // The node's log keeps growing across cases, so only the requests made since the last case are
    // looked at.
    std::vector<MiniHttpRequest> viaNode(asked.begin() + nodeRequests, asked.end());
    nodeRequests = asked.size();
    if (c.viaNode) {
      // Through the node the first request carries no credentials and meets the challenge, so
      // there are at least two requests.
      ASSERT_GE(viaNode.size(), 2u);
      EXPECT_EQ(viaNode.front().target, absolute);
      EXPECT_EQ(viaNode.front().Header("proxy-authorization"), "");
      for (const MiniHttpRequest& r : viaNode) EXPECT_EQ(r.target, absolute);
      if (!c.nodeRefuses) {
        EXPECT_EQ(viaNode.back().Header("proxy-authorization"), answer);
      }
    } else {
      EXPECT_EQ(viaNode.size(), 0u);
    }
    // The service gets the request with the engine's cookie for the address.
    Json::Value requests = m_service.RequestsTo("/site/acct");
    // A refused request never reaches the service, and no file is written.
    ASSERT_EQ(requests.size(), c.nodeRefuses ? 0u : 1u);
    if (c.nodeRefuses) {
      EXPECT_FALSE(FileExists(m_folder + name + L".html"));
    } else {
      EXPECT_EQ(HeaderOf(requests[0], "Cookie"), "sid=tester42");
      // The service sees the engine's cookie but no proxy credentials, both through the node and
      // without it.
      EXPECT_EQ(HeaderOf(requests[0], "Proxy-Authorization"), "<none>");
      EXPECT_EQ(ReadFileBytes(m_folder + name + L".html"), signedIn);
    }
  }
  session->CancelConnection();
}

// A service program that redirects to |location| (none when empty), for
// |times| requests when given.
Json::Value RedirectProgram(const std::string& location, int times = 0) {
  // A 302 answer; Location is added only for a non-empty address, and times is set only when
  // positive.
  Json::Value program;
  program["status"] = 302;
  if (!location.empty()) {
    Json::Value header(Json::arrayValue);
    header.append("Location");
    header.append(location);
    program["headers"].append(header);
  }
  if (times > 0) program["times"] = times;
  return program;
}

// Gives the engine's cookie store the cookie |name|=|value| for |url|.
bool SetEngineCookie(const std::string& url, const char* name, const char* value) {
  // The result of the engine's SetCookie call is returned; no completion callback is passed.
  CefCookie cookie;
  CefString(&cookie.name).FromASCII(name);
  CefString(&cookie.value).FromASCII(value);
  return CefCookieManager::GetGlobalManager(nullptr)->SetCookie(url, cookie, nullptr);
}

TEST_F(MainMenuSaveTest, AsHtmlARedirectToAnotherHostCarriesNoneOfThePagesCookies) {
  // A signed-in page: the service signs the engine in with an HttpOnly cookie.
  Json::Value signIn = ParseJson(R"({"content_type": "text/html; charset=utf-8",
      "body": "<html><head><title>acct</title></head><body><p>acct</p></body></html>",
      "headers": [["Set-Cookie", "sid=tester42; Path=/; HttpOnly"]]})");
  ASSERT_TRUE(m_service.Program("/site/acct", signIn));
  ASSERT_NE(OpenPage("acct"), nullptr);
  // Another host, whose own cookie the engine holds too.
  MiniHttpServer other([](const MiniHttpRequest&) { return MiniHttpResponse::Html("<p>moved here</p>"); },
                       "127.0.0.2");
  ASSERT_TRUE(other.Start());
  ASSERT_TRUE(SetEngineCookie(other.Url("/"), "away", "2"));
  // The page's address now sends its fetch on to the other host.
  ASSERT_TRUE(m_service.Unprogram("/site/acct"));
  ASSERT_TRUE(m_service.Program("/site/acct", RedirectProgram(other.Url("/moved"))));
  m_service.ClearRequests();

  EXPECT_TRUE(Save(L"savefile_btn", L"moved").empty());
  Json::Value asked = m_service.RequestsTo("/site/acct");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(HeaderOf(asked[0], "Cookie"), "sid=tester42");
  std::vector<MiniHttpRequest> away = other.Requests();
  ASSERT_EQ(away.size(), 1u);
  EXPECT_EQ(away[0].target, "/moved");
  // The other host gets only its own cookie, never the page's sid.
  EXPECT_EQ(away[0].Header("cookie"), "away=2");
  EXPECT_EQ(ReadFileBytes(m_folder + L"moved.html"), "<p>moved here</p>");
}

TEST_F(MainMenuSaveTest, AsHtmlARedirectTheSaveMayNotFollowSaysSoAndLeavesNoFile) {
  ASSERT_NE(OpenPage("a"), nullptr);
  ASSERT_TRUE(WriteFileBytes(m_folder + L"old.html", "old"));
  struct RedirectCase {
    const char* what;
    const char* location;
    int times;
  } cases[] = {
      {"a redirect without Location", "", 1},
      {"one redirect more than a navigation follows", "/site/a", kHttpMaxPageRedirects + 1},
  };
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const wchar_t* name : {L"new", L"old.html"}) {
      ASSERT_TRUE(m_service.Unprogram("/site/a"));
      ASSERT_TRUE(m_service.Program("/site/a", RedirectProgram(c.location, c.times)));
      Serve("a");  // what the address serves after the redirects
      m_service.ClearRequests();
      EXPECT_EQ(Save(L"savefile_btn", name, {true}), std::vector<std::wstring>{Text(L"menu/savefailed")});
      // Each redirect counts as a visit. Without Location the save stops after one; with one more
      // redirect than allowed, all of them are followed and then the save gives up before any page
      // is fetched.
      EXPECT_EQ(Visits("a"), c.times);
    }
    // The file it would have replaced stays, and no other is left.
    EXPECT_EQ(ReadFileBytes(m_folder + L"old.html"), "old");
    EXPECT_EQ(FilesIn(m_folder), std::vector<std::wstring>{L"old.html"});
  }
  ASSERT_TRUE(m_service.Unprogram("/site/a"));
  Serve("a");
}

TEST_F(MainMenuSaveTest, AsHtmlAnHttpsPageRedirectedToHttpIsNotSaved) {
  // Before any certificate check: a process reads its trusted roots once.
  LocalService secure;
  LocalService::Options options;
  options.tlsAuthority = true;
  ASSERT_TRUE(secure.Start(options)) << secure.Error();
  ASSERT_TRUE(secure.Program("/site/secure", ParseJson(R"({"content_type": "text/html; charset=utf-8",
      "body": "<html><head><title>secure</title></head><body><p>secure</p></body></html>"})")));
  // Wine matches the host against the certificate's DNS names only.
  std::wstring url = secure.TlsUrl(L"site/secure", LocalService::TlsCert::kTrusted, L"localhost");
  AllPages()->Open(url);
  ASSERT_TRUE(PumpUntil([this, &url] {
    Page* page = AllPages()->GetActive();
    return page && page->GetCurrentRealUrl() == url && !page->IsLoading() && page->GetTitle() == L"secure";
  }));
  ASSERT_TRUE(secure.Unprogram("/site/secure"));
  std::wstring plain = Serve("plain");
  ASSERT_TRUE(secure.Program("/site/secure", RedirectProgram(WideToUtf8(plain))));
  secure.ClearRequests();

  EXPECT_EQ(Save(L"savefile_btn", L"secure", {true}), std::vector<std::wstring>{Text(L"menu/savefailed")});
  // The secure address was asked once and the plain address never, so the save refused the
  // downgrade before following it.
  EXPECT_EQ(secure.RequestsTo("/site/secure").size(), 1u);
  EXPECT_EQ(Visits("plain"), 0);
  EXPECT_EQ(FilesIn(m_folder), std::vector<std::wstring>());
}

TEST_F(MainMenuSaveTest, AsHtmlAnIeTabsPageGoesWithTheIeEnginesCookiesAndNeverThroughTheNode) {
  std::wstring bank = OpenIePage("bank");
  ASSERT_NE(bank, L"");
  // Each engine holds its own signed-in cookie for the address.
  ASSERT_TRUE(SetEngineCookie(WideToUtf8(bank), "chromiumsid", "c1"));
  // Each engine gets its own cookie for the same address; a zero result from the IE call is a
  // failure.
  ASSERT_NE(
      InternetSetCookieExW(bank.c_str(), L"iesid", L"ie42; path=/; HttpOnly", INTERNET_COOKIE_HTTPONLY, 0),
      0u);
  // Connected to a node that would take the request.
  SignIn();
  AccountSession* session = AccountSession::Instance();
  NodeProxy node(m_service.Port());
  ASSERT_TRUE(node.Start());
  ASSERT_EQ(session->ConnectNode(L"11"), 0);
  session->SetNodeIp(L"localhost");
  session->SetNodePort(std::to_wstring(node.Port()));
  std::wstring token = session->GetProxyToken();
  node.Expect("Basic " + Base64("tester:" + std::string(token.begin(), token.end())));
  m_service.ClearRequests();

  EXPECT_TRUE(Save(L"savefile_btn", L"bank").empty());
  Json::Value asked = m_service.RequestsTo("/site/bank");
  ASSERT_EQ(asked.size(), 1u);
  std::string cookie = HeaderOf(asked[0], "Cookie");
  // The save of an IE tab sends the IE engine's cookie and not Chromium's, and the connected node
  // sees no request.
  EXPECT_NE(cookie.find("iesid=ie42"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("chromiumsid"), std::string::npos) << cookie;
  EXPECT_EQ(node.Requests().size(), 0u);
  EXPECT_NE(ReadFileBytes(m_folder + L"bank.html").find("<title>bank</title>"), std::string::npos);
  session->CancelConnection();
}

TEST_F(MainMenuSaveTest, ANameThatGainsItsExtensionReplacesAFileOnlyWhenTheUserAgrees) {
  ASSERT_NE(OpenPage("a"), nullptr);
  ASSERT_TRUE(WriteFileBytes(m_folder + L"old.HTML.html", "old"));
  int visits = Visits("a");
  // The typed name gains ".html" and then names an existing file, so the browser asks itself.
  // Declining keeps the file and fetches nothing; confirming fetches the page again and replaces
  // the file.
  EXPECT_EQ(Save(L"savefile_btn", L"old.HTML", {false}),
            std::vector<std::wstring>{Text(L"menu/replacefile")});
  EXPECT_EQ(ReadFileBytes(m_folder + L"old.HTML.html"), "old");
  EXPECT_EQ(Visits("a"), visits);
  EXPECT_EQ(Save(L"savefile_btn", L"old.HTML", {true}), std::vector<std::wstring>{Text(L"menu/replacefile")});
  EXPECT_NE(ReadFileBytes(m_folder + L"old.HTML.html").find("<title>a</title>"), std::string::npos);
  EXPECT_EQ(Visits("a"), visits + 1);
}

TEST_F(MainMenuSaveTest, AsAPictureTheBodyWindowBecomesAPngOfItsClientArea) {
  Json::Value linkPage;
  linkPage["content_type"] = "text/html; charset=utf-8";
  linkPage["body"] =
      "<html><head><title>links</title></head><body><p><a href=\"/x\">a link to follow</a></p></body></html>";
  ASSERT_TRUE(m_service.Program("/site/links", linkPage));
  AllPages()->Open(m_service.Url(L"site/links"));
  ASSERT_TRUE(PumpUntil(
      [this] { return AllPages()->Count() == 1 && AllPages()->GetActive()->GetTitle() == L"links"; }));
  Page* page = AllPages()->GetActive();
  RECT client = {};
  // The client rectangle starts at 0,0, so its right and bottom are the width and height the
  // picture must have.
  ASSERT_TRUE(GetClientRect(page->GetBodyHwnd(), &client));
  // Lets queued messages run before the menu is opened.
  PumpPending();

  EXPECT_TRUE(Save(L"savepic_btn", L"shot").empty());
  ASSERT_EQ(m_saveAsked.size(), 1u);
  EXPECT_EQ(m_saveAsked[0].owner, Hwnd());
  EXPECT_EQ(m_saveAsked[0].flags,
            DWORD(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST));
  EXPECT_EQ(m_saveAsked[0].filter, L"Png Files(.png)|*.png|All Files|*.*");
  EXPECT_EQ(m_saveAsked[0].extension, L"png");
  EXPECT_FALSE(m_saveAsked[0].menuOpen);
  std::string png = ReadFileBytes(m_folder + L"shot.png");
  ASSERT_GT(png.size(), 8u);
  // A PNG file begins with the byte 0x89 followed by "PNG".
  EXPECT_EQ(png.substr(0, 4), "\x89PNG");

  CImage picture;
  ASSERT_EQ(S_OK, picture.Load((m_folder + L"shot.png").c_str()));
  EXPECT_EQ(picture.GetWidth(), client.right);
  EXPECT_EQ(picture.GetHeight(), client.bottom);
  // The page as it shows: a white page with the link in its colour.
  HDC dc = CreateCompatibleDC(nullptr);
  // The image's bitmap is selected into a memory DC so GetPixel can read it; the old object is put
  // back before the DC is deleted.
  HGDIOBJ old = SelectObject(dc, static_cast<HBITMAP>(picture));
  int white = 0, link = 0;
  // Every second pixel in each direction is sampled, about width times height divided by 4
  // samples; for 800 by 600 that is 120000, so more than 60000 must be white.
  for (int y = 0; y < picture.GetHeight(); y += 2) {
    for (int x = 0; x < picture.GetWidth(); x += 2) {
      COLORREF at = GetPixel(dc, x, y);
      white += at == RGB(255, 255, 255);
      // Counts samples exactly of the colour this test checks the link against; at least one must
      // be found.
      link += at == RGB(0x1a, 0x0d, 0xab);
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_GT(white, picture.GetWidth() * picture.GetHeight() / 4 / 2);
  EXPECT_GT(link, 0);
  EXPECT_EQ(FilesIn(m_folder), std::vector<std::wstring>{L"shot.png"});

  // A folder that does not exist: said so, nothing written.
  m_folder = m_saveDir.Path() + L"missing\\";
  EXPECT_EQ(Save(L"savepic_btn", L"shot", {true}), std::vector<std::wstring>{Text(L"menu/savefailed")});
  EXPECT_EQ(FilesIn(m_saveDir.Path()), std::vector<std::wstring>{L"shot.png"});
}

}  // namespace
