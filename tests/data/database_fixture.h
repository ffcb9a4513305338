#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/config.h"
#include "base/strconv.h"
#include "data/database.h"
#include "tests/support/platform/temp_dir.h"

// A second, independent connection to a database file, for preparing old
// files and for checking what the program stored without going through the
// code under test.
class RawDb {
 public:
  explicit RawDb(const std::wstring& path) {
    sqlite3_open_v2(WideToUtf8(path).c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  ~RawDb() { sqlite3_close_v2(m_db); }

  bool Exec(const std::string& sql) {
    return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  // Every row of |sql| as UTF-8 texts ("<null>" for NULL).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "bad test query: " << sql << ": " << sqlite3_errmsg(m_db);
      return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row.push_back(text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, i))
                           : std::string("<null>"));
      }
      rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
  }

  // The single value of |sql|, "" when it yields no row.
  std::string Value(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
  }

  bool HasTable(const std::string& name) {
    return !Rows("SELECT name FROM sqlite_master WHERE type='table' AND name='" + name + "';").empty();
  }

  bool HasColumn(const std::string& table, const std::string& column) {
    for (auto& row : Rows("PRAGMA table_info(" + table + ");"))
      if (row.size() > 1 && row[1] == column) return true;
    return false;
  }

 private:
  sqlite3* m_db = nullptr;
};

// A database file of its own in a temporary folder, opened and migrated to
// the current schema, with the picture and cache folders inside the same
// temporary folder.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config::Instance()->Set(L"appdata/db", DbPath());
    Config::Instance()->Set(L"appdata/picture", m_dir.Path() + L"Picture\\");
    Config::Instance()->Set(L"appdata/cache", m_dir.Path() + L"Cache\\");
    CreateDirectoryW((m_dir.Path() + L"Picture\\").c_str(), nullptr);
    ASSERT_EQ(0, m_db.Open());
    ASSERT_EQ(0, m_db.Migrate());
  }

  std::wstring DbPath() const { return m_dir.File(L"zr.dat"); }

  TempDir m_dir;
  Database m_db;
};
