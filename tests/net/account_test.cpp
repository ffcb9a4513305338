/*
 * Tests sign-in, registration, sign-out and restoring a saved sign-in through AccountSession
 * against the fixture's local service. Each session reads time from g_now through TestClock, so
 * the saved sign-in time and its twelve-hour lapse follow the tests' hand-set clock. Saved state
 * is read back from the info table with Info(). Requests the service received are read with
 * Calls(). Cases program the service's answers with ProgramBody or stop it, then check both the
 * session's members and the saved rows.
 */
#include <ctime>
#include <string>

#include "base/config.h"
#include "data/database.h"
#include "net/accountsession.h"
#include "tests/net/protection_fixture.h"

namespace {

// Endpoint names as the service logs them; Calls() and ProgramBody() take these to find or shape
// the answers for one endpoint.
const char kLogin[] = "app/v1.0/login";
const char kLogout[] = "app/v1.0/logout";
const char kUserInfo[] = "app/v1.0/user_info";

// A clock the tests move by hand.
time_t g_now = 1700000000;
// Every session in these tests is given this clock, so the time saved at sign-in and the expiry
// check both compare against g_now.
time_t TestClock() {
  return g_now;
}

class AccountTest : public ProtectionServiceTest {
 protected:
  void SetUp() override {
    ProtectionServiceTest::SetUp();
    // g_now is global and some tests move it, so each test starts from the same instant before the
    // clock is installed.
    g_now = 1700000000;
    session.SetClockForTesting(TestClock);
  }
  // Sets both fields on every call because a sign-in clears the password afterwards. Results seen
  // below: 0 on success, -1 when the service refuses, -4 when the answer gives nothing usable.
  int SignIn(const wchar_t* user = L"tester", const wchar_t* password = L"secret123") {
    session.SetUsername(user);
    session.SetPassword(password);
    return session.Login();
  }
  // A second object reads only what was saved, as the next start would.
  bool RestoreInFreshSession() {
    // A new object has no members set, so anything it holds after RestoreLogin came from the saved
    // rows and the service.
    AccountSession fresh;
    fresh.SetClockForTesting(TestClock);
    return fresh.RestoreLogin();
  }

