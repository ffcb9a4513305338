// The database work on a navigation's path, measured on a profile that has
// 100,000 visits in its history: recording one visit (as the navigation list
// does, one small transaction) and looking up the host's site type (before
// every navigation). The address-bar suggestion query is measured alongside.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/strconv.h"
#include "data/database.h"
#include "data/sqlquote.h"
#include "tests/benchmarks/profile_rows.h"

namespace {

const int kHistoryRows = 100000;

class Profile {
 public:
  Profile() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[64];
    swprintf(name, 64, L"zrbench-%lu\\", GetCurrentProcessId());
    m_folder = std::wstring(temp) + name;
    CreateDirectoryW(m_folder.c_str(), nullptr);
    m_path = m_folder + L"zr.dat";
    DeleteFileW(m_path.c_str());
    if (m_db.Open(m_path) != 0 || m_db.Migrate() != 0) {
      fprintf(stderr, "cannot create the database\n");
      return;
    }
    bench::FillHistory(m_path, kHistoryRows);
  }

  ~Profile() {
    for (const wchar_t* suffix : {L"", L"-journal", L"-wal", L"-shm"}) DeleteFileW((m_path + suffix).c_str());
    RemoveDirectoryW(m_folder.c_str());
  }

  Database* db() { return &m_db; }

 private:
  std::wstring m_folder;
  std::wstring m_path;
  Database m_db;
};

Profile* SharedProfile() {
  static Profile profile;  // removed with its files when the run ends
  return &profile;
}

void BM_RecordVisit(benchmark::State& state) {
  Database* db = SharedProfile()->db();
  int64_t n = 0;
  for (auto _ : state) {
    std::wstring url = L"https://news.example/story/" + std::to_wstring(n++) + L"?from='home'";
    int64_t id = db->Exec(L"insert into history (id, url, realurl, is_map, created_at) values (null, " +
                          SqlQuote(url) + L"," + SqlQuote(url) + L",'0','1700000000');");
    if (id <= 0) state.SkipWithError("insert failed");
  }
}
BENCHMARK(BM_RecordVisit)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_SiteType(benchmark::State& state) {
  Database* db = SharedProfile()->db();
  const wchar_t* hosts[] = {L"www.icbc.com.cn", L"www.site42.example", L"mybank.icbc.com.cn",
                            L"news.example"};
  int i = 0;
  int banks = 0;
  for (auto _ : state) banks += db->GetDomainType(hosts[i++ & 3]) == 2;
  benchmark::DoNotOptimize(banks);
}
BENCHMARK(BM_SiteType)->Unit(benchmark::kMicrosecond);

void BM_HistorySuggestions(benchmark::State& state) {
  Database* db = SharedProfile()->db();
  std::vector<std::wstring> out;
  for (auto _ : state) db->HistorySuggestions(&out, L"site42");
}
BENCHMARK(BM_HistorySuggestions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
