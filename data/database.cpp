#include "data/database.h"

#include <sqlite3.h>
#include <windows.h>

#include <cwchar>

#include "base/config.h"
#include "base/debuglog.h"
#include "base/strconv.h"
#include "data/sqlstatement.h"

namespace {

// How long a statement waits for another process (a second browser
// instance) that holds the file's write lock.
const int kBusyTimeoutMs = 2000;

struct TableDeleter {
  void operator()(char** table) const { sqlite3_free_table(table); }
};

}  // namespace

Database* Database::Instance() {
  static Database* instance = new Database();  // Lives until the process ends.
  return instance;
}

Database::~Database() {
  FinalizeStatements();
  sqlite3_close_v2(m_db);
}

void Database::FinalizeStatements() {
  sqlite3_finalize(m_insertHistory);
  m_insertHistory = nullptr;
}

int Database::Open() {
  return Open(Config::Instance()->Get(L"appdata/db"));
}

void Database::Close() {
  FinalizeStatements();
  m_watch.Attach(nullptr);
  sqlite3_close_v2(m_db);
  m_db = nullptr;
  m_path.clear();
}

int Database::Open(const std::wstring& path) {
  if (path.empty()) return -1;
  Close();
  sqlite3* db = nullptr;
  // FULLMUTEX: the connection is shared by several threads.
  int rc = sqlite3_open_v2(WideToUtf8(path).c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    DebugLogA("Database::Open: sqlite error %d\n", rc);
    sqlite3_close_v2(db);
    return -1;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Write-ahead logging: a visit or a download update is one append to the
  // log, without waiting for the disk to flush (the file stays consistent
  // after a crash; only the last moments' writes can be lost), and reads do
  // not wait for a writer. A file system that cannot do it keeps the
  // rollback journal.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL;PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  m_db = db;
  m_path = path;
  m_watch.Attach(db);
  return 0;
}

int Database::SetAsideAndStartAfresh(std::wstring* keptAs) {
  if (!m_db || m_path.empty()) return -1;
  const std::wstring path = m_path;
  Close();
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  wchar_t stamp[32] = {};
  swprintf(stamp, 32, L".damaged-%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
           now.wMinute, now.wSecond);
  // A second damaged file within the same second gets a number as well.
  std::wstring kept = path + stamp;
  for (int n = 2; !MoveFileExW(path.c_str(), kept.c_str(), 0); ++n) {
    DWORD error = GetLastError();
    if (n >= 100 || (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)) {
      Open(path);
      return -1;
    }
    kept = path + stamp + L"-" + std::to_wstring(n);
  }
  if (Open(path) < 0) return -1;
  if (keptAs) *keptAs = kept;
  return 0;
}

int64_t Database::Exec(std::wstring sql) {
  if (!m_db) return -1;
  std::string text = WideToUtf8(sql);
  // Held across the statement and the row id, so the id is this statement's
  // even while other threads insert on the connection.
  DbLock lock(m_db);
  int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // The code only: statements carry visited addresses and account data.
    DebugLogA("Database::Exec: sqlite error %d\n", rc);
    return -1;
  }
  return sqlite3_last_insert_rowid(m_db);
}

int Database::ExecTransaction(std::wstring sql) {
  if (!m_db) return -1;
  std::string text = WideToUtf8(sql);
  DbLock lock(m_db);
  int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    DebugLogA("Database::ExecTransaction: sqlite error %d at begin\n", rc);
    return -1;
  }
  rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    DebugLogA("Database::ExecTransaction: sqlite error %d\n", rc);
    // Some failures end the transaction by themselves; the others leave it
    // open until this rollback, still under the lock.
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return -1;
  }
  return 0;
}

int Database::Query(std::string sql, QueryCallback callback, void* user) {
  if (!m_db) return -1;
  char** raw = nullptr;
  int nrow = 0;
  int ncol = 0;
  int rc = sqlite3_get_table(m_db, sql.c_str(), &raw, &nrow, &ncol, nullptr);
  std::unique_ptr<char*, TableDeleter> table(raw);
  if (rc != SQLITE_OK) {
    DebugLogA("Database::Query: sqlite error %d\n", rc);
    return -1;
  }
  if (nrow == 0) return 0;
  if (callback) callback(nrow, ncol, table.get(), user);
  return nrow;
}

int Database::QueryW(std::wstring sql, QueryCallback callback, void* user) {
  return Query(WideToUtf8(sql), callback, user);
}

int64_t Database::TableVersion(const char* table) {
  return m_watch.Version(table);
}
