#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/downloaditem.h"
#include "data/favoritenode.h"
#include "data/sitetypes.h"
#include "data/tablewatch.h"
#include "data/urldata.h"

struct sqlite3;
struct sqlite3_stmt;

// The browser's one SQLite connection and every operation on its tables.
//
// The connection is opened in SQLite's serialized mode and shared by the main
// thread, the engine's UI thread and the service thread. Every value from
// outside the program reaches SQLite as a bound parameter; callers that build
// their own statements for Exec and Query quote values with SqlQuote
// (data/sqlquote.h). Failures are results only: -1 (or the fallback an
// operation names), never a message, and no statement text is ever logged.
//
// The implementation is split by table: database.cpp (connection, Exec,
// Query), database_schema.cpp (versions and migrations), database_tableops.cpp (info, search,
// history, download, domain_type), database_favorites.cpp and database_picturestore.cpp.
class Database {
 public:
  // Receives a whole result of Query: the ncol column names first, then
  // nrow rows of ncol values each, as UTF-8 texts or null for SQL NULL.
  using QueryCallback = void (*)(int nrow, int ncol, char** table, void* user);

  // The process-wide object, created (not opened) on the first call and
  // never destroyed.
  static Database* Instance();

  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating when missing) the file named by the setting "appdata/db",
  // or |path|; 0 on success, -1 on failure.
  int Open();
  int Open(const std::wstring& path);

  // Closes the open file, keeps it under another name ("<file>.damaged-"
  // and the local time) and opens a new empty file in its place. 0 with the
  // kept file's path in |keptAs|; -1 when the file cannot be moved, with the
  // old file open again when it can be.
  int SetAsideAndStartAfresh(std::wstring* keptAs);

  // ---- Schema (database_schema.cpp) ----
  static int LatestVersion();
  // The stored schema version; 0 for a new file and on any failure.
  int CurrentVersion();
  // Migrate's result for a file that is no database or a damaged one.
  static constexpr int kDamaged = -2;
  // Brings the schema from the stored version up to LatestVersion, one step
  // per transaction. Each step begins its transaction at once as a writer
  // (waiting, as every statement does, while another connection writes)
  // and reads the stored version again inside it, so no step runs on a file
  // whose version could not be read, and a step that another process (a
  // second browser instance) has run meanwhile is not run again. 0 on
  // success; -1 when the version cannot be read or a statement fails (the
  // step is rolled back and the stored version stays at the last complete
  // step); kDamaged when SQLite finds the file damaged or no database.
  int Migrate();

  // ---- Statements built by callers (database.cpp) ----
  // Runs one or more statements. -1 on an error, else the row id the last
  // insert on the connection made; when |sql| inserts, that is its own row
  // even while other threads insert.
  int64_t Exec(std::wstring sql);
  // Runs |sql| (one or more statements) as one transaction, holding the
  // connection from its begin to its commit or rollback: no statement of
  // another thread lands inside it, so none is undone with it. 0 when it
  // committed; -1 when a statement or the commit failed, with everything
  // of |sql| rolled back.
  int ExecTransaction(std::wstring sql);
  // Runs a reading statement. -1 on an error, 0 when it yields no row (the
  // callback is not called), else calls |callback| once (when given) with
  // the whole result and returns the number of rows.
  int Query(std::string sql, QueryCallback callback, void* user);
  int QueryW(std::wstring sql, QueryCallback callback, void* user);
  // A number that moves whenever |table| may have changed, for copies of a
  // table kept in memory (see TableWatch); -1 when the table cannot be
  // watched.
  int64_t TableVersion(const char* table);

  // ---- info (database_tableops.cpp) ----
  // 0 and |value| set; -2 and |value| cleared when the key has no row; -1 on
  // an error with |value| untouched.
  int GetInfo(std::wstring key, std::wstring* value);
  // Inserts a missing key, updates a present one.
  int SetInfo(std::wstring key, std::wstring value);
  bool GetExitClean();
  int SetExitClean(bool on);
  int SetSearchEngine(std::wstring name);

  // ---- searchengine, searchtext ----
  // The current engine's toolbar icon path in the skin; "" when none.
  std::wstring SearchEngineIcon();
  // The current engine's search address for |query| (percent-encoded as
  // UTF-8); "" when the current engine has no row.
  std::wstring SearchUrl(std::wstring query);
  // -1 when the text is stored already (its row keeps its times).
  int AddSearchText(std::wstring text);
  int ClearSearchText();
  // Up to 10 stored searches containing |text| ("%" and "_" are LIKE
  // wildcards, ASCII letters match in either case), newest first; the number
  // found, -1 on an error.
  int SearchTextSuggestions(std::vector<std::wstring>* out, std::wstring text);

  // ---- history ----
  // Up to 10 visited addresses containing |text|, newest visit first; the
  // number found, -1 on an error.
  int HistorySuggestions(std::vector<std::wstring>* out, std::wstring text);
  int ClearHistory();
  // Records one visit as the navigation list does: the row id it got, -1 on
  // an error. One prepared statement serves every visit.
  int64_t AddHistoryEntry(const std::wstring& url, const std::wstring& realurl, bool isMap,
                          int64_t createdAt);
  // Empties one of the program's tables and restarts its row ids at 1; -1
  // for a name that is not one of its tables.
  int ClearTable(const char* name);
  int AddHistoryUrl(std::wstring url);
  int AddHistoryRecord(CUrlData* item);
  // Adds |item| to "history" or "favority" unless it equals the newest row.
  int AddRecord(const char* table, CUrlData* item);
  std::unique_ptr<CUrlData> LastRecord(const char* table);
  std::vector<std::unique_ptr<CUrlData>> LoadHistory();
  std::vector<std::unique_ptr<CUrlData>> LoadRecords(const char* table);
  int CountHistory();
  int CountRows(const char* table);
  int DeleteHistoryByUrl(std::wstring url);

  // ---- download ----
  // Inserts or updates the item's row (one row per address) in one
  // statement, so two threads saving the same download cannot clash. -1 for
  // a null item, an empty address or an error.
  int SaveDownload(DownloadItem* item);
  int UpdateDownload(DownloadItem* item);
  // Appends one new item per row, newest first, with ids 2147483647 down;
  // the caller owns them. The number of rows, 0 on an error.
  int LoadDownloads(std::vector<DownloadItem*>* out);
  int DeleteDownload(DownloadItem* item);

  // ---- domain_type ----
  // The type of a bank site, which the IE engine shows and the mirror list
  // never maps.
  static constexpr int kBankSiteType = 2;
  // The stored type of |host| (compared exactly): 2 for a bank site; 1 when
  // the host has no row or on an error. Answered from a copy of the table
  // held in memory that follows the table (SiteTypes).
  int GetDomainType(const wchar_t* host);

  // ---- favority (database_favorites.cpp) ----
  // A new tree (the caller deletes it through the root): the root folder with
  // id 0, then under every folder its sub-folders and then its favourites,
  // each in ascending id order. Rows cut off from the top level are left out.
  FavoriteNode* LoadFavoritesTree();
  // The chain of folders under |parentId| with their subtrees, and the chain
  // of favourites directly under it; null when there are none.
  FavoriteNode* LoadFavoriteFolders(int parentId);
  FavoriteNode* LoadFavoriteUrls(int parentId);
  // Stores |item| in the folder |parentId| (0 for the top level) and returns
  // a new unlinked node with the stored copy; null when |parentId| is not a
  // folder of the tree or on an error.
  FavoriteNode* AddFavorite(int parentId, CUrlData* item);
  // Renames a folder, updates a favourite, or (id 0) adds a favourite to its
  // parent folder. -1 when the record or its folder is not in the tree.
  int SaveFavorite(CUrlData* item);
  // The stored row (the caller owns it), null when none.
  CUrlData* GetFavorite(int id);
  // The newest favourite with exactly |url|; 0 when none.
  int FavoriteIdByUrl(std::wstring url);
  int CountRootFavorites();
  // Deletes the row |id| and everything below it in one statement: all of it
  // or, on an error, nothing.
  int DeleteFavoriteFolder(int id);
  int DeleteFavoriteByUrl(const wchar_t* url);
  // Deletes the one favourite (not folder) |id|; 0 also when there is no such
  // row, -1 on an error.
  int DeleteFavorite(int id);
  int ClearFavorites();

  // ---- picture (database_picturestore.cpp) ----
  // Stores the bytes once under their MD5 hex digest and returns it; "" on
  // an error.
  std::wstring SavePicture(const void* bytes, int len, std::wstring url);
  // The picture's file in the picture folder, written from the table when
  // missing; "" for an id that is not an MD5 hex digest, an unknown picture
  // or a failed write.
  std::wstring LoadPicture(std::wstring id);
  std::wstring PictureIdByUrl(std::wstring url);

 private:
  // The chain of rows of |table|; "history" or "favority" only.
  static bool IsRecordTable(const char* table);

  void FinalizeStatements();
  void Close();

  sqlite3* m_db = nullptr;
  std::wstring m_path;  // of the open file
  TableWatch m_watch;
  SiteTypes m_siteTypes;
  sqlite3_stmt* m_insertHistory = nullptr;  // prepared on first use
};
