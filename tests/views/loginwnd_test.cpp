// The login and registration window in its real modal loop against the
// account session and the local web service: which form Enter and the
// buttons act on, the pages, signing in, registering, switching accounts,
// the twelve-hour sign-in, and what becomes of the passwords.

#include <ctime>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "base/strconv.h"
#include "base/windowmessages.h"
#include "net/accountsession.h"
#include "tests/support/components/window_capture.h"
#include "tests/views/account_dialog_fixture.h"
#include "views/dialogs.h"

namespace {

// Looks the key up in the active language through the LanguageManager singleton, so the tests
// compare what the window shows with the same text whatever language is loaded.
std::wstring Text(const wchar_t* key) {
  return LanguageManager::Instance()->GetString(key);
}

// The main window as the login window meets it: it counts the requests for
// the main menu.
class MenuCountingWnd : public CWindowWnd {
 public:
  // Destroys the native window if it still exists, so no test leaves a stray main window behind
  // for the next fixture.
  ~MenuCountingWnd() override {
    if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  }
  // Bumped once per WM_SHOW_MAIN_MENU this window receives; RunLogin reports only the change
  // across one run, so counts from earlier runs in the same test do not matter.
  int menus = 0;

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRTestMenuCountingWnd"; }
  // Counts the request, then hands every message on to the base handler, so the window otherwise
  // behaves as a plain popup.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_SHOW_MAIN_MENU) ++menus;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

// A plain function pointer cannot capture, so the handle SetMainWindowProvider's callback returns
// lives in this global; SetUp sets it and TearDown clears it.
HWND g_mainWnd = nullptr;
HWND MainWindow() {
  return g_mainWnd;
}

// A fake clock: ASignInLastsTwelveHours sets it and gives Now to the session, and TearDown takes
// the clock back out of the session.
time_t g_now = 0;
time_t Now() {
  return g_now;
}

using Steps = std::vector<LoopScript::Step>;

// Runs the login window against the fixture's local service, with a counting main window as its
// parent and two seeded vip accounts, tester (1001) and alice (1002).
class LoginWndTest : public AccountDialogTest {
 protected:
  void SetUp() override {
    AccountDialogTest::SetUp();
    // Stops before creating any window when the base fixture failed fatally.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_main.Create(nullptr, L"main", WS_POPUP, 0, 100, 100, 800, 600));
    ShowWindow(m_main.GetHWND(), SW_SHOW);
    g_mainWnd = m_main.GetHWND();
    SetMainWindowProvider(&MainWindow);
    Json::Value users;
    users["users"].append(User("tester", 1001, "vip"));
    users["users"].append(User("alice", 1002, "vip"));
    SetServiceState(users);
  }
  void TearDown() override {
    // Undoes what SetUp and the clock test installed before the base fixture tears its own state
    // down.
    SetMainWindowProvider(nullptr);
    g_mainWnd = nullptr;
    AccountSession::Instance()->SetClockForTesting(nullptr);
    AccountDialogTest::TearDown();
  }

