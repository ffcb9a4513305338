// Every web-API call of the browser against a hostile service: answers
// nested far deeper than any answer goes, members of the wrong kind, and
// answers that trickle or never end. Each call comes back with its failure
// result, what it kept stays as it was, and the process stays up.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/database.h"
#include "net/accountsession.h"
#include "net/domainlistmanager.h"
#include "net/updater.h"
#include "net/webapi.h"
#include "tests/net/protection_fixture.h"

namespace {

// One call of the browser: the endpoint it reaches, what it does, and the
// result it gives when the service's answer is of no use.
struct ApiCall {
  const char* endpoint;  // as the service names it, "app/v1.0/login"
  const char* what;
  std::function<int()> run;
  int failure;
};

class HostileServiceTest : public ProtectionServiceTest {
 protected:
  void SetUp() override {
    ProtectionServiceTest::SetUp();
    if (HasFatalFailure()) return;
    session.SetAutoMeasurePingsForTesting(false);
    // What a good service gave first: a sign-in, the node lists, the white
    // list, the mirror list and the newest version.
    ASSERT_EQ(0, SignIn());
    ASSERT_EQ(0, session.FetchNodeList());
    ASSERT_EQ(0, session.FetchAnonymousNodeList());
    ASSERT_EQ(0, session.LoadWhiteList());
    ASSERT_EQ(0, DomainListManager().Sync());
    std::wstring version, url;
    ASSERT_EQ(0, Updater().CheckVersion(&version, &url));
    kept = Kept();
    ASSERT_TRUE(service.ClearRequests());
  }
  void TearDown() override {
    SetWebApiBoundsForTesting(0, 0, 0);
    ProtectionServiceTest::TearDown();
  }

  int SignIn() {
    session.SetUsername(L"tester");
    session.SetPassword(L"secret123");
    return session.Login();
  }

  // The service good again, and the user signed in again (the last call
  // signs out).
  void Recover() {
    ASSERT_TRUE(service.Hostile("off"));
    SetWebApiBoundsForTesting(0, 0, 0);
    ASSERT_EQ(0, SignIn());
    ASSERT_EQ(kept, Kept());
  }

  // What the calls must leave as it was.
  std::vector<std::wstring> Kept() {
    std::vector<std::wstring> state;
    state.push_back(Info(L"vpnuserid") + L"|" + Info(L"domainlist_latesttime"));
    state.push_back(std::to_wstring(session.GetNodeList().size()) + L" nodes");
    state.push_back(session.GetAnonymousNode().Get(L"id"));
    for (const std::wstring& domain : session.GetWhiteList()) state.push_back(domain);
    state.push_back(Updater().GetUpdateVer());
    Database::Instance()->Query(
        "select id from domainlist;",
        [](int nrow, int ncol, char** table, void* user) {
          for (int row = 1; row <= nrow; ++row) {
            const char* id = table[row * ncol];
            static_cast<std::vector<std::wstring>*>(user)->push_back(L"row " +
                                                                     std::wstring(id, id + strlen(id)));
          }
        },
        &state);
    return state;
  }

