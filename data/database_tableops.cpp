// Operations on the tables info, searchengine, searchtext, history, download
// and domain_type.
#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <string>

#include "base/strconv.h"
#include "base/urlutils.h"
#include "data/database.h"
#include "data/sqlstatement.h"

namespace {

// Seconds since the epoch from time(nullptr), stored in the created_at and updated_at columns.
int64_t Now() {
  return static_cast<int64_t>(time(nullptr));
}

// The program's tables; the only names ClearTable and CountRows accept.
const char* const kTables[] = {"info",      "searchtext",  "searchengine", "favority", "download",  "picture",
                               "domainpic", "domain_type", "nodelist",     "history",  "domainlist"};

// Matches by exact, case-sensitive strcmp against kTables, so "History" or "history " is refused;
// a null name is refused before any compare.
bool IsTable(const char* name) {
  if (!name) return false;
  for (const char* table : kTables)
    if (strcmp(table, name) == 0) return true;
  return false;
}

// Reads the first column of up to ten rows into |out|: the number of rows,
// -1 on an error (|out| then stays empty).
int ReadSuggestions(SqlStatement* statement, std::vector<std::wstring>* out) {
  // Rows go into a local vector first and reach |out| only once stepping ends in SQLITE_DONE; the
  // LIMIT that caps the count sits in each caller's SQL.
  int rc;
  std::vector<std::wstring> found;
  while ((rc = statement->Step()) == SQLITE_ROW) found.push_back(statement->ColumnText(0));
  if (rc != SQLITE_DONE) return -1;
  *out = std::move(found);
  return static_cast<int>(out->size());
}

}  // namespace

// ---- info ----

int Database::GetInfo(std::wstring key, std::wstring* value) {
  // Returns 0 with the value when the key has a row, -2 with |value| cleared when it has none, and
  // -1 when the step fails; |value| may be null when only the answer code is wanted.
  SqlStatement statement(m_db, "SELECT value FROM info WHERE key=?1;");
  statement.BindText(1, key);
  int rc = statement.Step();
  if (rc == SQLITE_ROW) {
    if (value) *value = statement.ColumnText(0);
    return 0;
  }
  if (rc != SQLITE_DONE) return -1;
  if (value) value->clear();
  return -2;
}

// The lock spans the lookup and the write, so the choice between insert and update still holds
// when the statement runs; GetInfo itself takes no lock.
int Database::SetInfo(std::wstring key, std::wstring value) {
  // Two threads setting a new key at once must not both insert it.
  DbLock lock(m_db);
  int found = GetInfo(key, nullptr);
  if (found == -1) return -1;
  const char* sql =
      found == -2 ? "insert into info (key,value)values(?1,?2);" : "UPDATE info SET value=?2 WHERE key=?1;";
  SqlStatement statement(m_db, sql);
  statement.BindText(1, key);
  statement.BindText(2, value);
  return statement.Run() ? 0 : -1;
}

bool Database::GetExitClean() {
  SqlStatement statement(m_db, "select value from info where key='exit_clean';");
  // A missing row reads as false, and so does a value wcstol cannot parse, because it then returns
  // 0.
  if (statement.Step() != SQLITE_ROW) return false;
  return wcstol(statement.ColumnText(0).c_str(), nullptr, 10) != 0;
}

// Only updates the existing exit_clean row; if that row is absent, nothing is written.
int Database::SetExitClean(bool on) {
  SqlStatement statement(m_db, "UPDATE info SET value=?1 WHERE key='exit_clean';");
  statement.BindText(1, on ? L"1" : L"0");
  return statement.Run() ? 0 : -1;
}

int Database::SetSearchEngine(std::wstring name) {
  SqlStatement statement(m_db, "UPDATE info SET value=?1 WHERE key='search_engine';");
  statement.BindText(1, name);
  return statement.Run() ? 0 : -1;
}

// ---- searchengine ----

std::wstring Database::SearchEngineIcon() {
  SqlStatement statement(
      m_db,
      "select miniico from searchengine where name=(select value from info where key='search_engine');");
  if (statement.Step() != SQLITE_ROW) return std::wstring();
  return statement.ColumnText(0);
}