  // Runs the window with |steps| acting inside its loop; the main menu
  // requests it made.
  int RunLogin(Steps steps) {
    // The script is built before ShowLoginWnd so its steps are waiting when the window's loop
    // runs; ShowLoginWnd returns only once the window has closed, and then every step must have
    // run without the script stalling.
    LoopScript script(std::move(steps));
    int menusBefore = m_main.menus;
    ShowLoginWnd(m_main.GetHWND());
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.Stalled());
    // Messages still queued are dispatched here so that any of them meant for m_main reach it
    // before the menu count is taken.
    LoopScript::DrainStallQuit();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return m_main.menus - menusBefore;
  }
  // True only while the login window runs and its tab layout is on show.
  bool LoginShown() const { return Running(L"ZRLoginWnd") && Shown(L"login_tab") != nullptr; }
  // The index of the selected tab: 0 is the login form, 1 the company form and 2 the personal
  // form, as GoTo and the Form table use them; -1 when there is no tab layout.
  int Page() const {
    CControlUI* tabs = Find(L"login_tab");
    return tabs ? static_cast<CTabLayoutUI*>(tabs->GetInterface(L"TabLayout"))->GetCurSel() : -1;
  }
  CEditUI* Edit(const wchar_t* name) const {
    // Null when the box is not on show, which lets a step return false and wait for it.
    CControlUI* edit = Shown(name);
    return edit ? static_cast<CEditUI*>(edit->GetInterface(L"Edit")) : nullptr;
  }
  // Types |text| into the edit box |name| on show, and Enter when |enter|.
  Steps Fill(const wchar_t* name, const std::wstring& text, bool enter = false) {
    // The first step focuses the box and holds the script until the box has its native edit
    // window, since typing needs one; the second types the text, pressing Enter after it when
    // asked.
    return {[this, name] {
              CEditUI* edit = Edit(name);
              if (!edit) return false;
              edit->SetFocus();
              return edit->GetNativeWindow() != nullptr;
            },
            [this, name, text, enter] { return Type(Edit(name), text, enter); }};
  }
  // The steps that bring the form of |page| on show.
  Steps GoTo(int page) {
    // Every path starts by waiting for the login window. Page 0 needs no click, page 2 is one
    // click on registperson, and page 1 is that click followed by tocompany_btn; any other value
    // gives only the wait.
    Steps steps = {[this] { return LoginShown(); }};
    if (page == 2) steps.push_back([this] { return Click(L"login/registperson"); });
    if (page == 1) {
      steps.push_back([this] { return Click(L"login/registperson"); });
      steps.push_back([this] { return Click(L"tocompany_btn"); });
    }
    return steps;
  }
  static Steps Then(Steps first, const Steps& second) {
    // Takes the first list by value and appends to it, so calls can nest, as in Then(Then(a, b),
    // c).
    first.insert(first.end(), second.begin(), second.end());
    return first;
  }
  // The account calls the service received: sign-ins, sign-outs and
  // registrations.
  std::vector<std::string> AccountCalls() {
    // Keeps only the three account calls from the service's log, in the order they were made.
    std::vector<std::string> calls;
    for (const std::string& call : ApiCalls()) {
      if (call == "login" || call == "logout" || call == "register") calls.push_back(call);
    }
    return calls;
  }
  bool ServiceKnows(const std::string& name) {
    Json::Value state = m_service.State();
    // Scans the service's current users array for an exact username match.
    for (const Json::Value& user : state["users"]) {
      if (user["username"].asString() == name) return true;
    }
    return false;
  }

