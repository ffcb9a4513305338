// Schema versions and the migrations that bring an older file up to the
// version this release knows.
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "base/debuglog.h"
#include "data/database.h"
#include "data/sqlstatement.h"

namespace {

const int kLatestVersion = 4;

// Step 1: a new database.
const char* const kStep1[] = {
    "create table info (key varchar(128), value varchar(256));",
    "insert into info (key, value) values ('data_version', '1'),('search_engine', 'baidu'),"
    "('exit_clean', '0');",
    "create table searchtext (searchtext varchar(256) PRIMARY KEY, created_at integer, updated_at integer);",
    "create table searchengine (name varchar(256) PRIMARY KEY, prefix varchar(256), suffix varchar(256), "
    "title varchar(256), miniico varchar(256), normalico varchar(256));",
    "insert into searchengine (name, prefix, suffix, title, miniico, normalico) values "
    "('baidu', 'https://www.baidu.com/s?wd=', '', '百度搜索', 'Toolbar\\baidu_22px.png', "
    "'Dialog\\baidu_50px.png'),"
    "('so', 'https://www.so.com/s?q=', '', '360搜索', 'Toolbar\\360_22px.png', 'Dialog\\360_50px.png'),"
    "('sogou', 'https://www.sogou.com/web?query=', '', '搜狗搜索', 'Toolbar\\sogou_22px.png', "
    "'Dialog\\sogou_50px.png'),"
    "('google', 'https://www.google.com/search?&q=', '', '谷歌搜索', 'Toolbar\\google_22px.png', "
    "'Dialog\\google_50px.png');",
    "create table favority (id integer PRIMARY KEY AUTOINCREMENT, url varchar(256), title varchar(256), "
    "icon varchar(256), icondata blob, parent_id integer, is_folder integer, created_at integer, "
    "updated_at integer);",
    "create table download (fileurl text PRIMARY KEY, filename text, filepath text, icon text, "
    "icondata blob, received integer, total integer, status integer, created_at integer, "
    "updated_at integer);",
    "create table picture (id varchar(256) PRIMARY KEY, url varchar(256), filebin blob, "
    "created_at integer);",
    "create table domainpic (url varchar(256) PRIMARY KEY, id varchar(256), created_at integer);",
    "create table domain_type (domain varchar(128), type integer, created_at integer, updated_at integer, "
    "primary key(domain));",
    // Bank sites open in the IE engine: Industrial and Commercial Bank of
    // China, China Construction Bank, Agricultural Bank of China, Bank of
    // Communications and Bank of China.
    "insert into domain_type (domain, type) values"
    "('www.icbc.com.cn', 2),('mybank.icbc.com.cn', 2),('corporbank.icbc.com.cn', 2),"
    "('www.ccb.com', 2),('ibsbjstar.ccb.com.cn', 2),"
    "('www.abchina.com', 2),('perbank.abchina.com', 2),"
    "('www.bankcomm.com', 2),('pbank.95559.com.cn', 2),"
    "('ebsnew.boc.cn', 2);",
    "create table nodelist (nodeid varchar(256), ip varchar(64), country_id varchar(256), "
    "country varchar(256), area varchar(256), port varchar(64), status varchar(64), created_at integer, "
    "updated_at integer, primary key(nodeid));",
};

const char* const kStep2[] = {
    "create table history (id integer PRIMARY KEY AUTOINCREMENT, url varchar(1024), realurl varchar(1024), "
    "is_map integer, title varchar(256), icon varchar(256), icondata blob, parent_id integer, "
    "created_at integer, updated_at integer);",
    "create table domainlist (id varchar(128) PRIMARY KEY, source_id varchar(128), "
    "source_status varchar(32), source_url varchar(256), source_domain varchar(256), "
    "target_id varchar(128), target_status varchar(32), target_url varchar(256), "
    "target_domain varchar(256));",
    "insert into info (key, value) values('domainlist_latesttime', '0');",
    "insert into info (key, value) values('domainlist_enable', '1');",
};

// Step 3: the old online-banking host of Agricultural Bank of China no longer
// needs the IE engine.
const char* const kStep3[] = {
    "delete from domain_type where domain = 'www.95599.cn'; ",
};

const char* const kStep4[] = {
    "alter table domainlist add column ttl integer;",
};

struct MigrationStep {
  const char* const* statements;
  size_t count;
};

template <size_t N>
MigrationStep StepOf(const char* const (&statements)[N]) {
  return MigrationStep{statements, N};
}

const MigrationStep kSteps[] = {StepOf(kStep1), StepOf(kStep2), StepOf(kStep3), StepOf(kStep4)};
static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == kLatestVersion, "one migration step per version");

