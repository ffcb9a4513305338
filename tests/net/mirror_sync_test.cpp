/*
 * Drives DomainListManager::Sync against the local service's domain_list endpoint. SetChanges puts
 * a change list into the service state, Sync fetches it, applies it to the domainlist table and
 * stores the newest time. FindMirror, GetLatestTime and a row count then check the result. Calls
 * reads the service's request log to show which latest_time each request sent. The tests cover
 * incremental inserts (action 1), updates (2) and deletes (3), a replayed insert, a batch that
 * fails partway and must be undone as a whole, malformed answers, an empty list, the user-centre
 * placeholder and addresses that do not decrypt.
 */
#include <string>
#include <vector>

#include "data/database.h"
#include "net/domainlistmanager.h"
#include "tests/net/protection_fixture.h"

namespace {

// Used both to read this endpoint's requests from the log and to program its answer directly.
const char kDomainList[] = "app/v1.0/domain_list";

// Every change reuses id as source_id and target_id, and source_status is always 1. targetStatus
// defaults to 1, a usable row.
Json::Value Change(int time, int id, int action, const std::string& source, const std::string& target,
                   int targetStatus = 1) {
  Json::Value change;
  change["time"] = time;
  change["id"] = id;
  change["action"] = action;
  change["source_id"] = id;
  change["source_status"] = 1;
  change["source_url"] = source;
  change["target_id"] = id;
  change["target_status"] = targetStatus;
  change["target_url"] = target;
  return change;
}

class MirrorSyncTest : public ProtectionServiceTest {
 protected:
  void SetChanges(const std::vector<Json::Value>& changes) {
    Json::Value state;
    // Set to an explicit array, so an empty vector still sends a list rather than a null.
    state["domain_changes"] = Json::Value(Json::arrayValue);
    for (const Json::Value& change : changes) state["domain_changes"].append(change);
    ASSERT_TRUE(service.SetState(state));
  }
  std::wstring Mirror(const std::wstring& url) {
    std::wstring out;
    return manager.FindMirror(&out, url) ? out : L"<none>";
  }
  // With no callback, Query's return value is read as the number of matching rows.
  int Rows() { return Database::Instance()->Query("select id from domainlist;", nullptr, nullptr); }

