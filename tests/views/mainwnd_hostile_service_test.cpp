// The main window's start against a hostile web service: its answers nest
// too deep, trickle or never end. What the window asks the service on the
// main thread as it starts (restoring the saved sign-in, the mirror list)
// gives up within its deadline, and the window comes up signed out with
// the mirror list as it was.

#include <string>

#include "base/languagemanager.h"
#include "data/database.h"
#include "net/accountsession.h"
#include "net/webapi.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

// The engine starts once a process: each kind of answer has a test of its
// own.
class MainWndHostileServiceTest : public MainWndTest {
 protected:
  void SetUp() override {
    MainWndTest::SetUp();
    if (HasFatalFailure()) return;
    // A sign-in saved while the service was good.
    AccountSession* session = AccountSession::Instance();
    session->SetUsername(L"tester");
    session->SetPassword(L"secret123");
    ASSERT_EQ(0, session->Login());
    ASSERT_TRUE(session->RestoreLogin());
    SetWebApiBoundsForTesting(800, 800, 256 * 1024);
  }
  void TearDown() override {
    m_service.Hostile("off");
    SetWebApiBoundsForTesting(0, 0, 0);
    AccountSession::Instance()->Logout();
    MainWndTest::TearDown();
  }

  // Starts the window against the service answering as |mode| says.
  void ExpectTheWindowComesUpSignedOut(const char* mode) {
    ASSERT_TRUE(m_service.ClearRequests());
    ASSERT_TRUE(m_service.Hostile(mode));
    CreateWindowAndWait();
    if (HasFatalFailure()) return;
    // Both calls of the start met the hostile answers.
    EXPECT_LE(1u, m_service.RequestsTo("/app/v1.0/user_info").size());
    EXPECT_LE(1u, m_service.RequestsTo("/app/v1.0/domain_list").size());
    // The button shows a user who is not signed in; the mirror list stays
    // empty and asks again from the start next time.
    EXPECT_EQ(LanguageManager::Instance()->GetString(L"protect/btntip_leftopen"),
              std::wstring(Control(L"protect_btn")->GetToolTip()));
    EXPECT_EQ(L"0", Info(L"domainlist_latesttime"));
    EXPECT_EQ(0, Database::Instance()->Query("SELECT id FROM domainlist;", nullptr, nullptr));
    // The saved sign-in is still there for a later start with a good service.
    EXPECT_EQ(L"1001", Info(L"vpnuserid"));
    ASSERT_TRUE(m_service.Hostile("off"));
    EXPECT_TRUE(AccountSession::Instance()->RestoreLogin());
  }

  std::wstring Info(const std::wstring& key) {
    std::wstring value;
    return Database::Instance()->GetInfo(key, &value) == 0 ? value : L"<none>";
  }
};

TEST_F(MainWndHostileServiceTest, AnswersNestedTooDeep) {
  ExpectTheWindowComesUpSignedOut("deep");
}

TEST_F(MainWndHostileServiceTest, AnswersThatTrickle) {
  ExpectTheWindowComesUpSignedOut("trickle");
}

TEST_F(MainWndHostileServiceTest, AnswersThatNeverEnd) {
  ExpectTheWindowComesUpSignedOut("endless");
}

}  // namespace
