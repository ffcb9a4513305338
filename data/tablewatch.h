#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

// Tells the copies of tables that the program keeps in memory when to read
// their table again: a version number per watched table that moves with
// every change made to it on the connection, and with every commit another
// process (a second browser instance) makes to the file. Changes on the
// connection are counted by temporary triggers that call a function of this
// object, so reading the number runs no statement; a statement that drops or
// alters a table (which takes its triggers with it) moves every version, as
// the connection's authorizer sees it prepared; the file's data version is
// asked for at most once a second. Nothing is written to the file.
class TableWatch {
 public:
  TableWatch() = default;
  TableWatch(const TableWatch&) = delete;
  TableWatch& operator=(const TableWatch&) = delete;

  // Starts over on a new connection (null when there is none): the
  // triggers of the old one are gone with it, and every version moves on.
  void Attach(sqlite3* db);

  // The version of |table| (a name of letters, digits and '_'): it differs
  // from every earlier value once the table may have changed. -1 when the
  // table cannot be watched (no connection, or the triggers cannot be made);
  // the caller then reads the table itself.
  int64_t Version(const char* table);

 private:
  static constexpr size_t kMaxTables = 8;
  // Milliseconds between two questions for the file's data version.
  static constexpr unsigned long long kFileCheckMs = 1000;

  static void Changed(struct sqlite3_context* context, int argc, struct sqlite3_value** argv);
  static int Authorize(void* user, int action, const char*, const char*, const char*, const char*);
  bool Install(const std::string& table, size_t slot);
  void CheckFile();

  std::mutex m_lock;  // guards everything below but the counters
  sqlite3* m_db = nullptr;
  struct Watched {
    std::string table;
    bool installed;  // its triggers exist (a dropped table takes them along)
  };
  // The tables watched on this connection, by slot; a table keeps its slot,
  // which its triggers name, as long as the connection lives.
  std::vector<Watched> m_tables;
  // Changes counted by the triggers; they take no lock, so they may run
  // while a thread holding m_lock waits for the connection.
  std::atomic<int64_t> m_changes[kMaxTables] = {};
  // Set by the authorizer when a table or trigger is dropped or altered.
  std::atomic<bool> m_schemaChanged{false};
  // Moves on with every new connection and every commit of another process;
  // the counters start again from 0 with a new connection.
  int64_t m_epoch = 0;
  std::string m_fileVersion;
  unsigned long long m_fileCheckedAt = 0;
};
