#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "data/sqlquote.h"
#include "tests/data/database_fixture.h"

namespace {

// The tables of steps 1 and 2 that the version-2 and version-3 files below
// need; written here by hand so the test does not lean on the code's own
// statements.
const char kInfoV1[] =
    "create table info (key varchar(128), value varchar(256));"
    "insert into info (key, value) values ('data_version', '1'),('search_engine', 'so'),('exit_clean', '1');"
    "create table domain_type (domain varchar(128), type integer, created_at integer, updated_at integer, "
    "primary key(domain));"
    "insert into domain_type (domain, type) values ('www.95599.cn', 2), ('bank.example', 2);";
const char kStep2Tables[] =
    "create table history (id integer PRIMARY KEY AUTOINCREMENT, url varchar(1024), realurl varchar(1024), "
    "is_map integer, title varchar(256), icon varchar(256), icondata blob, parent_id integer, "
    "created_at integer, updated_at integer);"
    "create table domainlist (id varchar(128) PRIMARY KEY, source_id varchar(128), source_status "
    "varchar(32), "
    "source_url varchar(256), source_domain varchar(256), target_id varchar(128), target_status varchar(32), "
    "target_url varchar(256), target_domain varchar(256));"
    "insert into info (key, value) values('domainlist_latesttime', '0'),('domainlist_enable', '1');";

// A file at version 2, as the release that knew two steps left it.
void MakeVersionTwoFile(const std::wstring& path) {
  RawDb raw(path);
  ASSERT_TRUE(raw.Exec(kInfoV1));
  ASSERT_TRUE(raw.Exec(kStep2Tables));
  ASSERT_TRUE(raw.Exec("update info set value='2' where key='data_version';"));
}

int CurrentVersionOf(const std::wstring& path) {
  Database db;
  if (db.Open(path) != 0) return -1;
  return db.CurrentVersion();
}

void CollectTable(int nrow, int ncol, char** table, void* user) {
  auto* seen = static_cast<std::vector<std::string>*>(user);
  for (int i = 0; i < (nrow + 1) * ncol; ++i) seen->push_back(table[i] ? table[i] : "<null>");
}

}  // namespace

TEST(Schema, FreshFileMigratesToLatestWithDefaultRows) {
  TempDir dir;
  std::wstring path = dir.File(L"zr.dat");
  Database db;
  ASSERT_EQ(0, db.Open(path));
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(0, db.CurrentVersion());
  EXPECT_EQ(4, Database::LatestVersion());
  ASSERT_EQ(0, db.Migrate());
  EXPECT_EQ(4, db.CurrentVersion());

  RawDb raw(path);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"data_version", "4"},
                                                   {"search_engine", "baidu"},
                                                   {"exit_clean", "0"},
                                                   {"domainlist_latesttime", "0"},
                                                   {"domainlist_enable", "1"}}),
            raw.Rows("SELECT key, value FROM info ORDER BY rowid;"));
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"baidu", "百度搜索", "Toolbar\\baidu_22px.png"},
                                                   {"so", "360搜索", "Toolbar\\360_22px.png"},
                                                   {"sogou", "搜狗搜索", "Toolbar\\sogou_22px.png"},
                                                   {"google", "谷歌搜索", "Toolbar\\google_22px.png"}}),
            raw.Rows("SELECT name, title, miniico FROM searchengine ORDER BY rowid;"));
  EXPECT_EQ("10", raw.Value("SELECT COUNT(*) FROM domain_type WHERE type = 2;"));
  EXPECT_EQ("10", raw.Value("SELECT COUNT(*) FROM domain_type;"));
  for (const char* table : {"info", "searchtext", "searchengine", "favority", "download", "picture",
                            "domainpic", "domain_type", "nodelist", "history", "domainlist"})
    EXPECT_TRUE(raw.HasTable(table)) << table;
  EXPECT_TRUE(raw.HasColumn("domainlist", "ttl"));

  // A bank host from the default rows opens in the IE engine.
  std::string bank = raw.Value("SELECT domain FROM domain_type LIMIT 1;");
  EXPECT_EQ(2, db.GetDomainType(Utf8ToWide(bank).c_str()));
}

