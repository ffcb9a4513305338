#pragma once

// The profile the benchmarks fill: a database file of its own, and a
// history of many hosts and long addresses.

#include <sqlite3.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/config.h"
#include "base/strconv.h"
#include "data/database.h"

namespace bench {

// The shared database on a file of its own in the temporary folder, with
// the settings the mirror list needs; Remove closes the file (by opening a
// database in memory instead) and deletes it.
class ProfileFile {
 public:
  explicit ProfileFile(const std::wstring& name) {
    Config* config = Config::Instance();
    config->Set(L"cipher/key", L"plumtree_harbor1");
    config->Set(L"cipher/iv", L"lantern_mosaic42");
    config->Set(L"usercenter/http", L"vexlo://");
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_path =
        std::wstring(temp) + L"zr-bench-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
    Remove();
    opened = Database::Instance()->Open(m_path) == 0 && Database::Instance()->Migrate() == 0;
  }
  void Remove() {
    Database::Instance()->Open(L":memory:");
    for (const wchar_t* suffix : {L"", L"-wal", L"-shm", L"-journal"}) DeleteFileW((m_path + suffix).c_str());
  }
  const std::wstring& Path() const { return m_path; }
  bool opened = false;

 private:
  std::wstring m_path;
};

// |rows| visits spread over a year, written through a connection of their
// own to the database file at |path|; false when they could not be.
inline bool FillHistory(const std::wstring& path, int rows) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(WideToUtf8(path).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(raw);
    return false;
  }
  sqlite3_exec(raw, "begin;", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(raw, "insert into history (url, realurl, is_map, created_at) values (?1, ?1, 0, ?2);",
                     -1, &insert, nullptr);
  for (int i = 0; i < rows; ++i) {
    char url[160];
    snprintf(url, sizeof(url), "https://www.site%d.example/articles/%d/page.html?ref=home&id=%d", i % 5000, i,
             i * 7);
    sqlite3_bind_text(insert, 1, url, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 2, 1600000000 + i * 300);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  bool committed = sqlite3_exec(raw, "commit;", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close_v2(raw);
  return committed;
}

}  // namespace bench