  // Every call that reaches the service, each with its failure result. The
  // sign-out comes last: it forgets the saved sign-in the others use.
  std::vector<ApiCall> EveryCall() {
    AccountSession* s = &session;
    return {
        // No usable answer is no refusal of the password.
        {"app/v1.0/login", "sign-in", [this] { return SignIn(); }, -4},
        {"app/v1.0/register", "registration", [s] { return s->Register(L"newcomer", L"pw"); }, -1},
        {"app/v1.0/user_info", "user info", [s] { return s->FetchUserInfo(s->GetUserId(), s->GetToken()); },
         -1},
        {"app/v1.0/user_info", "restoring the sign-in", [s] { return s->RestoreLogin() ? 0 : -1; }, -1},
        {"app/v1.2/user_node_list", "node list", [s] { return s->FetchNodeList(); }, -1},
        {"app/v1.1/no_login_user_node_list", "anonymous node list",
         [s] { return s->FetchAnonymousNodeList(); }, -1},
        {"app/v1.0/connection_vpn_node", "connecting a node", [s] { return s->ConnectNode(L"11"); }, -1},
        {"app/v1.0/connection_vpn_node", "connecting the first node", [s] { return s->ConnectFirstNode(); },
         -1},
        {"app/v1.0/no_login_connection_vpn_node", "connecting the anonymous node",
         [s] { return s->ConnectAnonymousNode(L"31"); }, -1},
        {"app/v1.1/no_login_user_node_list", "connecting anonymously", [s] { return s->ConnectAnonymous(); },
         -1},
        // The cancels reset the local state whatever the service says.
        {"app/v1.0/cancel_connection", "cancelling", [s] { return s->CancelConnection(); }, 0},
        {"app/v1.0/no_login_cancel_connection", "cancelling anonymously",
         [s] { return s->CancelAnonymousConnection(); }, 0},
        // Only a refusal ends the time; an answer of no use does not.
        {"app/v1.0/check_duration", "checking the time left", [s] { return s->CheckDuration() ? 1 : 0; }, 1},
        // A white list that did not come keeps the one loaded before.
        {"app/v1.0/list_web_url", "white list", [s] { return s->LoadWhiteList(); }, 0},
        {"app/v1.0/domain_list", "mirror list", [] { return DomainListManager().Sync(); }, -1},
        {"app/v1.0/version", "version check",
         [] {
           std::wstring version, url;
           return Updater().CheckVersion(&version, &url);
         },
         -1},
        {"app/v1.0/version", "update tick", [] { return Updater().UpdateTick(); }, -1},
        {"app/v1.0/log_client_launch", "launch report", [] { return Updater().LaunchLog(); }, -1},
        {"app/v1.0/logout", "sign-out",
         [s] {
           bool confirmed = true;
           s->Logout(&confirmed);
           return confirmed ? 0 : -1;
         },
         -1},
    };
  }

  // Runs every call against the service as it is now: each gives its
  // failure result after asking the service, and nothing kept changes
  // (the sign-out aside, which forgets the sign-in whatever is answered).
  void ExpectEveryCallFails() {
    for (const ApiCall& call : EveryCall()) {
      SCOPED_TRACE(call.what);
      ASSERT_TRUE(service.ClearRequests());
      EXPECT_EQ(call.failure, call.run());
      EXPECT_LE(1u, Calls(call.endpoint).size()) << "the service was never asked";
      if (std::string(call.endpoint) != "app/v1.0/logout") {
        EXPECT_EQ(kept, Kept());
      }
    }
  }