TEST(Schema, VersionTwoFileRunsOnlyStepsThreeAndFour) {
  TempDir dir;
  std::wstring path = dir.File(L"zr.dat");
  ASSERT_NO_FATAL_FAILURE(MakeVersionTwoFile(path));
  Database db;
  ASSERT_EQ(0, db.Open(path));
  EXPECT_EQ(2, db.CurrentVersion());
  ASSERT_EQ(0, db.Migrate());
  EXPECT_EQ(4, db.CurrentVersion());

  RawDb raw(path);
  // Step 3 removed its host and nothing else; step 4 added the column.
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"bank.example"}}),
            raw.Rows("SELECT domain FROM domain_type;"));
  EXPECT_TRUE(raw.HasColumn("domainlist", "ttl"));
  // Steps 1 and 2 did not run again: their tables and rows are as they were.
  EXPECT_FALSE(raw.HasTable("searchengine"));
  EXPECT_EQ("so", raw.Value("SELECT value FROM info WHERE key='search_engine';"));
  EXPECT_EQ("1", raw.Value("SELECT COUNT(*) FROM info WHERE key='domainlist_enable';"));
}

TEST(Schema, VersionFourFileRunsNothing) {
  TempDir dir;
  std::wstring path = dir.File(L"zr.dat");
  {
    Database db;
    ASSERT_EQ(0, db.Open(path));
    ASSERT_EQ(0, db.Migrate());
  }
  {
    // A row that step 3 would delete and an extra info row that step 1 or 2
    // would collide with.
    RawDb raw(path);
    ASSERT_TRUE(raw.Exec("insert into domain_type (domain, type) values ('www.95599.cn', 2);"));
  }
  Database db;
  ASSERT_EQ(0, db.Open(path));
  EXPECT_EQ(4, db.CurrentVersion());
  EXPECT_EQ(0, db.Migrate());
  RawDb raw(path);
  EXPECT_EQ("1", raw.Value("SELECT COUNT(*) FROM domain_type WHERE domain='www.95599.cn';"));
  EXPECT_EQ("1", raw.Value("SELECT COUNT(*) FROM info WHERE key='data_version';"));
}

TEST(Schema, FailingStepRollsBackAndKeepsItsVersion) {
  struct Case {
    const char* name;
    std::string setup;
    int version;        // stored before and, since the step fails, after
    const char* table;  // a table the failing step creates before it fails
  };
  const Case cases[] = {
      // Step 2 creates history, then clashes with a domainlist made beforehand.
      {"clash in step 2",
       std::string(kInfoV1) + "create table domainlist (id text, note text);"
                              "insert into domainlist values ('keep', 'me');",
       1, "history"},
      // Step 4 adds a column that is already there.
      {"clash in step 4",
       std::string(kInfoV1) + kStep2Tables +
           "alter table domainlist add column ttl integer;"
           "update info set value='3' where key='data_version';",
       3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::wstring path = dir.File(L"zr.dat");
    {
      RawDb raw(path);
      ASSERT_TRUE(raw.Exec(c.setup));
    }
    Database db;
    ASSERT_EQ(0, db.Open(path));
    ASSERT_EQ(c.version, db.CurrentVersion());
    EXPECT_EQ(-1, db.Migrate());
    EXPECT_EQ(c.version, db.CurrentVersion());
    // The same file fails the same way on the next start, not half-migrated.
    EXPECT_EQ(-1, db.Migrate());
    EXPECT_EQ(c.version, db.CurrentVersion());

    RawDb raw(path);
    if (c.table) {
      EXPECT_FALSE(raw.HasTable(c.table));
    }
    if (c.version == 1) {
      EXPECT_EQ("0", raw.Value("SELECT COUNT(*) FROM info WHERE key LIKE 'domainlist%';"));
      EXPECT_EQ("me", raw.Value("SELECT note FROM domainlist WHERE id='keep';"));
    }
  }
}

TEST(Schema, UnreadableFilesReportFailureAndLoseNothing) {
  // Files that are no database at all are reported as damaged and stay byte
  // for byte as they were.
  const std::string garbage[] = {std::string(4096, '\x5a'), std::string("SQLite format 3\0garbage", 24)};
  for (const std::string& bytes : garbage) {
    TempDir dir;
    std::wstring path = dir.File(L"zr.dat");
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    Database db;
    if (db.Open(path) == 0) {  // failing to open is a fine answer too
      EXPECT_EQ(0, db.CurrentVersion());
      EXPECT_EQ(Database::kDamaged, db.Migrate());
    }
    EXPECT_TRUE(bytes == ReadFileBytes(path)) << "the file changed";
  }

  // A database whose info table lacks its version reads as version 0; the
  // migration cannot run on it and keeps its rows.
  TempDir dir;
  std::wstring path = dir.File(L"zr.dat");
  {
    RawDb raw(path);
    ASSERT_TRUE(
        raw.Exec("create table info (key varchar(128), value varchar(256));"
                 "insert into info values ('search_engine', 'google');"));
  }
  Database db;
  ASSERT_EQ(0, db.Open(path));
  EXPECT_EQ(0, db.CurrentVersion());
  EXPECT_EQ(-1, db.Migrate());
  RawDb raw(path);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"search_engine", "google"}}),
            raw.Rows("SELECT key, value FROM info;"));
  EXPECT_FALSE(raw.HasTable("searchtext"));
}