// The query goes in percent-encoded as UTF-8, so "&", "#", "+", "%" and
// spaces reach the search engine as typed.
std::wstring Database::SearchUrl(std::wstring query) {
  SqlStatement statement(m_db,
                         "select prefix,suffix from searchengine where name=(select value from info where "
                         "key='search_engine');");
  // The result is the engine's prefix, then the encoded query, then its suffix; if the engine
  // named in info has no row, the result is empty.
  if (statement.Step() != SQLITE_ROW) return std::wstring();
  return statement.ColumnText(0) + Utf8ToWide(UrlEncode(WideToUtf8(query))) + statement.ColumnText(1);
}

// ---- searchtext ----

int Database::AddSearchText(std::wstring text) {
  // searchtext is the table's primary key, so inserting a text already stored fails and returns
  // -1.
  SqlStatement statement(m_db, "insert into searchtext (searchtext,created_at,updated_at)values(?1,?2,?2);");
  statement.BindText(1, text);
  statement.BindInt64(2, Now());
  return statement.Run() ? 0 : -1;
}

int Database::ClearSearchText() {
  // "where 1" matches every row, so the whole table is emptied.
  SqlStatement statement(m_db, "delete from searchtext where 1;");
  return statement.Run() ? 0 : -1;
}

int Database::SearchTextSuggestions(std::vector<std::wstring>* out, std::wstring text) {
  if (!out) return -1;
  out->clear();
  // Rows of the same second come newest insert first.
  SqlStatement statement(m_db,
                         "SELECT searchtext FROM searchtext WHERE searchtext like '%' || ?1 || '%' "
                         "ORDER BY updated_at DESC, rowid DESC LIMIT 10 OFFSET 0;");
  // An empty text makes the pattern '%%', which matches every row, giving the ten most recent.
  statement.BindText(1, text);
  return ReadSuggestions(&statement, out);
}

// ---- history ----

int Database::HistorySuggestions(std::vector<std::wstring>* out, std::wstring text) {
  if (!out) return -1;
  out->clear();
  // Ordered by created_at and then by id, so of two visits in the same second the later insert
  // comes first.
  SqlStatement statement(m_db,
                         "SELECT url FROM history WHERE url like '%' || ?1 || '%' "
                         "ORDER BY created_at DESC, id DESC LIMIT 10 OFFSET 0;");
  statement.BindText(1, text);
  return ReadSuggestions(&statement, out);
}

int Database::ClearHistory() {
  return ClearTable("history");
}

int Database::ClearTable(const char* name) {
  // A null database or a name outside kTables returns -1 before any SQL is built.
  if (!m_db || !IsTable(name)) return -1;
  // The name is one of the program's own table names, checked above.
  std::string table(name);
  // Both statements run through ExecTransaction. Resetting the table's sqlite_sequence entry makes
  // AUTOINCREMENT ids start again from 1; tables without AUTOINCREMENT have no entry, so the
  // update changes nothing for them.
  return ExecTransaction(
      Utf8ToWide("delete from '" + table + "';update sqlite_sequence set seq=0 where name='" + table + "';"));
}

int64_t Database::AddHistoryEntry(const std::wstring& url, const std::wstring& realurl, bool isMap,
                                  int64_t createdAt) {
  if (!m_db) return -1;
  std::string urlText = WideToUtf8(url);
  std::string realText = WideToUtf8(realurl);
  // Held from the statement's preparation to the row id it made.
  DbLock lock(m_db);
  // The insert is prepared once and kept in m_insertHistory for later calls. If preparing fails,
  // the handle is finalized and set to null so the next call tries again.
  if (!m_insertHistory &&
      sqlite3_prepare_v3(
          m_db, "INSERT INTO history (id, url, realurl, is_map, created_at) VALUES (NULL, ?1, ?2, ?3, ?4);",
          -1, SQLITE_PREPARE_PERSISTENT, &m_insertHistory, nullptr) != SQLITE_OK) {
    sqlite3_finalize(m_insertHistory);
    m_insertHistory = nullptr;
    return -1;
  }
  // SQLITE_STATIC means the statement uses urlText and realText without copying them; both live
  // until after the step, and the bindings are cleared before they go out of scope.
  bool bound = sqlite3_bind_text(m_insertHistory, 1, urlText.data(), static_cast<int>(urlText.size()),
                                 SQLITE_STATIC) == SQLITE_OK &&
               sqlite3_bind_text(m_insertHistory, 2, realText.data(), static_cast<int>(realText.size()),
                                 SQLITE_STATIC) == SQLITE_OK &&
               sqlite3_bind_int(m_insertHistory, 3, isMap ? 1 : 0) == SQLITE_OK &&
               sqlite3_bind_int64(m_insertHistory, 4, createdAt) == SQLITE_OK;
  int rc = bound ? sqlite3_step(m_insertHistory) : SQLITE_ERROR;
  // The reset and cleared bindings leave the cached statement ready for the next call, with no
  // pointer into this call's strings.
  sqlite3_reset(m_insertHistory);
  sqlite3_clear_bindings(m_insertHistory);
  if (rc != SQLITE_DONE) return -1;
  // The lock is still held here, so the row id belongs to this insert and not to another thread's.
  return sqlite3_last_insert_rowid(m_db);
}

