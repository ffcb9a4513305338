/*
 * Tests the database's table operations through the fixture's m_db, and checks many results again
 * with a RawDb opened on the same file at DbPath(), so the expectations cover the stored rows as
 * well as the return codes. Texts with apostrophes, non-ASCII characters, percent signs and
 * SQL-looking fragments recur throughout to show that values are quoted and not spliced into
 * statements. Timestamps are often overwritten through RawDb so that later checks can prove a call
 * left them alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/sqlquote.h"
#include "tests/data/database_fixture.h"

namespace {

// Owns what LoadDownloads hands over.
struct DownloadList {
  // Deletes every pointer in items, including any the test pushed itself, so loaded downloads are
  // freed even when an assertion ends the test early.
  ~DownloadList() {
    for (DownloadItem* item : items) delete item;
  }
  std::vector<DownloadItem*> items;
};

// Every download made here shares a path with a non-ASCII folder and an apostrophe, and a name
// with an apostrophe, so each save also exercises quoting; only the address, byte counts and
// status vary.
DownloadItem MakeDownload(const std::wstring& url, int64_t received, int64_t total, int status) {
  DownloadItem item;
  item.url = url;
  item.path = L"C:\\下载\\o'file.zip.tmp";
  item.name = L"o'file.zip";
  item.received = received;
  item.total = total;
  item.status = status;
  return item;
}

class TableOpsTest : public DatabaseTest {
 protected:
  // Records a visit the way the navigation list does.
  int64_t Visit(const std::wstring& url, int createdAt) {
    // The address is quoted by SqlQuote and created_at goes in as a quoted number; id is null so
    // the table assigns it. Tests treat the result of Exec as the new id: after ClearHistory the
    // next Visit must return 1.
    return m_db.Exec(L"insert into history (id, url, realurl, is_map, created_at) values (null, " +
                     SqlQuote(url) + L"," + SqlQuote(url) + L",'0','" + std::to_wstring(createdAt) + L"');");
  }
};

}  // namespace

TEST_F(TableOpsTest, InfoKeysAreInsertedOnceThenUpdated) {
  std::wstring value = L"stale";
  // A missing key returns -2 and also empties the out value, so "stale" does not survive.
  EXPECT_EQ(-2, m_db.GetInfo(L"vpnusername", &value));
  EXPECT_EQ(L"", value);

  EXPECT_EQ(0, m_db.SetInfo(L"vpnusername", L"o'brien 王"));
  EXPECT_EQ(0, m_db.GetInfo(L"vpnusername", &value));
  EXPECT_EQ(L"o'brien 王", value);
  EXPECT_EQ(0, m_db.SetInfo(L"vpnusername", L"second"));
  EXPECT_EQ(0, m_db.GetInfo(L"vpnusername", &value));
  EXPECT_EQ(L"second", value);

  RawDb raw(DbPath());
  // Two SetInfo calls on the same key must leave a single row, so the second call updates rather
  // than inserts.
  EXPECT_EQ("1", raw.Value("SELECT COUNT(*) FROM info WHERE key='vpnusername';"));
  // A key that only looks like another key's value matches nothing.
  EXPECT_EQ(-2, m_db.GetInfo(L"x' or '1'='1", &value));
}

TEST_F(TableOpsTest, ExitCleanSetting) {
  RawDb raw(DbPath());
  EXPECT_FALSE(m_db.GetExitClean());
  EXPECT_EQ(0, m_db.SetExitClean(true));
  EXPECT_TRUE(m_db.GetExitClean());
  EXPECT_EQ("1", raw.Value("SELECT value FROM info WHERE key='exit_clean';"));
  EXPECT_EQ(0, m_db.SetExitClean(false));
  EXPECT_FALSE(m_db.GetExitClean());
  EXPECT_EQ("0", raw.Value("SELECT value FROM info WHERE key='exit_clean';"));

  // GetExitClean reads the stored text as a number: 'yes' gives false, '2' gives true, and a
  // missing row gives false.
  ASSERT_TRUE(raw.Exec("UPDATE info SET value='yes' WHERE key='exit_clean';"));
  EXPECT_FALSE(m_db.GetExitClean());
  ASSERT_TRUE(raw.Exec("UPDATE info SET value='2' WHERE key='exit_clean';"));
  EXPECT_TRUE(m_db.GetExitClean());
  ASSERT_TRUE(raw.Exec("DELETE FROM info WHERE key='exit_clean';"));
  EXPECT_FALSE(m_db.GetExitClean());
}

TEST_F(TableOpsTest, SearchEngineGivesIconAndEncodedSearchUrl) {
  EXPECT_EQ(L"Toolbar\\baidu_22px.png", m_db.SearchEngineIcon());
  const std::wstring baidu = m_db.SearchUrl(L"");
  ASSERT_FALSE(baidu.empty());
  // The default engine's URL ends in "/s?wd=", and the typed text is appended percent-encoded as
  // UTF-8; for example "a&b=c" becomes "a%26b%3Dc" and a space becomes %20.
  EXPECT_EQ(L"/s?wd=", baidu.substr(baidu.size() - 6));

  struct Case {
    const wchar_t* typed;
    const wchar_t* sent;
  };
  const Case cases[] = {
      {L"plain", L"plain"},
      {L"a&b=c", L"a%26b%3Dc"},
      {L"c# and c++", L"c%23%20and%20c%2B%2B"},
      {L"100% sure", L"100%25%20sure"},
      {L"中文", L"%E4%B8%AD%E6%96%87"},
      {L"o'reilly", L"o%27reilly"},
  };
  for (const Case& c : cases) EXPECT_EQ(baidu + c.sent, m_db.SearchUrl(c.typed)) << c.typed;

  // Switching the engine changes both the icon and the query form; google's query starts
  // "/search?&q=".
  ASSERT_EQ(0, m_db.SetSearchEngine(L"google"));
  EXPECT_EQ(L"Toolbar\\google_22px.png", m_db.SearchEngineIcon());
  std::wstring google = m_db.SearchUrl(L"a b");
  EXPECT_EQ(L"/search?&q=a%20b", google.substr(google.find(L"/search")));

  // An engine without a row gives nothing to search with.
  ASSERT_EQ(0, m_db.SetSearchEngine(L"no'such"));
  EXPECT_EQ(L"", m_db.SearchUrl(L"x"));
  EXPECT_EQ(L"", m_db.SearchEngineIcon());
}

TEST_F(TableOpsTest, TypedSearchesAreStoredOnceAndSuggestedNewestFirst) {
  RawDb raw(DbPath());
  EXPECT_EQ(0, m_db.AddSearchText(L"weather 北京"));
  // The timestamps are backdated to 1 so the row check below proves the failed second add did not
  // touch them.
  ASSERT_TRUE(raw.Exec("UPDATE searchtext SET created_at=1, updated_at=1;"));
  // The same text again fails and leaves the stored row as it was.
  EXPECT_EQ(-1, m_db.AddSearchText(L"weather 北京"));
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"weather 北京", "1", "1"}}),
            raw.Rows("SELECT searchtext, created_at, updated_at FROM searchtext;"));

  for (int i = 0; i < 12; ++i) ASSERT_EQ(0, m_db.AddSearchText(L"news " + std::to_wstring(i)));
  ASSERT_EQ(0, m_db.AddSearchText(L"it's 50% off"));

  std::vector<std::wstring> out{L"stale"};
  // Matching ignores case and returns at most ten, newest first. With "news 0" to "news 11" added
  // in order, that is "news 11" down to "news 2", and the "stale" entry is gone.
  EXPECT_EQ(10, m_db.SearchTextSuggestions(&out, L"NEWS"));
  ASSERT_EQ(10u, out.size());
  EXPECT_EQ(L"news 11", out[0]);
  EXPECT_EQ(L"news 2", out[9]);
  EXPECT_EQ(1, m_db.SearchTextSuggestions(&out, L"北京"));
  // The apostrophe in the search text still matches the stored text.
  EXPECT_EQ(1, m_db.SearchTextSuggestions(&out, L"it's"));
  EXPECT_EQ(L"it's 50% off", out[0]);
  EXPECT_EQ(0, m_db.SearchTextSuggestions(&out, L"nothing like it"));
  EXPECT_TRUE(out.empty());

  EXPECT_EQ(0, m_db.ClearSearchText());
  // After ClearSearchText even an empty text, which would match everything, finds nothing.
  EXPECT_EQ(0, m_db.SearchTextSuggestions(&out, L""));
  EXPECT_EQ("0", raw.Value("SELECT COUNT(*) FROM searchtext;"));
}

TEST_F(TableOpsTest, HistorySuggestionsNewestVisitFirstAtMostTen) {
  // Visits out of time order, several in the same second.
  for (int i = 0; i < 14; ++i)
    ASSERT_GT(Visit(L"http://site" + std::to_wstring(i) + L".example/", 100 + i / 2), 0);
  ASSERT_GT(Visit(L"http://old.example/", 50), 0);

  std::vector<std::wstring> out{L"stale"};
  EXPECT_EQ(10, m_db.HistorySuggestions(&out, L""));
  ASSERT_EQ(10u, out.size());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(L"http://site" + std::to_wstring(13 - i) + L".example/", out[i]);

  // Matching ignores case here as well.
  EXPECT_EQ(1, m_db.HistorySuggestions(&out, L"OLD.Example"));
  EXPECT_EQ(L"http://old.example/", out[0]);
  EXPECT_EQ(0, m_db.HistorySuggestions(&out, L"absent"));
  EXPECT_TRUE(out.empty());
}

TEST_F(TableOpsTest, HistorySuggestionsWithAwkwardTexts) {
  // An address of over 3000 characters must still be stored and found by its tail.
  const std::wstring longUrl = L"http://long.example/" + std::wstring(3000, L'a') + L"/end";
  ASSERT_GT(Visit(L"http://o'reilly.example/book", 1), 0);
  ASSERT_GT(Visit(L"http://例子.测试/页面", 2), 0);
  ASSERT_GT(Visit(L"http://x.example/100%_done", 3), 0);
  ASSERT_GT(Visit(L"http://x.example/100abcdone", 4), 0);
  ASSERT_GT(Visit(longUrl, 5), 0);

  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> found;
  };
  // Where several rows match, the later visit comes first, as with the two "100" addresses created
  // at 4 and 3.
  const Case cases[] = {
      {L"o'reilly", {L"http://o'reilly.example/book"}},
      {L"测试/页", {L"http://例子.测试/页面"}},
      // "%" and "_" are wildcards: any run of characters, any one character.
      {L"100%_done", {L"http://x.example/100abcdone", L"http://x.example/100%_done"}},
      {L"100_bc", {L"http://x.example/100abcdone"}},
      {L"' or 1=1 --", {}},
      {L"/end", {longUrl}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> out;
    EXPECT_EQ(static_cast<int>(c.found.size()), m_db.HistorySuggestions(&out, c.text)) << c.text;
    EXPECT_EQ(c.found, out) << c.text;
  }
}

// Only history ids restart after ClearHistory, which the Visit returning 1 shows.
TEST_F(TableOpsTest, ClearingHistoryRestartsItsIds) {
  ASSERT_GT(Visit(L"http://a.example/", 1), 0);
  ASSERT_GT(Visit(L"http://b.example/", 2), 0);
  EXPECT_EQ(2, m_db.CountHistory());
  EXPECT_EQ(0, m_db.ClearHistory());
  EXPECT_EQ(0, m_db.CountHistory());
  EXPECT_EQ(1, Visit(L"http://c.example/", 3));

  // Only the program's own tables can be cleared or counted.
  for (const char* name :
       {"no_such_table", "history; drop table info", "", static_cast<const char*>(nullptr)}) {
    // Unknown names, a name with a second statement, empty and null all give -1, and the counts
    // afterwards show nothing was cleared.
    EXPECT_EQ(-1, m_db.ClearTable(name));
    EXPECT_EQ(-1, m_db.CountRows(name));
  }
  EXPECT_EQ(1, m_db.CountHistory());
  EXPECT_EQ(5, m_db.CountRows("info"));
}

TEST_F(TableOpsTest, DownloadsKeepOneRowPerAddress) {
  // A null item or an empty address is refused by both saving and deleting.
  EXPECT_EQ(-1, m_db.SaveDownload(nullptr));
  DownloadItem empty = MakeDownload(L"", 1, 2, 0);
  EXPECT_EQ(-1, m_db.SaveDownload(&empty));
  EXPECT_EQ(-1, m_db.DeleteDownload(&empty));
  EXPECT_EQ(-1, m_db.DeleteDownload(nullptr));

  // The total of 5000000000 exceeds 32 bits, so received and total must be stored as 64-bit
  // values.
  DownloadItem a = MakeDownload(L"http://dl.example/a.zip", 10, 5000000000LL, DOWNLOAD_RUNNING);
  DownloadItem b = MakeDownload(L"http://dl.example/b'.zip", 0, 0, DOWNLOAD_PAUSED);
  DownloadItem c = MakeDownload(L"http://dl.example/c.zip", 7, 7, DOWNLOAD_COMPLETE);
  ASSERT_EQ(0, m_db.SaveDownload(&a));
  ASSERT_EQ(0, m_db.SaveDownload(&b));
  ASSERT_EQ(0, m_db.SaveDownload(&c));
  RawDb raw(DbPath());
  // All rows get the same creation time, so load order falls to save order, and UpdateDownload
  // must keep this value.
  ASSERT_TRUE(raw.Exec("UPDATE download SET created_at=100;"));

  // Progress on a: the same row changes and keeps its creation time.
  a.received = 4999999999LL;
  a.status = DOWNLOAD_CANCELLED;
  a.path = L"C:\\下载\\a.zip";
  ASSERT_EQ(0, m_db.UpdateDownload(&a));
  // Updating by address leaves three rows. The row shows the new path, the new byte count and
  // status -1 for DOWNLOAD_CANCELLED, with created_at still 100.
  EXPECT_EQ("3", raw.Value("SELECT COUNT(*) FROM download;"));
  EXPECT_EQ(
      (std::vector<std::vector<std::string>>{{"C:\\下载\\a.zip", "4999999999", "5000000000", "-1", "100"}}),
      raw.Rows("SELECT filepath, received, total, status, created_at FROM download "
               "WHERE fileurl='http://dl.example/a.zip';"));

  DownloadList list;
  list.items.push_back(new DownloadItem());  // what the caller had stays
  // Three rows are loaded and appended after the caller's item, so indexes 1 to 3 are c, b, a.
  EXPECT_EQ(3, m_db.LoadDownloads(&list.items));
  ASSERT_EQ(4u, list.items.size());
  // Rows of the same time come newest save first.
  EXPECT_EQ(L"http://dl.example/c.zip", list.items[1]->url);
  EXPECT_EQ(L"http://dl.example/b'.zip", list.items[2]->url);
  const DownloadItem& loaded = *list.items[3];
  // The expected ids are 2147483647 for c and two less for a, which was saved two rows earlier.
  EXPECT_EQ(2147483647 - 2, loaded.id);
  EXPECT_EQ(2147483647, list.items[1]->id);
  EXPECT_EQ(a.url, loaded.url);
  EXPECT_EQ(a.path, loaded.path);
  EXPECT_EQ(a.name, loaded.name);
  EXPECT_EQ(4999999999LL, loaded.received);
  EXPECT_EQ(5000000000LL, loaded.total);
  EXPECT_EQ(DOWNLOAD_CANCELLED, loaded.status);
  // finalPath is not filled from the row, so it loads empty.
  EXPECT_EQ(L"", loaded.finalPath);

  EXPECT_EQ(0, m_db.DeleteDownload(&b));
  EXPECT_EQ("2", raw.Value("SELECT COUNT(*) FROM download;"));
  // The doubled quote matches b's apostrophe, so this checks that exactly b's row went.
  EXPECT_EQ("0", raw.Value("SELECT COUNT(*) FROM download WHERE fileurl LIKE '%b''%';"));
}

TEST_F(TableOpsTest, DomainTypeOfHosts) {
  RawDb raw(DbPath());
  ASSERT_TRUE(
      raw.Exec("insert into domain_type (domain, type) values ('bank.example', 2), ('o''bank.example', 2);"));
  struct Case {
    const wchar_t* host;
    int type;
  };
  const Case cases[] = {
      {L"bank.example", 2},     {L"o'bank.example", 2}, {L"BANK.example", 1},  // compared exactly
      {L"www.bank.example", 1}, {L"other.example", 1},  {L"", 1},
      {L"' or '1'='1", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type, m_db.GetDomainType(c.host)) << c.host;
  EXPECT_EQ(1, m_db.GetDomainType(nullptr));
}

TEST_F(TableOpsTest, HistoryRecordsSkipARepeatOfTheNewest) {
  CUrlData item;
  item.SetUrl(L"http://a.example/");
  item.SetTitle(L"A's page");
  EXPECT_EQ(0, m_db.AddHistoryRecord(&item));
  // The same address as the newest record is skipped, yet the call still returns 0.
  EXPECT_EQ(0, m_db.AddHistoryRecord(&item));
  EXPECT_EQ(1, m_db.CountHistory());
  EXPECT_EQ(0, m_db.AddHistoryUrl(L"http://b.example/"));
  // Once b is newest, a counts as a new visit again, giving three rows.
  EXPECT_EQ(0, m_db.AddHistoryRecord(&item));
  EXPECT_EQ(3, m_db.CountHistory());

  std::unique_ptr<CUrlData> last = m_db.LastRecord("history");
  ASSERT_TRUE(last);
  EXPECT_TRUE(*last == item);
  auto records = m_db.LoadHistory();
  ASSERT_EQ(3u, records.size());
  // LoadHistory returns newest first: a's second record with id 3, then b.
  EXPECT_EQ(3, records[0]->GetId());
  EXPECT_STREQ(L"http://b.example/", records[1]->GetUrl());

  // Deleting by address removes both of a's records, leaving only b.
  EXPECT_EQ(0, m_db.DeleteHistoryByUrl(L"http://a.example/"));
  EXPECT_EQ(1, m_db.CountHistory());
  // AddRecord refuses the info table, and LastRecord gives nothing for download.
  EXPECT_EQ(-1, m_db.AddRecord("info", &item));
  EXPECT_FALSE(m_db.LastRecord("download"));
}
