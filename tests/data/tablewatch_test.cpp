// The versions that the in-memory copies of tables (the bank-site table,
// the mirror list and switch) follow: they move with every change to their
// table, from this connection at once and from another process's
// connection within a second, and never come back to an earlier value.
#include <gtest/gtest.h>

#include <string>

#include "tests/data/database_fixture.h"

namespace {

// Waits for |done| to hold; the generous limit only keeps a failure from
// hanging.
template <typename Condition>
bool WaitFor(Condition done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    Sleep(20);
  }
  return done();
}

TEST_F(DatabaseTest, TableVersionMovesWithEveryChangeToItsTable) {
  int64_t version = m_db.TableVersion("domain_type");
  ASSERT_GE(version, 0);
  int64_t info = m_db.TableVersion("info");
  ASSERT_GE(info, 0);
  const wchar_t* changes[] = {
      L"INSERT INTO domain_type (domain, type) VALUES ('bank.test', 2);",
      L"UPDATE domain_type SET type=1 WHERE domain='bank.test';",
      L"DELETE FROM domain_type WHERE domain='bank.test';",
      L"DELETE FROM domain_type;",  // all rows at once
  };
  for (const wchar_t* change : changes) {
    SCOPED_TRACE(WideToUtf8(change));
    ASSERT_GE(m_db.Exec(change), 0);
    int64_t next = m_db.TableVersion("domain_type");
    EXPECT_GT(next, version);
    version = next;
  }
  // A batch that is rolled back may have changed it too.
  EXPECT_EQ(-1, m_db.ExecTransaction(L"INSERT INTO domain_type (domain, type) VALUES ('a.test', 2);"
                                     L"INSERT INTO no_such_table VALUES (1);"));
  EXPECT_GT(m_db.TableVersion("domain_type"), version);
  version = m_db.TableVersion("domain_type");
  // A statement that changes no row, and changes to other tables, leave it.
  ASSERT_GE(m_db.Exec(L"UPDATE domain_type SET type=3 WHERE domain='nowhere.test';"), 0);
  ASSERT_GE(m_db.Exec(L"INSERT INTO searchtext (searchtext) VALUES ('x');"), 0);
  EXPECT_EQ(version, m_db.TableVersion("domain_type"));
  EXPECT_EQ(info, m_db.TableVersion("info"));

  // Another process's commit shows within a second.
  RawDb other(DbPath());
  ASSERT_TRUE(other.Exec("INSERT INTO domain_type (domain, type) VALUES ('other.test', 2);"));
  EXPECT_TRUE(WaitFor([&] { return m_db.TableVersion("domain_type") > version; }));
  version = m_db.TableVersion("domain_type");

  // A dropped table takes its triggers along: the version moves, and a table
  // that is not there cannot be watched.
  ASSERT_GE(m_db.Exec(L"DROP TABLE domain_type;"), 0);
  EXPECT_EQ(-1, m_db.TableVersion("domain_type"));
  ASSERT_GE(m_db.Exec(L"CREATE TABLE domain_type (domain varchar(128), type integer, created_at integer, "
                      L"updated_at integer, primary key(domain));"),
            0);
  int64_t again = m_db.TableVersion("domain_type");
  EXPECT_GT(again, version);
  ASSERT_GE(m_db.Exec(L"INSERT INTO domain_type (domain, type) VALUES ('new.test', 2);"), 0);
  EXPECT_GT(m_db.TableVersion("domain_type"), again);

  EXPECT_EQ(-1, m_db.TableVersion("no_such_table"));
  EXPECT_EQ(-1, m_db.TableVersion("domain_type; DROP TABLE info"));
  EXPECT_EQ(-1, m_db.TableVersion(nullptr));
}

TEST_F(DatabaseTest, NewConnectionMovesEveryVersion) {
  int64_t version = m_db.TableVersion("domain_type");
  ASSERT_GE(version, 0);
  TempDir second;
  ASSERT_EQ(0, m_db.Open(second.File(L"zr.dat")));
  ASSERT_EQ(0, m_db.Migrate());
  EXPECT_GT(m_db.TableVersion("domain_type"), version);
  Database closed;
  EXPECT_EQ(-1, closed.TableVersion("domain_type"));
}

TEST_F(DatabaseTest, BankSiteLookupFollowsTheTableFromEverywhere) {
  EXPECT_EQ(2, m_db.GetDomainType(L"www.icbc.com.cn"));
  EXPECT_EQ(1, m_db.GetDomainType(L"bank.test"));
  ASSERT_GE(m_db.Exec(L"INSERT INTO domain_type (domain, type) VALUES ('bank.test', 2);"), 0);
  EXPECT_EQ(2, m_db.GetDomainType(L"bank.test"));
  // Compared exactly, as the table's own comparison does.
  EXPECT_EQ(1, m_db.GetDomainType(L"Bank.test"));
  EXPECT_EQ(1, m_db.GetDomainType(L"bank.test "));

  RawDb other(DbPath());
  ASSERT_TRUE(
      other.Exec("DELETE FROM domain_type WHERE domain='bank.test';"
                 "INSERT INTO domain_type (domain, type) VALUES ('银行.test', 2);"));
  EXPECT_TRUE(WaitFor([&] { return m_db.GetDomainType(L"bank.test") == 1; }));
  EXPECT_EQ(2, m_db.GetDomainType(L"银行.test"));
}

}  // namespace
