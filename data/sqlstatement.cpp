/*
 * Wraps one SQLite prepared statement: it is prepared in the constructor, parameters are bound, it
 * runs through Step or Run, and columns of the current row are read. A failed prepare or bind sets
 * m_failed for good, so later binds are skipped and Step returns SQLITE_ERROR. DbLock holds the
 * connection's mutex so that Insert runs its statement and reads the row id as one unit.
 */
#include "data/sqlstatement.h"

#include <sqlite3.h>

#include "base/strconv.h"

DbLock::DbLock(sqlite3* db) : m_mutex(db ? sqlite3_db_mutex(db) : nullptr) {
  if (m_mutex) sqlite3_mutex_enter(m_mutex);
}

DbLock::~DbLock() {
  if (m_mutex) sqlite3_mutex_leave(m_mutex);
}

SqlStatement::SqlStatement(sqlite3* db, const char* sql) : m_db(db) {
  // A failed prepare may still leave a statement behind; it is finalized and the object stays
  // failed.
  if (!db || sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK || !m_stmt) {
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_failed = true;
  }
}

SqlStatement::~SqlStatement() {
  sqlite3_finalize(m_stmt);
}

void SqlStatement::BindText(int index, const std::wstring& value) {
  if (m_failed) return;
  std::string text = WideToUtf8(value);
  // SQLITE_TRANSIENT makes SQLite copy the text, because the UTF-8 string is destroyed when this
  // method returns.
  if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    m_failed = true;
}

void SqlStatement::BindInt64(int index, int64_t value) {
  if (m_failed) return;
  if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) m_failed = true;
}

void SqlStatement::BindBlob(int index, const void* data, int size) {
  if (m_failed) return;
  // An empty picture is still a blob, not NULL: SQLite binds a null pointer
  // as NULL whatever the size.
  static const char kEmpty = 0;
  // SQLITE_STATIC keeps only the pointer, so |data| must stay valid until the statement has been
  // stepped or rebound.
  if (sqlite3_bind_blob(m_stmt, index, size > 0 ? data : &kEmpty, size, SQLITE_STATIC) != SQLITE_OK)
    m_failed = true;
}

int SqlStatement::Step() {
  if (m_failed) return SQLITE_ERROR;
  return sqlite3_step(m_stmt);
}

bool SqlStatement::Run() {
  int rc;
  while ((rc = Step()) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE;
}

int64_t SqlStatement::Insert() {
  if (m_failed) return -1;
  DbLock lock(m_db);
  if (!Run()) return -1;
  return sqlite3_last_insert_rowid(m_db);
}

std::wstring SqlStatement::ColumnText(int column) const {
  const unsigned char* text = sqlite3_column_text(m_stmt, column);
  if (!text) return std::wstring();
  // The length is read after sqlite3_column_text, so it counts the bytes of that UTF-8 text.
  return Utf8ToWide(std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, column)));
}

int64_t SqlStatement::ColumnInt64(int column) const {
  return sqlite3_column_int64(m_stmt, column);
}

int SqlStatement::ColumnInt(int column) const {
  return sqlite3_column_int(m_stmt, column);
}

const void* SqlStatement::ColumnBlob(int column) const {
  return sqlite3_column_blob(m_stmt, column);
}

int SqlStatement::ColumnBytes(int column) const {
  return sqlite3_column_bytes(m_stmt, column);
}