  MenuCountingWnd m_main;
};

// One registration form on its page.
struct Form {
  // The tab index of the form, matching Page() and GoTo().
  int page;
  const wchar_t *account, *password, *agreement, *button;
};
// The company form sits on page 1 with p2_ boxes and the personal form on page 2 with p3_ boxes.
const Form kCompany = {1, L"p2_acct", L"p2_pwd", L"companyreg/agree", L"companyreg/regbtn"};
const Form kPersonal = {2, L"p3_acct", L"p3_pwd", L"personreg/agree", L"personreg/regbtn"};

// The value of |field| in the last form the service received on |path|.
std::string SentField(LocalService& service, const std::string& path, const std::string& field) {
  Json::Value calls = service.RequestsTo(path);
  if (calls.empty()) return "<none>";
  for (const Json::Value& pair : calls[calls.size() - 1]["form"]) {
    if (pair.isArray() && pair.size() == 2 && pair[0].asString() == field) return pair[1].asString();
  }
  return "<missing>";
}

TEST_F(LoginWndTest, EnterInAnEditBoxActsOnItsOwnForm) {
  struct EnterCase {
    const char* what;
    int page;
    const wchar_t *account, *password, *agreement;
    bool enterInPassword;
    std::string name;
  };
  // Two cases per page, one pressing Enter in the account box and one in the password box. The
  // sign-in names are the seeded accounts; each registration name is new, so no case is refused as
  // taken.
  const EnterCase cases[] = {
      {"login, account box", 0, L"p1_acct", L"p1_pwd", nullptr, false, "tester"},
      {"login, password box", 0, L"p1_acct", L"p1_pwd", nullptr, true, "alice"},
      {"company, account box", 1, L"p2_acct", L"p2_pwd", L"companyreg/agree", false, "acme"},
      {"company, password box", 1, L"p2_acct", L"p2_pwd", L"companyreg/agree", true, "globex"},
      {"personal, account box", 2, L"p3_acct", L"p3_pwd", L"personreg/agree", false, "bob"},
      {"personal, password box", 2, L"p3_acct", L"p3_pwd", L"personreg/agree", true, "carol"},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts signed out with an empty request log, so the calls checked below belong to
    // that case alone.
    AccountSession::Instance()->Logout();
    m_service.ClearRequests();
    std::wstring name = Utf8ToWide(c.name);
    Steps steps = GoTo(c.page);
    // Capturing c by reference is sound here because the cases array outlives RunLogin.
    if (c.agreement) steps.push_back([this, &c] { return Click(c.agreement); });
    // The box that gets Enter is filled last.
    if (c.enterInPassword) {
      steps = Then(Then(steps, Fill(c.account, name)), Fill(c.password, L"secret123", true));
    } else {
      steps = Then(Then(steps, Fill(c.password, L"secret123")), Fill(c.account, name, true));
    }
    // A registration goes back to the login page; a login closes the window.
    if (c.page != 0) {
      // After registering, waits until the window is back on the login page and then closes it
      // with the cancel button.
      steps.push_back([this] { return Page() == 0; });
      steps.push_back([this] { return Click(L"cancel_btn"); });
    }
    int menus = RunLogin(steps);
    std::vector<std::string> expected = {c.page == 0 ? "login" : "register"};
    EXPECT_EQ(AccountCalls(), expected);
    EXPECT_EQ(SentField(m_service, "/app/v1.0/" + expected[0], "username"), c.name);
    // Compared with the fixture's kPassword rather than with the typed text.
    EXPECT_EQ(SentField(m_service, "/app/v1.0/" + expected[0], "password"), kPassword);
    // Only a sign-in asks the main window for its menu, and it does so once.
    EXPECT_EQ(menus, c.page == 0 ? 1 : 0);
    // Every name is known afterwards: the sign-in names were seeded and the registration names
    // were added.
    EXPECT_EQ(ServiceKnows(c.name), true);
  }
}

TEST_F(LoginWndTest, ThePageButtonsSwitchPages) {
  struct PageCase {
    std::vector<const wchar_t*> clicks;
    int page;
  };
  // Both registperson buttons lead to the personal page, tocompany_btn leads on to the company
  // page, each form's login button returns to page 0, and canlogin leaves the login page in place.
  const PageCase cases[] = {
      {{}, 0},
      {{L"login/p1_registperson"}, 2},
      {{L"login/registperson"}, 2},
      {{L"login/registperson", L"tocompany_btn"}, 1},
      {{L"login/registperson", L"tocompany_btn", L"companyreg/login"}, 0},
      {{L"login/registperson", L"personreg/login"}, 0},
      {{L"login/canlogin"}, 0},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.clicks.size());
    int page = -1;
    Steps steps = {[this] { return LoginShown(); }};
    for (const wchar_t* button : c.clicks) steps.push_back([this, button] { return Click(button); });
    // Reads the page inside the loop, while the window is still open, then closes it; page is
    // captured by reference and filled in before RunLogin returns.
    steps.push_back([&] {
      page = Page();
      return Click(L"cancel_btn");
    });
    RunLogin(steps);
    EXPECT_EQ(page, c.page);
  }
  // No page switch may reach the account service.
  EXPECT_TRUE(AccountCalls().empty());
}