// The code of the failure that |rc| reports on |db|: the connection's own
// when it has one (a statement that did not prepare reports a plain error).
int FailureCode(sqlite3* db, int rc) {
  int code = sqlite3_errcode(db);
  return code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE ? code : rc;
}

bool IsDamage(int code) {
  return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// The stored version: SQLITE_OK with |version| (0 for a file without one),
// else the code of the failure that kept it from being read.
int ReadVersion(sqlite3* db, int* version) {
  *version = 0;
  DbLock lock(db);
  SqlStatement table(db, "SELECT name FROM sqlite_master WHERE type='table' AND name='info';");
  int rc = table.Step();
  if (rc == SQLITE_DONE) return SQLITE_OK;
  if (rc != SQLITE_ROW) return FailureCode(db, rc);
  SqlStatement stored(db, "SELECT value FROM info WHERE key='data_version';");
  rc = stored.Step();
  if (rc == SQLITE_DONE) return SQLITE_OK;
  if (rc != SQLITE_ROW) return FailureCode(db, rc);
  *version = static_cast<int>(wcstol(stored.ColumnText(0).c_str(), nullptr, 10));
  return SQLITE_OK;
}

enum class StepResult { kRan, kUpToDate, kFailed, kDamaged };

StepResult Failed(int code) {
  return IsDamage(code) ? StepResult::kDamaged : StepResult::kFailed;
}

// Runs the step after the stored version and stamps its version in one
// transaction: the file is at the old version with the old schema, or at the
// new one with the new schema. The transaction takes the write lock first
// and reads the version under it, so what it reads is what it changes.
StepResult RunNextStep(sqlite3* db) {
  // No other thread's statement may land inside the transaction.
  DbLock lock(db);
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    DebugLogA("Database::Migrate: sqlite error %d at begin\n", rc);
    return Failed(FailureCode(db, rc));
  }
  int version = 0;
  rc = ReadVersion(db, &version);
  if (rc == SQLITE_OK && version >= kLatestVersion) {
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return StepResult::kUpToDate;
  }
  const int next = version < 1 ? 1 : version + 1;
  if (rc == SQLITE_OK) {
    const MigrationStep& step = kSteps[next - 1];
    for (size_t i = 0; rc == SQLITE_OK && i < step.count; ++i)
      rc = sqlite3_exec(db, step.statements[i], nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    SqlStatement stamp(db, "update info set value = ?1 where key = 'data_version';");
    stamp.BindInt64(1, next);
    if (!stamp.Run()) rc = FailureCode(db, SQLITE_ERROR);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return StepResult::kRan;
  const int code = FailureCode(db, rc);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
  DebugLogA("Database::Migrate: step %d failed with sqlite error %d\n", next, code);
  return Failed(code);
}

}  // namespace

int Database::LatestVersion() {
  return kLatestVersion;
}

int Database::CurrentVersion() {
  if (!m_db) return 0;
  int version = 0;
  return ReadVersion(m_db, &version) == SQLITE_OK ? version : 0;
}

int Database::Migrate() {
  if (!m_db) return -1;
  // One step per pass; a file still behind once every step has run does not
  // keep the versions its steps stamp.
  for (int pass = 0; pass <= kLatestVersion; ++pass) {
    switch (RunNextStep(m_db)) {
      case StepResult::kRan:
        break;
      case StepResult::kUpToDate:
        return 0;
      case StepResult::kFailed:
        return -1;
      case StepResult::kDamaged:
        return kDamaged;
    }
  }
  return -1;
}
