#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_mutex;
struct sqlite3_stmt;

// Holds the connection's own mutex for its lifetime. The connection runs in
// serialized mode, which locks each call on its own; a few operations need
// several calls with no other thread's statement in between (a statement and
// the row id it inserted, a transaction from begin to commit). The mutex is
// recursive, so the calls made while holding it take it again freely.
class DbLock {
 public:
  explicit DbLock(sqlite3* db);
  ~DbLock();
  DbLock(const DbLock&) = delete;
  DbLock& operator=(const DbLock&) = delete;

 private:
  sqlite3_mutex* m_mutex;
};

// One prepared statement with its values bound as parameters (1-based), so
// no value is ever part of the SQL text. Texts are bound and read as UTF-8;
// an SQL NULL reads as an empty text or 0.
class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  void BindText(int index, const std::wstring& value);
  void BindInt64(int index, int64_t value);
  void BindBlob(int index, const void* data, int size);

  // SQLITE_ROW, SQLITE_DONE or an error code; an error code when the
  // statement did not prepare or a value did not bind.
  int Step();
  // Steps to the end; true when the statement completed.
  bool Run();
  // Runs an insert and gives the row id it made, -1 on an error. The
  // connection stays locked between the two, so another thread's insert
  // cannot change the id in between.
  int64_t Insert();

  std::wstring ColumnText(int column) const;
  int64_t ColumnInt64(int column) const;
  int ColumnInt(int column) const;
  const void* ColumnBlob(int column) const;
  int ColumnBytes(int column) const;

 private:
  sqlite3* m_db;
  sqlite3_stmt* m_stmt = nullptr;
  bool m_failed = false;
};