TEST_F(LoginWndTest, TheWindowOpensOnTheAccountBoxWithItsLanguagesPictures) {
  bool accountFocused = false, passwordsMasked = false, nativeMasked = false;
  std::vector<bool> tabStops;
  std::wstring banner, loginButton, regist;
  WindowPicture picture;
  RECT bannerRect = {};
  bool captured = false;
  // Waits until the account box has its native edit window, so the focus check below is
  // meaningful.
  RunLogin({[this] { return LoginShown() && Edit(L"p1_acct") && Edit(L"p1_acct")->GetNativeWindow(); },
            [&] {
              accountFocused = GetFocus() == Edit(L"p1_acct")->GetNativeWindow();
              passwordsMasked = true;
              // Find reaches the boxes of pages not on show, so all three password boxes are
              // checked, not only the login one.
              for (const wchar_t* box : {L"p1_pwd", L"p2_pwd", L"p3_pwd"})
                passwordsMasked &= static_cast<CEditUI*>(Find(box)->GetInterface(L"Edit"))->IsPasswordMode();
              for (const wchar_t* name : {L"login/canlogin", L"companyreg/license", L"personreg/license"})
                tabStops.push_back(static_cast<CButtonUI*>(Find(name)->GetInterface(L"Button"))->IsTabStop());
              banner = Find(L"bg_img")->GetBkImage();
              loginButton = Find(L"login/loginbtn")->GetBkImage();
              regist = Find(L"login/regist")->GetText();
              bannerRect = Find(L"bg_img")->GetPos();
              // Converts the banner's position from the dialog's client coordinates to screen
              // coordinates, passing the RECT as its two corner POINTs.
              MapWindowPoints(DialogHwnd(), nullptr, reinterpret_cast<POINT*>(&bannerRect), 2);
              captured = CaptureWindows({DialogHwnd()}, &picture);
              return true;
            },
            [this] {
              // Focuses the password box so it gets a native edit window whose style can be read.
              CEditUI* edit = Edit(L"p1_pwd");
              edit->SetFocus();
              return edit->GetNativeWindow() != nullptr;
            },
            [&] {
              // The native edit must carry ES_PASSWORD too, so the text is masked while it is
              // being typed.
              nativeMasked =
                  (GetWindowLongPtrW(Edit(L"p1_pwd")->GetNativeWindow(), GWL_STYLE) & ES_PASSWORD) != 0;
              return Click(L"cancel_btn");
            }});
  EXPECT_TRUE(accountFocused);
  EXPECT_TRUE(passwordsMasked);
  EXPECT_TRUE(nativeMasked);
  EXPECT_EQ(tabStops, (std::vector<bool>{false, false, false}));
  LanguageManager* lang = LanguageManager::Instance();
  EXPECT_EQ(banner, lang->LangPicPath(L"bg_login.jpg"));
  EXPECT_EQ(loginButton, lang->LangPicPath(L"login_btn.png"));
  EXPECT_EQ(regist, Text(L"login/regist"));
  ASSERT_TRUE(captured);
  EXPECT_TRUE(SavePng(picture, ArtifactPath(L"login_window.png")));
  // The banner is painted from its picture, not left blank.
  EXPECT_GT(picture.Count(bannerRect, [](uint32_t p) { return p != 0xFFFFFF; }), 400 * 60);
}