// A damaged file is kept under another name and a new file takes its
// place; a second damaged file never replaces the first one kept.
TEST(Schema, ADamagedFileIsKeptAsideAndANewOneStarted) {
  TempDir dir;
  const std::wstring path = dir.File(L"zr.dat");
  std::vector<std::wstring> kept;
  for (const std::string& bytes : {std::string(8192, '\x5a'), std::string(4096, '\xa5')}) {
    SCOPED_TRACE(kept.size());
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    Database db;
    ASSERT_EQ(0, db.Open(path));
    ASSERT_EQ(Database::kDamaged, db.Migrate());
    std::wstring keptAs;
    ASSERT_EQ(0, db.SetAsideAndStartAfresh(&keptAs));
    EXPECT_EQ(0u, keptAs.find(path + L".damaged-")) << WideToUtf8(keptAs);
    EXPECT_TRUE(bytes == ReadFileBytes(keptAs)) << "the kept file changed";
    kept.push_back(keptAs);

    // The new file is an empty database that migrates as any new one.
    EXPECT_EQ(0, db.CurrentVersion());
    ASSERT_EQ(0, db.Migrate());
    EXPECT_EQ(Database::LatestVersion(), db.CurrentVersion());
    EXPECT_EQ(L"baidu", [&db] {
      std::wstring value;
      db.GetInfo(L"search_engine", &value);
      return value;
    }());
  }
  ASSERT_EQ(2u, kept.size());
  EXPECT_NE(kept[0], kept[1]);
  EXPECT_EQ(std::string(8192, '\x5a'), ReadFileBytes(kept[0]));
}

TEST(Schema, ADamagedFileThatCannotBeMovedStaysWhereItIs) {
  TempDir dir;
  const std::wstring path = dir.File(L"zr.dat");
  const std::string bytes(4096, '\x5a');
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  Database db;
  ASSERT_EQ(0, db.Open(path));
  // Another program holds the file and lets nobody rename it.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  std::wstring keptAs = L"untouched";
  EXPECT_EQ(-1, db.SetAsideAndStartAfresh(&keptAs));
  CloseHandle(held);
  EXPECT_EQ(L"untouched", keptAs);
  EXPECT_TRUE(bytes == ReadFileBytes(path)) << "the file changed";
  // The file is open again as it was.
  EXPECT_EQ(Database::kDamaged, db.Migrate());
  // Nothing to keep without an open file.
  Database closed;
  EXPECT_EQ(-1, closed.SetAsideAndStartAfresh(&keptAs));
}

// A second browser instance starting at the same moment migrates the same
// file: its steps run while this connection waits for the write lock, and
// the version they leave is read again before any step runs here. Without
// that, this connection would run the steps after the version it read
// before the wait, stamp an older version over the new one and fail on
// the next step at every start.
TEST(Schema, AStepWaitsForAnotherWriterAndReadsTheVersionAgain) {
  TempDir dir;
  std::wstring path = dir.File(L"zr.dat");
  ASSERT_NO_FATAL_FAILURE(MakeVersionTwoFile(path));
  Database db;
  ASSERT_EQ(0, db.Open(path));
  ASSERT_EQ(2, db.CurrentVersion());

  // The other instance is in the middle of steps 3 and 4.
  RawDb other(path);
  ASSERT_TRUE(
      other.Exec("BEGIN IMMEDIATE;"
                 "delete from domain_type where domain = 'www.95599.cn';"
                 "alter table domainlist add column ttl integer;"
                 "update info set value='4' where key='data_version';"));
  // It commits while this connection waits.
  std::thread commit([&other] {
    Sleep(300);
    EXPECT_TRUE(other.Exec("COMMIT;"));
  });
  int migrated = db.Migrate();
  commit.join();

  EXPECT_EQ(0, migrated);
  EXPECT_EQ(4, db.CurrentVersion());
  RawDb raw(path);
  EXPECT_EQ("4", raw.Value("SELECT value FROM info WHERE key='data_version';"));
  EXPECT_TRUE(raw.HasColumn("domainlist", "ttl"));
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"bank.example"}}),
            raw.Rows("SELECT domain FROM domain_type;"));
  // The next start finds nothing to do.
  EXPECT_EQ(0, db.Migrate());
}

