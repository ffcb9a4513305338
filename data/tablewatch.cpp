/*
 * Keeps a version number for each watched table. Attach registers a counting SQL function and an
 * authorizer on the connection. Version installs INSERT, UPDATE and DELETE triggers for a table on
 * first use and returns the table's counter combined with an epoch. The triggers bump the table's
 * slot counter from inside the connection. The epoch moves when the authorizer flags a drop or
 * alter, and when CheckFile's poll of the file's data version finds a change. m_lock serializes
 * Attach and Version; the counters and the schema flag are atomics set from SQLite callbacks.
 */
#include "data/tablewatch.h"

#include <sqlite3.h>
#include <windows.h>

namespace {

const char kFunction[] = "zr_table_changed";

bool IsPlainName(const char* name) {
  // Only such names are accepted because the table name is pasted into the trigger SQL and into
  // the trigger names.
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c) {
    bool plain =
        (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

void TableWatch::Attach(sqlite3* db) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_db = db;
  m_tables.clear();
  m_fileVersion.clear();
  // A zero check time makes the next CheckFile read the data version at once.
  m_fileCheckedAt = 0;
  // Every copy made from the old connection is out of date.
  ++m_epoch;
  for (std::atomic<int64_t>& changes : m_changes) changes = 0;
  m_schemaChanged = false;
  if (db) {
    sqlite3_create_function_v2(db, kFunction, 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, this, &TableWatch::Changed,
                               nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(db, &TableWatch::Authorize, this);
  }
}

void TableWatch::Changed(sqlite3_context* context, int argc, sqlite3_value** argv) {
  TableWatch* watch = static_cast<TableWatch*>(sqlite3_user_data(context));
  if (argc == 1) {
    sqlite3_int64 slot = sqlite3_value_int64(argv[0]);
    // Slots outside 0 to 7 are ignored.
    if (slot >= 0 && static_cast<size_t>(slot) < kMaxTables) ++watch->m_changes[slot];
  }
  sqlite3_result_null(context);
}

int TableWatch::Authorize(void* user, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
      static_cast<TableWatch*>(user)->m_schemaChanged = true;
      break;
    default:
      break;
  }
  return SQLITE_OK;  // it only watches; every statement runs as before
}

bool TableWatch::Install(const std::string& table, size_t slot) {
  std::string sql;
  // Makes three triggers per table, for example zr_watch_history_INSERT. IF NOT EXISTS lets a
  // reinstall after a schema change keep the triggers that survived.
  for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
    sql += std::string("CREATE TEMP TRIGGER IF NOT EXISTS zr_watch_") + table + "_" + event + " AFTER " +
           event + " ON main." + table + " BEGIN SELECT " + kFunction + "(" + std::to_string(slot) +
           "); END;";
  }
  return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void TableWatch::CheckFile() {
  unsigned long long now = GetTickCount64();
  // 0 means the version was never checked. Any other call within kFileCheckMs of the last check
  // keeps the current epoch.
  if (m_fileCheckedAt != 0 && now - m_fileCheckedAt < kFileCheckMs) return;
  m_fileCheckedAt = now;
  sqlite3_stmt* statement = nullptr;
  std::string version;
  if (sqlite3_prepare_v2(m_db, "PRAGMA data_version;", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    version = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(statement);
  // An unreadable version counts as a change: the copies read again.
  if (version.empty() || version != m_fileVersion) ++m_epoch;
  m_fileVersion = version;
}

int64_t TableWatch::Version(const char* table) {
  if (!IsPlainName(table)) return -1;
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_db) return -1;
  if (m_schemaChanged.exchange(false)) {
    // Triggers may be gone with their table: they are made again.
    ++m_epoch;
    for (Watched& watched : m_tables) watched.installed = false;
    for (std::atomic<int64_t>& changes : m_changes) changes = 0;
  }
  size_t slot = 0;
  while (slot < m_tables.size() && m_tables[slot].table != table) ++slot;
  if (slot == m_tables.size()) {
    // A ninth table finds no free slot and is not watched.
    if (slot == kMaxTables) return -1;
    m_tables.push_back(Watched{table, false});
  }
  if (!m_tables[slot].installed) {
    if (!Install(table, slot)) return -1;
    m_tables[slot].installed = true;
  }
  CheckFile();
  // The counters stay far below 2^40, so a new epoch is above every version
  // of the old one.
  return (m_epoch << 40) + m_changes[slot].load();
}