TEST_F(LoginWndTest, SigningInShowsItsResult) {
  enum Service { kAnswers, kGarbled, kDown };
  struct LoginCase {
    const char* what;
    std::wstring account, password;
    Service service;
    std::vector<std::string> calls;
    bool accountHint, passwordHint;
    const wchar_t* boxKey;  // the message shown, if any
    bool signedIn;
  };
  // With an empty field nothing is sent and a hint marks each empty box; a refusal from the
  // service marks only the password box.
  const LoginCase cases[] = {
      {"the right password", L"tester", L"secret123", kAnswers, {"login"}, false, false, nullptr, true},
      {"a wrong password", L"tester", L"wrong", kAnswers, {"login"}, false, true, nullptr, false},
      {"an unknown account", L"nobody", L"secret123", kAnswers, {"login"}, false, true, nullptr, false},
      {"no account", L"", L"secret123", kAnswers, {}, true, false, nullptr, false},
      {"no password", L"tester", L"", kAnswers, {}, false, true, nullptr, false},
      {"nothing", L"", L"", kAnswers, {}, true, true, nullptr, false},
      // No usable answer says nothing about the password.
      {"an answer that does not read",
       L"tester",
       L"secret123",
       kGarbled,
       {"login"},
       false,
       false,
       L"login/tip_unreachable",
       false},
      {"the service down", L"tester", L"secret123", kDown, {}, false, false, L"login/tip_unreachable", false},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.what);
    AccountSession::Instance()->Logout();
    m_service.ClearRequests();
    m_boxes.clear();
    if (c.service == kGarbled) {
      // Makes the next single login request get a body that is not an account answer.
      Json::Value program;
      program["body"] = "Service Unavailable";
      program["times"] = 1;
      ASSERT_TRUE(m_service.Program("/app/v1.0/login", program));
    }
    if (c.service == kDown) m_service.Stop();
    // Each hint starts at the opposite of what the case expects, and passwordLeft starts at a
    // marker, so a reading step that never ran makes the checks fail.
    bool accountHint = !c.accountHint, passwordHint = !c.passwordHint;
    std::wstring passwordLeft = L"<unread>";
    HWND window = nullptr;
    Steps steps = Then(Then(GoTo(0), Fill(L"p1_acct", c.account)), Fill(L"p1_pwd", c.password));
    // Inserted after the wait for the window so its handle is taken while it exists, for the
    // message-box owner check.
    steps.insert(steps.begin() + 1, [&] {
      window = DialogHwnd();
      return true;
    });
    steps.push_back([this] { return Click(L"login/loginbtn"); });
    // A failed sign-in leaves the window open, so the hints and the password box are read before
    // cancelling; a successful one closes the window by itself.
    if (!c.signedIn) {
      steps.push_back([&] {
        accountHint = Find(L"p1_acct_bad")->IsVisible();
        passwordHint = Find(L"p1_pwd_bad")->IsVisible();
        passwordLeft = Find(L"p1_pwd")->GetText();
        return Click(L"cancel_btn");
      });
    }
    int menus = RunLogin(steps);
    // Starts the stopped service again, points app/apiurl at its address and seeds the two
    // accounts again, with empty domain_changes; the calls are checked only for cases in which the
    // service stayed up.
    if (c.service == kDown) {
      ASSERT_TRUE(m_service.Start()) << m_service.Error();
      Config::Instance()->Set(L"app/apiurl", m_service.Url());
      Json::Value users;
      users["users"].append(User("tester", 1001, "vip"));
      users["users"].append(User("alice", 1002, "vip"));
      users["domain_changes"] = Json::Value(Json::arrayValue);
      SetServiceState(users);
    } else {
      EXPECT_EQ(AccountCalls(), c.calls);
    }
    EXPECT_EQ(menus, c.signedIn ? 1 : 0);
    EXPECT_EQ(AccountSession::Instance()->RestoreLogin(), c.signedIn);
    if (c.boxKey) {
      ASSERT_EQ(m_boxes.size(), 1u);
      EXPECT_EQ(m_boxes[0].text, Text(c.boxKey));
      EXPECT_EQ(m_boxes[0].caption, Text(L"login/tip_title"));
      // The message is owned by the login window.
      EXPECT_EQ(m_boxes[0].owner, window);
    } else {
      EXPECT_TRUE(m_boxes.empty());
    }
    if (c.signedIn) {
      EXPECT_EQ(AccountSession::Instance()->GetUsername(), c.account);
      continue;
    }
    EXPECT_EQ(accountHint, c.accountHint);
    EXPECT_EQ(passwordHint, c.passwordHint);
    // A refused password is not kept for another try; one the service
    // never judged is.
    bool refused = !c.calls.empty() && !c.boxKey;
    EXPECT_EQ(passwordLeft, refused ? L"" : c.password);
  }
}

