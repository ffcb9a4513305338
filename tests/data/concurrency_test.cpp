#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/sqlquote.h"
#include "tests/data/database_fixture.h"

namespace {

const int kVisitsPerThread = 300;

struct WriterResult {
  std::vector<std::pair<int64_t, std::wstring>> visits;  // id Exec gave, url inserted
  int failedDownloads = 0;
};

// What the engine's UI thread and the main thread do at once: record visits
// through Exec as the navigation list does, and save download progress,
// including the same download from both threads.
void Writer(Database* db, const std::wstring& name, std::atomic<bool>* go, WriterResult* result) {
  while (!go->load()) std::this_thread::yield();
  DownloadItem own;
  own.url = L"http://dl.example/" + name + L".zip";
  DownloadItem shared;
  shared.url = L"http://dl.example/shared.zip";
  for (int i = 0; i < kVisitsPerThread; ++i) {
    std::wstring url = L"http://" + name + L".example/" + std::to_wstring(i) + L"?q='x'";
    int64_t id = db->Exec(L"insert into history (id, url, realurl, is_map, created_at) values (null, " +
                          SqlQuote(url) + L"," + SqlQuote(url) + L",'0','1');");
    result->visits.push_back({id, url});
    own.received = i;
    shared.received = i;
    shared.name = name;
    if (db->SaveDownload(&own) != 0) ++result->failedDownloads;
    if (db->SaveDownload(&shared) != 0) ++result->failedDownloads;
  }
}

}  // namespace

TEST_F(DatabaseTest, TwoThreadsWritingHistoryAndDownloadsLoseNothing) {
  std::atomic<bool> go{false};
  WriterResult a, b;
  std::thread first(Writer, &m_db, L"a", &go, &a);
  std::thread second(Writer, &m_db, L"b", &go, &b);
  // A third thread reads as the engine does before each navigation.
  std::atomic<bool> done{false};
  int readerFailures = 0;
  std::thread reader([&] {
    while (!go.load()) std::this_thread::yield();
    while (!done.load()) {
      std::vector<std::wstring> out;
      if (m_db.GetDomainType(L"bank.example") != 1 || m_db.HistorySuggestions(&out, L"example") < 0)
        ++readerFailures;
    }
  });
  go = true;
  first.join();
  second.join();
  done = true;
  reader.join();

  EXPECT_EQ(0, a.failedDownloads);
  EXPECT_EQ(0, b.failedDownloads);
  EXPECT_EQ(0, readerFailures);

  // Every visit got its own row, and the id each thread was given is the id
  // of the row it inserted.
  RawDb raw(DbPath());
  std::map<std::string, std::string> rows;
  for (auto& row : raw.Rows("SELECT id, url FROM history;")) rows[row[0]] = row[1];
  EXPECT_EQ(2u * kVisitsPerThread, rows.size());
  std::set<int64_t> ids;
  for (const WriterResult* result : {&a, &b}) {
    for (const auto& visit : result->visits) {
      ASSERT_GT(visit.first, 0);
      ids.insert(visit.first);
      EXPECT_EQ(WideToUtf8(visit.second), rows[std::to_string(visit.first)]);
    }
  }
  EXPECT_EQ(2u * kVisitsPerThread, ids.size());

  EXPECT_EQ((std::vector<std::vector<std::string>>{
                {"http://dl.example/a.zip", std::to_string(kVisitsPerThread - 1)},
                {"http://dl.example/b.zip", std::to_string(kVisitsPerThread - 1)},
                {"http://dl.example/shared.zip", std::to_string(kVisitsPerThread - 1)}}),
            raw.Rows("SELECT fileurl, received FROM download ORDER BY fileurl;"));
}

TEST_F(DatabaseTest, TwoThreadsSettingANewInfoKeyMakeOneRow) {
  for (int round = 0; round < 20; ++round) {
    std::wstring key = L"vpnnodelist" + std::to_wstring(round);
    std::atomic<bool> go{false};
    int failures = 0;
    auto set = [&](const wchar_t* value) {
      while (!go.load()) std::this_thread::yield();
      if (m_db.SetInfo(key, value) != 0) ++failures;
    };
    std::thread first(set, L"1");
    std::thread second(set, L"2");
    go = true;
    first.join();
    second.join();
    EXPECT_EQ(0, failures);
    RawDb raw(DbPath());
    EXPECT_EQ("1", raw.Value("SELECT COUNT(*) FROM info WHERE key='" + WideToUtf8(key) + "';"));
  }
}

// A batch that fails is rolled back while the connection is still held: a
// row another thread wrote meanwhile, and was told was stored, is never
// undone with the batch.
TEST_F(DatabaseTest, FailingBatchUndoesNoOtherThreadsWrite) {
  // The database refuses the batch's last statement, as a full disk would.
  ASSERT_GE(m_db.Exec(L"CREATE TEMP TRIGGER refuse_row BEFORE INSERT ON main.domainlist "
                      L"WHEN NEW.id='13' BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
            0);
  const int kBatches = 300;
  std::atomic<bool> started{false}, done{false};
  std::vector<int64_t> stored;
  std::thread writer([&] {
    for (int i = 0; !done.load(); ++i) {
      std::wstring url = L"http://visit.example/" + std::to_wstring(i);
      int64_t id = m_db.Exec(L"insert into history (id, url, realurl, is_map, created_at) values (null, " +
                             SqlQuote(url) + L"," + SqlQuote(url) + L",'0','1');");
      if (id > 0) stored.push_back(id);
      started = true;
    }
  });
  while (!started.load()) std::this_thread::yield();
  int failed = 0;
  for (int i = 0; i < kBatches; ++i) {
    std::wstring id = SqlQuote(L"row" + std::to_wstring(i));
    failed += m_db.ExecTransaction(L"delete from domainlist;insert into domainlist (id) values (" + id +
                                   L");insert into domainlist (id) values ('13');") == -1;
  }
  done = true;
  writer.join();
  EXPECT_EQ(kBatches, failed);

  RawDb raw(DbPath());
  std::set<std::string> rows;
  for (auto& row : raw.Rows("SELECT id FROM history;")) rows.insert(row[0]);
  size_t lost = 0;
  for (int64_t id : stored) lost += rows.count(std::to_string(id)) == 0;
  EXPECT_EQ(0u, lost) << "of " << stored.size() << " rows reported stored";
  EXPECT_EQ(stored.size(), rows.size());
  EXPECT_EQ("0", raw.Value("SELECT COUNT(*) FROM domainlist;"));

  // A batch that succeeds is committed whole.
  EXPECT_EQ(0, m_db.ExecTransaction(L"insert into domainlist (id) values ('1');"
                                    L"insert into domainlist (id) values ('2');"));
  EXPECT_EQ("2", raw.Value("SELECT COUNT(*) FROM domainlist;"));
}