  AccountSession session;
};

TEST_F(AccountTest, SignInSavesAProtectedTokenAndRestores) {
  ASSERT_EQ(0, SignIn());
  EXPECT_EQ(L"1001", session.GetUserId());
  EXPECT_EQ(L"vip", session.GetUserGroup());
  EXPECT_TRUE(session.CanSelectNode());
  std::wstring token = session.GetToken();
  ASSERT_FALSE(token.empty());

  // The sign-in time is saved as the decimal text of the clock's value at sign-in.
  EXPECT_EQ(L"1700000000", Info(L"vpnlogintime"));
  EXPECT_EQ(L"tester", Info(L"vpnusername"));
  EXPECT_EQ(L"1001", Info(L"vpnuserid"));
  EXPECT_EQ(L"vip", Info(L"vpnusertype"));
  EXPECT_EQ(L"1", Info(L"vpncanselect"));
  std::wstring stored = Info(L"vpnusertoken");
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(std::wstring::npos, stored.find(token)) << "the token is never stored in the clear";

  // Exactly one login request, carrying the plain credentials and the client type.
  Json::Value login = Calls(kLogin);
  ASSERT_EQ(1u, login.size());
  EXPECT_EQ("tester", Field(login[0], "username"));
  EXPECT_EQ("secret123", Field(login[0], "password"));
  EXPECT_EQ("PC", Field(login[0], "type"));

  // Restoring asks user_info with the saved id, checked below, and the profile name comes from
  // that answer.
  AccountSession fresh;
  fresh.SetClockForTesting(TestClock);
  ASSERT_TRUE(fresh.RestoreLogin());
  EXPECT_EQ(token, fresh.GetToken());
  EXPECT_EQ(L"tester", fresh.GetUsername());
  EXPECT_EQ(L"vip", fresh.GetUserGroup());
  EXPECT_TRUE(fresh.CanSelectNode());
  EXPECT_EQ(L"测试用户", fresh.GetProfileName());
  Json::Value info = Calls(kUserInfo);
  ASSERT_EQ(1u, info.size());
  EXPECT_EQ("1001", Field(info[0], "id"));
  EXPECT_FALSE(Field(info[0], "language").empty());
}

TEST_F(AccountTest, ThePasswordIsGoneAfterTheRequest) {
  ASSERT_EQ(0, SignIn());
  // Signing in again without setting it anew sends no password.
  session.SetUsername(L"tester");
  // The request still goes out with an empty password field, and the service refuses it.
  EXPECT_EQ(-1, session.Login());
  Json::Value login = Calls(kLogin);
  ASSERT_EQ(2u, login.size());
  EXPECT_EQ("", Field(login[1], "password"));
}

TEST_F(AccountTest, FailedSignInsChangeNothing) {
  // Only the service's refusal is -1; an answer that gives nothing to go on
  // is -4, and says nothing about the password.
  struct Case {
    const char* what;
    const char* body;  // programmed answer; null: the service's own
    const wchar_t* password;
    int result;
  } cases[] = {
      {"wrong password", nullptr, L"wrong", -1},
      {"code 500", R"({"code":500,"message":"busy"})", L"secret123", -1},
      {"no id", R"({"code":200,"data":{"token":"t0k","user_group":"vip","select_permission":true}})",
       L"secret123", -4},
      {"no token", R"({"code":200,"data":{"id":7,"user_group":"vip"}})", L"secret123", -4},
      {"empty token", R"({"code":200,"data":{"id":7,"token":""}})", L"secret123", -4},
      {"id as text", R"({"code":200,"data":{"id":"7","token":"t0k"}})", L"secret123", -4},
      {"not JSON", "Service Unavailable", L"secret123", -4},
  };
  for (const Case& c : cases) {
    // A null body leaves the service's own answer, so the "wrong password" case is a real refusal.
    // Each later case programs over the one before.
    if (c.body) {
      ASSERT_TRUE(ProgramBody(kLogin, c.body)) << c.what;
    }
    EXPECT_EQ(c.result, SignIn(L"tester", c.password)) << c.what;
    EXPECT_EQ(L"", session.GetToken()) << c.what;
    EXPECT_EQ(L"", session.GetUserId()) << c.what;
    // A failed sign-in writes no rows at all. A sign-out, by contrast, leaves "0" and empty
    // values.
    EXPECT_EQ(L"<none>", Info(L"vpnlogintime")) << c.what;
    EXPECT_EQ(L"<none>", Info(L"vpnusertoken")) << c.what;
  }
  // With no service there is no answer at all, which also gives -4. Since nothing was ever saved,
  // a restore finds nothing.
  service.Stop();
  EXPECT_EQ(-4, SignIn()) << "no service";
  EXPECT_FALSE(RestoreInFreshSession());
}

TEST_F(AccountTest, ASavedSignInTheServiceCannotConfirmIsToldApartFromOneItRefused) {
  struct Case {
    const char* what;
    const char* userInfo;  // programmed user_info answer; null: the service's own
    bool stopService;
    long long offset;  // seconds after the sign-in
    AccountSession::SavedLogin state;
  } cases[] = {
      {"confirmed", nullptr, false, 0, AccountSession::SavedLogin::kRestored},
      {"refused", R"({"code":401,"message":"bad token"})", false, 0, AccountSession::SavedLogin::kNone},
      {"not JSON", "Bad Gateway", false, 0, AccountSession::SavedLogin::kUnconfirmed},
      {"no profile", R"({"code":200,"data":[]})", false, 0, AccountSession::SavedLogin::kUnconfirmed},
      {"service down", nullptr, true, 0, AccountSession::SavedLogin::kUnconfirmed},
      {"service down, sign-in lapsed", nullptr, true, 43201, AccountSession::SavedLogin::kNone},
  };
  for (const Case& c : cases) {
    // An earlier case may have stopped the service. After a restart its URL is set again as the
    // API address.
    ASSERT_TRUE(service.IsRunning() || service.Start()) << service.Error();
    Config::Instance()->Set(L"app/apiurl", service.Url());
    // Each case signs in at the same instant, so the offset below is measured from it.
    g_now = 1700000000;
    ASSERT_EQ(0, SignIn()) << c.what;
    if (c.userInfo) {
      ASSERT_TRUE(ProgramBody(kUserInfo, c.userInfo)) << c.what;
    }
    if (c.stopService) service.Stop();
    // 43201 seconds is one past twelve hours. With the service down, an expired sign-in is kNone
    // rather than kUnconfirmed.
    g_now += c.offset;
    // A second object, as the next start would have it.
    AccountSession fresh;
    fresh.SetClockForTesting(TestClock);
    // A sentinel that CheckSavedLogin overwrites only in the unconfirmed case, where it hands back
    // the saved username.
    std::wstring name = L"<untold>";
    EXPECT_EQ(c.state, fresh.CheckSavedLogin(&name)) << c.what;
    bool unconfirmed = c.state == AccountSession::SavedLogin::kUnconfirmed;
    EXPECT_EQ(unconfirmed ? L"tester" : L"<untold>", name) << c.what;
    // The members hold the account only once the service confirmed it.
    bool restored = c.state == AccountSession::SavedLogin::kRestored;
    EXPECT_EQ(restored ? L"tester" : L"", fresh.GetUsername()) << c.what;
    EXPECT_EQ(restored, !fresh.GetToken().empty()) << c.what;
    // The sign-in is kept for a later try while it is unconfirmed.
    EXPECT_EQ(L"1700000000", Info(L"vpnlogintime")) << c.what;
  }
}

TEST_F(AccountTest, SignInWithoutSelectPermissionStoresZero) {
  // The answer lacks select_permission, so node selection is off and saved as "0".
  ASSERT_TRUE(ProgramBody(kLogin, R"({"code":200,"data":{"id":1001,"token":"abc","user_group":"free"}})"));
  ASSERT_EQ(0, SignIn());
  EXPECT_FALSE(session.CanSelectNode());
  EXPECT_EQ(L"0", Info(L"vpncanselect"));
}

TEST_F(AccountTest, SavedSignInLastsTwelveHours) {
  ASSERT_EQ(0, SignIn());
  struct Case {
    long long offset;  // seconds after the sign-in
    bool restores;
  } cases[] = {{0, true}, {43200, true}, {43201, false}, {86400, false}, {-3600, true}};
  for (const Case& c : cases) {
    g_now = 1700000000 + c.offset;
    EXPECT_EQ(c.restores, RestoreInFreshSession()) << "offset " << c.offset;
  }
}

TEST_F(AccountTest, IncompleteSavedSignInsDoNotRestore) {
  ASSERT_EQ(0, SignIn());
  struct Case {
    const wchar_t* key;
    const wchar_t* value;
    bool restores;
  } cases[] = {
      {L"vpnlogintime", L"0", false}, {L"vpnlogintime", L"soon", false}, {L"vpnuserid", L"", false},
      {L"vpnusername", L"", false},   {L"vpnusertoken", L"", false},     {L"vpnusertype", L"", true},
  };
  for (const Case& c : cases) {
    // Each case corrupts one row and then puts the saved value back, so every later case starts
    // from a complete sign-in. An empty user type alone still restores.
    std::wstring saved = Info(c.key);
    ASSERT_EQ(0, Database::Instance()->SetInfo(c.key, c.value));
    EXPECT_EQ(c.restores, RestoreInFreshSession()) << std::string(c.key, c.key + wcslen(c.key));
    ASSERT_EQ(0, Database::Instance()->SetInfo(c.key, saved));
  }
  // Deleting the row differs from emptying it: a missing vpncanselect row blocks the restore.
  ASSERT_GE(Database::Instance()->Exec(L"delete from info where key='vpncanselect';"), 0);
  EXPECT_FALSE(RestoreInFreshSession()) << "a missing row";
}

TEST_F(AccountTest, TokenStoredInTheClearIsNoSignIn) {
  ASSERT_EQ(0, SignIn());
  std::wstring token = session.GetToken();
  // The log is cleared so the count below holds only requests made by the restore attempts.
  ASSERT_TRUE(service.ClearRequests());
  for (const std::wstring& stored : {token, std::wstring(L"dG9rZW4=")}) {
    ASSERT_EQ(0, Database::Instance()->SetInfo(L"vpnusertoken", stored));
    EXPECT_FALSE(RestoreInFreshSession());
  }
  EXPECT_EQ(0u, Calls(kUserInfo).size()) << "the stored text is never sent as a token";
}

TEST_F(AccountTest, ServerThatForgotTheTokenEndsTheSignIn) {
  ASSERT_EQ(0, SignIn());
  Json::Value state;
  // An empty sessions list leaves the service with no record of the token, so user_info refuses it
  // and the restore fails.
  state["sessions"] = Json::Value(Json::arrayValue);
  ASSERT_TRUE(service.SetState(state));
  EXPECT_FALSE(RestoreInFreshSession());
}

TEST_F(AccountTest, SignOutAlwaysForgetsTheLocalSignIn) {
  struct Case {
    const char* what;
    const char* body;  // programmed logout answer; null: the service's own
    bool stopService;
    bool confirmed;
  } cases[] = {
      {"service confirms", nullptr, false, true},
      {"code 500", R"({"code":500,"message":"busy"})", false, false},
      {"not JSON", "oops", false, false},
      {"service down", nullptr, true, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(service.IsRunning() || service.Start()) << service.Error();
    Config::Instance()->Set(L"app/apiurl", service.Url());
    ASSERT_EQ(0, SignIn()) << c.what;
    if (c.body) {
      ASSERT_TRUE(ProgramBody(kLogout, c.body)) << c.what;
    }
    if (c.stopService) service.Stop();
    // Starts at the opposite of the expected value, so the check below proves Logout wrote it.
    bool confirmed = !c.confirmed;
    // Logout returns 0 whatever the service does; only the out-parameter tells whether the service
    // confirmed.
    EXPECT_EQ(0, session.Logout(&confirmed)) << c.what;
    EXPECT_EQ(c.confirmed, confirmed) << c.what;
    // Sign-out overwrites the rows with "0" and empty text rather than deleting them.
    EXPECT_EQ(L"0", Info(L"vpnlogintime")) << c.what;
    EXPECT_EQ(L"", Info(L"vpnusertoken")) << c.what;
    EXPECT_EQ(L"", Info(L"vpnuserid")) << c.what;
    EXPECT_EQ(L"", session.GetToken()) << c.what;
    EXPECT_FALSE(RestoreInFreshSession()) << c.what;
  }
}

TEST_F(AccountTest, RegistrationNeverSignsIn) {
  // The non-ASCII name and the password containing & and = must reach the service unchanged in
  // their fields.
  EXPECT_EQ(0, session.Register(L"新用户", L"pa&ss=word"));
  EXPECT_EQ(L"<none>", Info(L"vpnlogintime"));
  EXPECT_EQ(L"", session.GetToken());
  Json::Value calls = Calls("app/v1.0/register");
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("新用户", Field(calls[0], "username"));
  EXPECT_EQ("pa&ss=word", Field(calls[0], "password"));
  EXPECT_EQ("维洛浏览器", Field(calls[0], "brand"));
  // The name is taken now.
  EXPECT_EQ(-1, session.Register(L"新用户", L"other"));
  // The new account can sign in.
  EXPECT_EQ(0, SignIn(L"新用户", L"pa&ss=word"));
}

}  // namespace