TEST_F(LoginWndTest, AnotherAccountSignsTheFirstOneOut) {
  AccountSession* session = AccountSession::Instance();
  struct SwitchCase {
    const wchar_t* account;
    std::vector<std::string> calls;
    bool nodeChoiceKept;  // the VPN country and node chosen before
  };
  // The cases run in order on one session, so each signs in over the account before it. The
  // country and node chosen just before are kept only when the same account signs in again.
  const SwitchCase cases[] = {
      {L"tester", {"login"}, false},  // nobody had chosen them
      {L"tester", {"login"}, true},   // the same account only renews its sign-in
      {L"alice", {"logout", "login"}, false},
      {L"tester", {"logout", "login"}, false},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.account));
    // Sets a country and node choice before every case, so each case shows whether that sign-in
    // kept or cleared it.
    session->SetSelectedCountryId(L"1");
    session->SetSelectedNodeId(L"11");
    m_service.ClearRequests();
    RunLogin(Then(Then(Then(GoTo(0), Fill(L"p1_acct", c.account)), Fill(L"p1_pwd", L"secret123")),
                  {[this] { return Click(L"login/loginbtn"); }}));
    EXPECT_EQ(AccountCalls(), c.calls);
    EXPECT_TRUE(session->RestoreLogin());
    EXPECT_EQ(session->GetUsername(), c.account);
    // Another account does not inherit the node the previous one chose.
    EXPECT_EQ(session->GetSelectedCountryId(), c.nodeChoiceKept ? L"1" : L"");
    EXPECT_EQ(session->GetSelectedNodeId(), c.nodeChoiceKept ? L"11" : L"");
  }
}

TEST_F(LoginWndTest, ASignInLastsTwelveHours) {
  AccountSession* session = AccountSession::Instance();
  // The sign-in happens at this fixed time; each case then moves the clock relative to it.
  g_now = 1700000000;
  session->SetClockForTesting(&Now);
  RunLogin(Then(Then(Then(GoTo(0), Fill(L"p1_acct", L"tester")), Fill(L"p1_pwd", L"secret123")),
                {[this] { return Click(L"login/loginbtn"); }}));
  struct RestoreCase {
    time_t later;
    bool signedIn;
  };
  // Exactly twelve hours later still restores and one second more does not. The later cases expect
  // an hour before the sign-in to restore as well, so a failed restore is not expected to discard
  // the sign-in.
  const RestoreCase cases[] = {{0, true}, {12 * 3600, true}, {12 * 3600 + 1, false}, {-3600, true}};
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.later);
    g_now = 1700000000 + c.later;
    EXPECT_EQ(session->RestoreLogin(), c.signedIn);
  }
}

TEST_F(LoginWndTest, RegisteringFillsTheLoginPageOrSaysItFailed) {
  struct RegisterCase {
    const char* what;
    const Form* form;
    std::string account;
    bool tick;
    std::vector<std::string> calls;
    const wchar_t* boxKey;  // the message shown, if any
    bool registered;
  };
  // tester and alice are seeded, so registering them is refused; with the agreement unticked
  // nothing is sent and the please-check message shows instead.
  const RegisterCase cases[] = {
      {"company", &kCompany, "acme", true, {"register"}, nullptr, true},
      {"personal", &kPersonal, "bob", true, {"register"}, nullptr, true},
      {"company, name taken", &kCompany, "tester", true, {"register"}, L"login/tip_regfailed", false},
      {"personal, name taken", &kPersonal, "alice", true, {"register"}, L"login/tip_regfailed", false},
      {"company, agreement unticked", &kCompany, "initech", false, {}, L"login/tip_pleasecheck", false},
      {"personal, agreement unticked", &kPersonal, "dave", false, {}, L"login/tip_pleasecheck", false},
  };
  for (const RegisterCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_service.ClearRequests();
    m_boxes.clear();
    std::wstring account = Utf8ToWide(c.account);
    int page = -1;
    std::wstring loginAccount, passwordLeft;
    HWND window = nullptr;
    Steps steps =
        Then(Then(GoTo(c.form->page), Fill(c.form->account, account)), Fill(c.form->password, L"secret123"));
    // Inserted after the wait for the window so its handle is known for the owner check.
    steps.insert(steps.begin() + 1, [&] {
      window = DialogHwnd();
      return true;
    });
    if (c.tick) steps.push_back([this, &c] { return Click(c.form->agreement); });
    steps.push_back([this, &c] { return Click(c.form->button); });
    // Reads the outcome after the register button: the page shown, the login page's account box,
    // and the form's password box.
    steps.push_back([&] {
      page = Page();
      loginAccount = Find(L"p1_acct")->GetText();
      passwordLeft = Find(c.form->password)->GetText();
      return Click(L"cancel_btn");
    });
    RunLogin(steps);
    EXPECT_EQ(AccountCalls(), c.calls);
    // Taken names were known before.
    EXPECT_EQ(ServiceKnows(c.account), !c.calls.empty());
    if (c.boxKey) {
      ASSERT_EQ(m_boxes.size(), 1u);
      EXPECT_EQ(m_boxes[0].text, Text(c.boxKey));
      EXPECT_EQ(m_boxes[0].caption, Text(L"login/tip_title"));
      // Owned by the window, which takes no input while the box shows.
      EXPECT_EQ(m_boxes[0].owner, window);
      EXPECT_FALSE(m_boxes[0].ownerEnabled);
    } else {
      EXPECT_TRUE(m_boxes.empty());
    }
    // Registered: ready to sign in with it, not signed in.
    EXPECT_EQ(page, c.registered ? 0 : c.form->page);
    EXPECT_EQ(loginAccount, c.registered ? account : L"");
    EXPECT_FALSE(AccountSession::Instance()->RestoreLogin());
    // A refused registration keeps no password.
    EXPECT_EQ(passwordLeft, c.calls.empty() || c.registered ? L"secret123" : L"");
  }
}