int Database::AddHistoryUrl(std::wstring url) {
  // Unlike AddHistoryEntry, this path sets updated_at equal to created_at and leaves is_map and
  // realurl unset.
  SqlStatement statement(m_db, "insert into history (url,created_at,updated_at)values(?1,?2,?2);");
  statement.BindText(1, url);
  statement.BindInt64(2, Now());
  return statement.Run() ? 0 : -1;
}

int Database::AddHistoryRecord(CUrlData* item) {
  return AddRecord("history", item);
}

bool Database::IsRecordTable(const char* table) {
  return table && (strcmp(table, "history") == 0 || strcmp(table, "favority") == 0);
}

int Database::AddRecord(const char* table, CUrlData* item) {
  if (!item || !IsRecordTable(table)) return -1;
  std::unique_ptr<CUrlData> last = LastRecord(table);
  // If the newest row equals |item| under CUrlData's ==, nothing is inserted and 0 is returned,
  // the same as a successful insert.
  if (last && *last == *item) return 0;
  // The table name is pasted into the SQL only after IsRecordTable has limited it to history or
  // favority.
  std::string sql = std::string("INSERT INTO ") + table +
                    " (id, url, title, icon, parent_id, created_at) VALUES (null, ?1, ?2, ?3, ?4, ?5);";
  SqlStatement statement(m_db, sql.c_str());
  statement.BindText(1, item->GetUrl());
  statement.BindText(2, item->GetTitle());
  statement.BindText(3, item->GetIcon());
  statement.BindInt64(4, item->GetParentId());
  statement.BindInt64(5, Now());
  return statement.Run() ? 0 : -1;
}

std::unique_ptr<CUrlData> Database::LastRecord(const char* table) {
  if (!IsRecordTable(table)) return nullptr;
  std::string sql =
      std::string("SELECT url, title, icon, parent_id FROM ") + table + " ORDER BY id DESC LIMIT 0, 1;";
  SqlStatement statement(m_db, sql.c_str());
  if (statement.Step() != SQLITE_ROW) return nullptr;
  std::unique_ptr<CUrlData> record(new CUrlData());
  record->SetUrl(statement.ColumnText(0).c_str());
  record->SetTitle(statement.ColumnText(1).c_str());
  record->SetIcon(statement.ColumnText(2).c_str());
  record->SetParentId(statement.ColumnInt(3));
  return record;
}

std::vector<std::unique_ptr<CUrlData>> Database::LoadHistory() {
  return LoadRecords("history");
}

std::vector<std::unique_ptr<CUrlData>> Database::LoadRecords(const char* table) {
  std::vector<std::unique_ptr<CUrlData>> records;
  if (!IsRecordTable(table)) return records;
  std::string sql =
      std::string("SELECT id, url, title, icon, parent_id FROM ") + table + " ORDER BY id DESC;";
  SqlStatement statement(m_db, sql.c_str());
  // Rows come highest id first; a step that fails ends the list with the rows read so far.
  while (statement.Step() == SQLITE_ROW) {
    std::unique_ptr<CUrlData> record(new CUrlData());
    record->SetId(statement.ColumnInt(0));
    record->SetUrl(statement.ColumnText(1).c_str());
    record->SetTitle(statement.ColumnText(2).c_str());
    record->SetIcon(statement.ColumnText(3).c_str());
    record->SetParentId(statement.ColumnInt(4));
    records.push_back(std::move(record));
  }
  return records;
}

