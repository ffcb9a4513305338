#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class Database;

// The bank-site table (`domain_type`) held in memory for the look-up before
// every navigation. The copy follows the table: it is read again whenever
// the table's version (Database::TableVersion) has moved since it was read.
class SiteTypes {
 public:
  // The stored type of |host| (compared exactly), 1 when the host has no
  // row; -1 when the table cannot be read.
  int TypeOf(Database* db, const std::wstring& host);

 private:
  bool Load(Database* db);

  std::mutex m_lock;
  int64_t m_version = -1;  // of the table when it was read; -1 before that
  std::unordered_map<std::wstring, int> m_types;
};