TEST_F(LoginWndTest, ARegistrationWithAnEmptyFieldSendsNothing) {
  for (const Form* form : {&kCompany, &kPersonal}) {
    for (bool emptyAccount : {true, false}) {
      SCOPED_TRACE(testing::Message() << form->page << emptyAccount);
      m_service.ClearRequests();
      m_boxes.clear();
      // Fills only one of the two boxes, leaving the other empty, then ticks the agreement and
      // presses the button; no call and no message box may follow.
      Steps steps = Then(GoTo(form->page), Fill(emptyAccount ? form->password : form->account, L"secret123"));
      steps.push_back([this, form] { return Click(form->agreement); });
      steps.push_back([this, form] { return Click(form->button); });
      steps.push_back([this] { return Click(L"cancel_btn"); });
      RunLogin(steps);
      EXPECT_TRUE(AccountCalls().empty());
      EXPECT_TRUE(m_boxes.empty());
    }
  }
}

TEST_F(LoginWndTest, NoPasswordStaysInTheWindowWhenItCloses) {
  struct CloseCase {
    const char* what;
    LoopScript::Step close;
  };
  // Three ways to close the window: the cancel button, the Escape key, and a sign-in that
  // succeeds.
  const CloseCase cases[] = {
      {"the close button", [this] { return Click(L"cancel_btn"); }},
      {"Escape", [this] { return Key(VK_ESCAPE, true, true); }},
      {"signing in", [this] { return Click(L"login/loginbtn"); }},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The password boxes as the window goes.
    std::vector<std::wstring> left;
    Steps steps = GoTo(2);
    // Inserted after the wait for the window; the callback handed to WatchDestroy reads all three
    // password boxes as the window goes.
    steps.insert(steps.begin() + 1, [&] {
      return WatchDestroy([&] {
        for (const wchar_t* box : {L"p1_pwd", L"p2_pwd", L"p3_pwd"}) left.push_back(Find(box)->GetText());
      });
    });
    // Types a password on the personal page first, then returns to the login page, so more than
    // one form holds a password at the close.
    steps = Then(Then(steps, Fill(L"p3_pwd", L"personal1")), {[this] { return Click(L"personreg/login"); }});
    steps = Then(Then(Then(steps, Fill(L"p1_acct", L"tester")), Fill(L"p1_pwd", L"secret123")),
                 {[this] {
                    // Gives the focus to the dialog itself, away from the edit boxes, before the
                    // closing step runs.
                    SetFocus(DialogHwnd());
                    return true;
                  },
                  c.close});
    RunLogin(steps);
    // Every password box must be empty by the time the window is destroyed, whichever way it
    // closed.
    EXPECT_EQ(left, (std::vector<std::wstring>{L"", L"", L""}));
  }
}

}  // namespace