int Database::CountHistory() {
  return CountRows("history");
}

int Database::CountRows(const char* table) {
  // -1 covers both an unknown table and a failed read, so a real count of 0 can be told apart.
  if (!IsTable(table)) return -1;
  std::string sql = std::string("SELECT COUNT(*) as count FROM ") + table + ";";
  SqlStatement statement(m_db, sql.c_str());
  if (statement.Step() != SQLITE_ROW) return -1;
  return statement.ColumnInt(0);
}

int Database::DeleteHistoryByUrl(std::wstring url) {
  SqlStatement statement(m_db, "delete from history where url=?1;");
  statement.BindText(1, url);
  return statement.Run() ? 0 : -1;
}

// ---- download ----

int Database::SaveDownload(DownloadItem* item) {
  if (!item || item->url.empty()) return -1;
  // One statement: the engine's UI thread and the main thread may save the
  // same download at the same moment, and neither may fail on the other's
  // row. The first save keeps the row's creation time.
  SqlStatement statement(
      m_db,
      "INSERT INTO download (fileurl, filepath, filename, received, total, status, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(fileurl) DO UPDATE SET "
      "filepath=excluded.filepath, filename=excluded.filename, received=excluded.received, "
      "total=excluded.total, status=excluded.status;");
  // The text fields are bound as they stand; only an empty url is refused earlier, since fileurl
  // is the key the upsert matches on.
  statement.BindText(1, item->url);
  statement.BindText(2, item->path);
  statement.BindText(3, item->name);
  statement.BindInt64(4, item->received);
  statement.BindInt64(5, item->total);
  statement.BindInt64(6, item->status);
  statement.BindInt64(7, Now());
  return statement.Run() ? 0 : -1;
}

int Database::UpdateDownload(DownloadItem* item) {
  // Has the same behavior as SaveDownload, including creating a row when none exists for the url.
  return SaveDownload(item);
}

int Database::LoadDownloads(std::vector<DownloadItem*>* out) {
  // A null |out| returns 0 without querying the table.
  if (!out) return 0;
  // Rows saved in the same second come newest first as well.
  SqlStatement statement(m_db,
                         "SELECT fileurl,filepath,filename,received,total,status FROM download "
                         "ORDER BY created_at DESC, rowid DESC;");
  std::vector<DownloadItem*> loaded;
  int rc;
  while ((rc = statement.Step()) == SQLITE_ROW) {
    DownloadItem* item = new DownloadItem();
    // Ids are handed out by position, newest first: the first row gets 2147483647, the second
    // 2147483646, and so on. They come from the load order, not from the table.
    item->id = 2147483647 - static_cast<int64_t>(loaded.size());
    item->url = statement.ColumnText(0);
    item->path = statement.ColumnText(1);
    item->name = statement.ColumnText(2);
    item->received = statement.ColumnInt64(3);
    item->total = statement.ColumnInt64(4);
    item->status = statement.ColumnInt(5);
    loaded.push_back(item);
  }
  if (rc != SQLITE_DONE) {
    // A read that breaks off gives nothing rather than a partial list.
    for (DownloadItem* item : loaded) delete item;
    return 0;
  }
  // New items are appended after whatever |out| already holds; ownership of each new DownloadItem
  // passes to the caller.
  out->insert(out->end(), loaded.begin(), loaded.end());
  return static_cast<int>(loaded.size());
}

int Database::DeleteDownload(DownloadItem* item) {
  // The row is found by url alone, so an item with an empty url returns -1 without touching the
  // table.
  if (!item || item->url.empty()) return -1;
  SqlStatement statement(m_db, "DELETE FROM download WHERE fileurl=?1;");
  statement.BindText(1, item->url);
  return statement.Run() ? 0 : -1;
}

// ---- domain_type ----

int Database::GetDomainType(const wchar_t* host) {
  // A null host, and any negative result from m_siteTypes.TypeOf, are both reported as type 1.
  if (!host) return 1;
  int type = m_siteTypes.TypeOf(this, host);
  return type < 0 ? 1 : type;
}