  AccountSession session;
  std::vector<std::wstring> kept;
};

TEST_F(HostileServiceTest, AnswersNestedTooDeepAreNotParsed) {
  for (int depth : {1001, kWebApiMaxDepth + 1}) {
    SCOPED_TRACE(depth);
    Json::Value setting;
    setting["depth"] = depth;
    ASSERT_TRUE(service.Hostile("deep", setting));
    ExpectEveryCallFails();
    Recover();
  }
}

TEST_F(HostileServiceTest, MembersOfTheWrongKindAreNotParsed) {
  struct Case {
    const char* endpoint;
    const char* answer;  // a web-API answer with code 200
  } cases[] = {
      // A text where a number is, an object where a text is, and the like.
      {"app/v1.0/login", R"({"code":200,"data":{"id":"1001","token":"t"}})"},
      {"app/v1.0/login", R"({"code":200,"data":{"id":1001,"token":{"t":1}}})"},
      {"app/v1.0/login", R"({"code":200,"data":{"id":1001,"token":"t","user_group":{"vip":1}}})"},
      {"app/v1.0/login", R"({"code":200,"data":{"id":1001,"token":"t","select_permission":"1"}})"},
      {"app/v1.0/login", R"({"code":200,"data":[1001,"t"]})"},
      {"app/v1.0/user_info", R"({"code":200,"data":{"name":{"first":"a"}}})"},
      {"app/v1.0/user_info", R"({"code":200,"data":{"name":"a","profile_photo":[1]}})"},
      {"app/v1.0/user_info", R"({"code":200,"data":"name"})"},
      {"app/v1.2/user_node_list",
       R"({"code":200,"data":[{"id":"11","country_id":1,"country":"c","ip":"x","area":"y","port":1,"status":1}]})"},
      {"app/v1.2/user_node_list",
       R"({"code":200,"data":[{"id":11,"country_id":1,"country":"c","ip":"x","area":{},"port":1,"status":1}]})"},
      {"app/v1.2/user_node_list", R"({"code":200,"data":["node"]})"},
      {"app/v1.1/no_login_user_node_list",
       R"({"code":200,"data":[{"id":31,"country_id":3,"country":7,"ip":"x","area":"y","port":1,"status":1}]})"},
      {"app/v1.0/connection_vpn_node", R"({"code":200,"data":{"proxy_token":{"t":1}}})"},
      {"app/v1.0/connection_vpn_node", R"({"code":200,"data":{"proxy_token":12345}})"},
      {"app/v1.0/no_login_connection_vpn_node", R"({"code":200,"data":["token"]})"},
      {"app/v1.0/list_web_url", R"({"code":200,"data":[{"domain":{"d":1}}]})"},
      {"app/v1.0/list_web_url", R"({"code":200,"data":{"domain":"example.com"}})"},
      {"app/v1.0/list_web_url", R"({"code":200,"data":["example.com"]})"},
      {"app/v1.0/domain_list", R"({"code":200,"data":{"max_time":"1","domain_list":[]}})"},
      {"app/v1.0/domain_list", R"({"code":200,"data":{"max_time":1,"domain_list":{"id":1}}})"},
      {"app/v1.0/domain_list",
       R"({"code":200,"data":{"max_time":1,"domain_list":[{"id":"9","action":1,"source_id":1,"source_status":1,)"
       R"("source_url":"a","target_id":1,"target_status":1,"target_url":"b"}]}})"},
      {"app/v1.0/version", R"({"code":200,"data":{"version":6,"url":"http://127.0.0.1/i.exe"}})"},
      {"app/v1.0/version", R"({"code":200,"data":{"version":"6.0.0","url":{"href":"x"}}})"},
      {"app/v1.0/version", R"({"code":200,"data":"6.0.0"})"},
      {"app/v1.0/log_client_launch", R"({"code":"200"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    bool ran = false;
    for (const ApiCall& call : EveryCall()) {
      // The calls that read what this answer gets wrong.
      if (std::string(call.endpoint) != c.endpoint || call.failure == 0 || call.failure == 1) continue;
      SCOPED_TRACE(call.what);
      ASSERT_TRUE(service.Unprogram(PathOf(c.endpoint)));
      ASSERT_TRUE(ProgramBody(c.endpoint, c.answer, 100));
      EXPECT_EQ(call.failure, call.run());
      EXPECT_EQ(kept, Kept());
      ran = true;
    }
    ASSERT_TRUE(service.Unprogram(PathOf(c.endpoint)));
    // The white list's failure result is its old list.
    if (std::string(c.endpoint) == "app/v1.0/list_web_url") {
      ASSERT_TRUE(ProgramBody(c.endpoint, c.answer, 1));
      EXPECT_EQ(0, session.LoadWhiteList());
      EXPECT_EQ(kept, Kept());
      ran = true;
    }
    EXPECT_TRUE(ran);
  }
  // The session still works with good answers.
  Recover();
  EXPECT_EQ(0, session.FetchNodeList());
}

TEST_F(HostileServiceTest, TricklingAnswersEndAtTheirDeadline) {
  // A head that trickles and a service that never answers end the same way
  // (wininetclient_bounds_test.cpp).
  SetWebApiBoundsForTesting(600, 600, 0);
  ASSERT_TRUE(service.Hostile("trickle"));
  ExpectEveryCallFails();
  Recover();
}

TEST_F(HostileServiceTest, EndlessAnswersStopAtTheCap) {
  // The deadline far off: only the cap can end these answers in time.
  SetWebApiBoundsForTesting(60000, 60000, 256 * 1024);
  ASSERT_TRUE(service.Hostile("endless"));
  ExpectEveryCallFails();
  Recover();
}

}  // namespace