TEST(Schema, OpenFailsWithoutAUsablePath) {
  TempDir dir;
  Database db;
  EXPECT_EQ(-1, db.Open(dir.File(L"missing\\folder\\zr.dat")));
  EXPECT_EQ(-1, db.Open(L""));
  // The setting is empty until the start-up fills it.
  Config::Instance()->Set(L"appdata/db", L"");
  EXPECT_EQ(-1, db.Open());
  // Nothing runs on a connection that is not open.
  EXPECT_EQ(0, db.CurrentVersion());
  EXPECT_EQ(-1, db.Migrate());
  EXPECT_EQ(-1, db.Exec(L"select 1;"));
  EXPECT_EQ(-1, db.Query("select 1;", nullptr, nullptr));
  EXPECT_EQ(1, db.GetDomainType(L"bank.example"));
  EXPECT_EQ(L"", db.SearchUrl(L"x"));
  EXPECT_EQ(-1, CurrentVersionOf(dir.File(L"nope\\zr.dat")));
}

TEST_F(DatabaseTest, ExecGivesTheRowIdOfItsInsert) {
  // A fresh connection has inserted nothing yet.
  Database other;
  ASSERT_EQ(0, other.Open(DbPath()));
  EXPECT_EQ(0, other.Exec(L"update info set value='0' where key='exit_clean';"));

  int64_t first = m_db.Exec(L"insert into history (url, created_at) values ('http://a.example/', '1');");
  int64_t second = m_db.Exec(L"insert into history (url, created_at) values ('http://b.example/', '2');");
  EXPECT_GT(first, 0);
  EXPECT_EQ(first + 1, second);
  // A statement that inserts nothing reports the connection's last insert.
  EXPECT_EQ(second, m_db.Exec(L"update history set title='t' where id=1;"));
  EXPECT_EQ(-1, m_db.Exec(L"insert into no_such_table values (1);"));
  EXPECT_EQ(-1, m_db.Exec(L"this is not sql"));
}

TEST_F(DatabaseTest, QueryHandsOverTheWholeTable) {
  ASSERT_GT(
      m_db.Exec(L"insert into history (url, realurl, created_at) values ('http://a.example/', NULL, '5');"),
      0);
  ASSERT_GT(
      m_db.Exec(L"insert into history (url, realurl, created_at) values ('http://中文.example/', 'r', '6');"),
      0);

  std::vector<std::string> seen;
  EXPECT_EQ(2, m_db.QueryW(L"select url, realurl from history order by id;", CollectTable, &seen));
  EXPECT_EQ((std::vector<std::string>{"url", "realurl", "http://a.example/", "<null>", "http://中文.example/",
                                      "r"}),
            seen);

  seen.clear();
  EXPECT_EQ(0, m_db.Query("select url from history where id = 99;", CollectTable, &seen));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(2, m_db.Query("select url from history;", nullptr, nullptr));
  EXPECT_EQ(-1, m_db.Query("select nothing from nowhere;", CollectTable, &seen));
  EXPECT_TRUE(seen.empty());
}

TEST_F(DatabaseTest, QuotedValuesRoundTripThroughExecUnchanged) {
  EXPECT_EQ(L"'it''s'", SqlQuote(std::wstring(L"it's")));
  EXPECT_EQ("''''''", SqlQuote(std::string("''")));

  const std::wstring values[] = {
      L"http://o'reilly.example/it's?q='1'",
      L"http://example.com/'); drop table history; --",
      L"http://例子.测试/路径?查询=中文",
      L"http://example.com/100%_done",
      L"http://example.com/" + std::wstring(5000, L'x'),
      L"",
  };
  for (const std::wstring& url : values) {
    int64_t id = m_db.Exec(L"insert into history (url, realurl, is_map, created_at) values (" +
                           SqlQuote(url) + L"," + SqlQuote(url) + L",'0','1');");
    ASSERT_GT(id, 0);
    std::vector<std::string> seen;
    ASSERT_EQ(1, m_db.Query("select url, realurl from history where id=" + std::to_string(id) + ";",
                            CollectTable, &seen));
    EXPECT_EQ(WideToUtf8(url), seen[2]);
    EXPECT_EQ(WideToUtf8(url), seen[3]);
  }
  EXPECT_EQ(6, m_db.CountHistory());
}