  DomainListManager manager;
};

TEST_F(MirrorSyncTest, IncrementalChangesInsertUpdateAndDelete) {
  SetChanges({Change(100, 1, 1, "http://a.example.com", "http://m1.mirror.net"),
              Change(100, 2, 1, "http://b.example.com", "http://m2.mirror.net"),
              Change(100, 3, 1, "http://c.example.org", "http://m3.mirror.net")});
  // Sync returns 0 on success and -1 on failure, as the later tests show.
  ASSERT_EQ(0, manager.Sync());
  EXPECT_EQ(L"100", manager.GetLatestTime());
  EXPECT_EQ(3, Rows());
  EXPECT_EQ(L"http://m2.mirror.net/x", Mirror(L"http://b.example.com/x"));
  EXPECT_EQ(L"http://m3.mirror.net/", Mirror(L"http://c.example.org/"));

  // The second round brings only what changed after the stored time.
  SetChanges({Change(100, 1, 1, "http://a.example.com", "http://m1.mirror.net"),
              Change(200, 2, 2, "http://b.example.com", "http://new2.mirror.net"),
              Change(200, 3, 3, "http://c.example.org", "http://m3.mirror.net"),
              Change(200, 4, 4, "http://d.example.org", "http://m4.mirror.net")});
  ASSERT_EQ(0, manager.Sync());
  EXPECT_EQ(L"200", manager.GetLatestTime());
  EXPECT_EQ(L"http://new2.mirror.net/x", Mirror(L"http://b.example.com/x"));
  EXPECT_EQ(L"<none>", Mirror(L"http://c.example.org/"));
  EXPECT_EQ(L"<none>", Mirror(L"http://d.example.org/")) << "action 4 is neither insert, update nor delete";
  // Rows 1 and 2 remain: row 3 was deleted and row 4, with action 4, was never stored.
  EXPECT_EQ(2, Rows());

  Json::Value calls = Calls(kDomainList);
  ASSERT_EQ(2u, calls.size());
  // The first request starts from "0"; the second sends the time stored by the first Sync.
  EXPECT_EQ("0", Field(calls[0], "latest_time"));
  EXPECT_EQ("100", Field(calls[1], "latest_time"));
  // These form fields are sent with each request; only their values in the second call are
  // checked.
  EXPECT_EQ("3", Field(calls[1], "platform"));
  EXPECT_EQ("0", Field(calls[1], "client_version"));
  EXPECT_EQ("维洛浏览器", Field(calls[1], "brand"));
}

// The service may send an insert again (a replay after a lost answer): the
// stored row takes the new values, and the list goes on from the new time.
TEST_F(MirrorSyncTest, ReplayedInsertReplacesItsRow) {
  SetChanges({Change(100, 1, 1, "http://a.example.com", "http://m1.mirror.net"),
              Change(100, 2, 1, "http://b.example.com", "http://m2.mirror.net")});
  ASSERT_EQ(0, manager.Sync());
  // Row 2 arrives again as an insert, now at time 300. It replaces the stored row instead of
  // adding a second one, which gives 3 rows (1, 2, 3).
  SetChanges({Change(100, 1, 1, "http://a.example.com", "http://m1.mirror.net"),
              Change(300, 2, 1, "http://b.example.com", "http://again.mirror.net"),
              Change(300, 3, 1, "http://c.example.org", "http://m3.mirror.net")});
  ASSERT_EQ(0, manager.Sync());
  EXPECT_EQ(L"300", manager.GetLatestTime());
  EXPECT_EQ(L"http://again.mirror.net/", Mirror(L"http://b.example.com/"));
  EXPECT_EQ(L"http://m3.mirror.net/", Mirror(L"http://c.example.org/"));
  EXPECT_EQ(3, Rows());
  // The same batch once more changes nothing, and later changes still come.
  ASSERT_EQ(0, manager.Sync());
  SetChanges({Change(300, 2, 1, "http://b.example.com", "http://again.mirror.net"),
              Change(400, 4, 1, "http://d.example.org", "http://m4.mirror.net")});
  ASSERT_EQ(0, manager.Sync());
  EXPECT_EQ(L"400", manager.GetLatestTime());
  EXPECT_EQ(L"http://m4.mirror.net/", Mirror(L"http://d.example.org/"));
  // Rows 1 to 4, none of them duplicated by the replay.
  EXPECT_EQ(4, Rows());
  Json::Value calls = Calls(kDomainList);
  // Four Sync calls made four requests; the last one starts from 300.
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("300", Field(calls[3], "latest_time"));
}

TEST_F(MirrorSyncTest, FailingBatchKeepsTheOldListAndTime) {
  SetChanges({Change(100, 1, 1, "http://a.example.net", "http://m1.mirror.net"),
              Change(100, 2, 1, "http://b.example.com", "http://m2.mirror.net")});
  ASSERT_EQ(0, manager.Sync());
  // The database refuses the batch's last statement (as a full disk would):
  // the delete and the update before it may not stay either.
  ASSERT_GE(Database::Instance()->Exec(L"CREATE TEMP TRIGGER refuse_row BEFORE INSERT ON main.domainlist "
                                       L"WHEN NEW.id='13' BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
            0);
  SetChanges({Change(100, 1, 1, "http://a.example.net", "http://m1.mirror.net"),
              Change(300, 1, 3, "http://a.example.net", "http://m1.mirror.net"),
              Change(300, 2, 2, "http://b.example.com", "http://changed.mirror.net"),
              Change(300, 13, 1, "http://c.example.com", "http://m13.mirror.net")});
  // Time, mirrors and row count all match the state before this Sync, so the whole batch was
  // undone.
  EXPECT_EQ(-1, manager.Sync());
  EXPECT_EQ(L"100", manager.GetLatestTime());
  EXPECT_EQ(L"http://m1.mirror.net/", Mirror(L"http://a.example.net/"));
  EXPECT_EQ(L"http://m2.mirror.net/", Mirror(L"http://b.example.com/"));
  EXPECT_EQ(2, Rows());
  // The next round asks again from the same time, and succeeds once the
  // batch applies.
  ASSERT_GE(Database::Instance()->Exec(L"DROP TRIGGER temp.refuse_row;"), 0);
  // Because the failed Sync stored no time, this third request starts from 100 again. This time
  // the whole batch applies: row 1 is deleted, row 2 is changed and row 13 is inserted.
  EXPECT_EQ(0, manager.Sync());
  Json::Value calls = Calls(kDomainList);
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("100", Field(calls[2], "latest_time"));
  EXPECT_EQ(L"300", manager.GetLatestTime());
  EXPECT_EQ(L"<none>", Mirror(L"http://a.example.net/"));
  EXPECT_EQ(L"http://changed.mirror.net/", Mirror(L"http://b.example.com/"));
  EXPECT_EQ(L"http://m13.mirror.net/", Mirror(L"http://c.example.com/"));
}

// Each malformed answer must leave the stored time at 100 and the single row untouched. The cases
// cover wrong codes, non-JSON, wrong types and a max_time out of range.
TEST_F(MirrorSyncTest, BadAnswersChangeNothing) {
  SetChanges({Change(100, 1, 1, "http://a.example.net", "http://m1.mirror.net")});
  ASSERT_EQ(0, manager.Sync());
  struct Case {
    const char* what;
    const char* body;
  } cases[] = {
      {"code 403", R"({"code":403,"message":"no","data":{"max_time":500,"domain_list":[]}})"},
      {"code 500", R"({"code":500,"message":"no"})"},
      {"not JSON", "<html>busy</html>"},
      {"a list that is an object", R"({"code":200,"data":{"max_time":500,"domain_list":{}}})"},
      {"no max_time", R"({"code":200,"data":{"domain_list":[]}})"},
      {"an id that is text",
       R"({"code":200,"data":{"max_time":500,"domain_list":[{"id":"7","action":1,"source_id":1,)"
       R"("source_status":1,"source_url":"x","target_id":1,"target_status":1,"target_url":"y"}]}})"},
      {"an address that is a number",
       R"({"code":200,"data":{"max_time":500,"domain_list":[{"id":7,"action":1,"source_id":1,)"
       R"("source_status":1,"source_url":5,"target_id":1,"target_status":1,"target_url":"y"}]}})"},
      {"a number out of range", R"({"code":200,"data":{"max_time":1e300,"domain_list":[]}})"},
  };
  for (const Case& c : cases) {
    // The programmed body answers this endpoint in place of the state's change list.
    ASSERT_TRUE(ProgramBody(kDomainList, c.body)) << c.what;
    EXPECT_EQ(-1, manager.Sync()) << c.what;
    EXPECT_EQ(L"100", manager.GetLatestTime()) << c.what;
    EXPECT_EQ(1, Rows()) << c.what;
  }
  service.Stop();
  // With the service stopped the request itself fails, which is also reported as -1.
  EXPECT_EQ(-1, manager.Sync()) << "no service";
  EXPECT_EQ(L"100", manager.GetLatestTime());
}

TEST_F(MirrorSyncTest, EmptyListStillStoresTheTime) {
  Json::Value answer;
  answer["code"] = 200;
  answer["data"]["max_time"] = 12345;
  answer["data"]["domain_list"] = Json::Value(Json::arrayValue);
  ASSERT_TRUE(ProgramAnswer(kDomainList, answer));
  // A valid answer with no changes still succeeds and stores max_time.
  EXPECT_EQ(0, manager.Sync());
  EXPECT_EQ(L"12345", manager.GetLatestTime());
}

TEST_F(MirrorSyncTest, UserCentrePlaceholderIsStoredUnderTheBrowsersScheme) {
  // The placeholder comes in as the source address; the stored row uses the browser's own scheme
  // instead.
  SetChanges({Change(100, 1, 1, DomainListManager::kUserCenterPlaceholder, "http://uc.mirror.net")});
  ASSERT_EQ(0, manager.Sync());
  std::pair<std::string, std::string> stored;
  // table[ncol] is the first value of the first data row; both columns are stored sealed, so Open
  // unseals them before the check.
  Database::Instance()->Query(
      "select source_url, source_domain from domainlist where id='1';",
      [](int, int ncol, char** table, void* user) {
        auto* out = static_cast<std::pair<std::string, std::string>*>(user);
        out->first = table[ncol] ? table[ncol] : "";
        out->second = table[ncol + 1] ? table[ncol + 1] : "";
      },
      &stored);
  EXPECT_EQ("vexlo://usercenter", Open(stored.first));
  EXPECT_EQ("usercenter", Open(stored.second));
  // The mirror keeps the path that follows the placeholder host.
  EXPECT_EQ(L"http://uc.mirror.net/personal-center/Home", Mirror(L"vexlo://usercenter/personal-center/Home"));
}

TEST_F(MirrorSyncTest, RowsWithUndecryptableAddressesAreKeptWithoutDomain) {
  // The plain source address is empty, and the cipher field is not valid base64.
  Json::Value change = Change(100, 1, 1, "", "http://m1.mirror.net");
  change["source_url_cipher"] = "!!not base64!!";
  SetChanges({change});
  ASSERT_EQ(0, manager.Sync());
  // The sentinel shows whether the callback ran at all: it stays "<unread>" if no row matched.
  std::string domain = "<unread>";
  EXPECT_EQ(1, Database::Instance()->Query(
                   "select source_domain from domainlist where id='1';",
                   [](int, int ncol, char** table, void* user) {
                     *static_cast<std::string*>(user) = table[ncol] ? table[ncol] : "";
                   },
                   &domain));
  // Sync still succeeded and kept the row, but stored an empty source domain.
  EXPECT_EQ("", domain);
}

}  // namespace
