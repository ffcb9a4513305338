// The work the browser does on the engine's thread for every navigation: the
// engine decision (the mirror switch, the mirror list both ways and the
// bank-site table) and the page's record of the address (its mirror mapping
// and the history row), on a profile with 100,000 visits in its history and
// 10,000 rows in its mirror list. Microseconds per navigation.
//   bench_navigation.exe --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/aescipher.h"
#include "base/config.h"
#include "base/strconv.h"
#include "core/browserurl.h"
#include "core/navigationlist.h"
#include "core/page.h"
#include "data/database.h"
#include "net/domainlistmanager.h"

namespace {

constexpr int kHistoryRows = 100000;
constexpr int kMirrorRows = 10000;
// A page's list is started afresh after this many navigations, so that the
// run measures navigations, not a list growing without end.
constexpr int kNavigationsPerPage = 1000;

std::wstring Seal(const std::string& plain) {
  std::string out;
  AesCipher().Encrypt(&out, plain);
  return Utf8ToWide(out);
}

// Addresses of the kinds a browser meets: ordinary sites, a bank site, a
// mirrored site (by its host and by its registrable domain) and a mirror.
const wchar_t* const kAddresses[] = {
    L"https://www.site42.example/articles/42/page.html?ref=home",
    L"http://news.example.org/story/7",
    L"https://www.icbc.com.cn/icbc/personal/index.htm",
    L"http://www.site4321.com/news/Article.html?id=77",
    L"https://img.static.site1234.com/logo.png",
    L"http://m4321.mirror21.net/news/Article.html",
    L"https://www.unlisted-site.org/index.html",
    L"http://127.0.0.1:8080/local/page.html",
};
constexpr size_t kAddressCount = sizeof(kAddresses) / sizeof(kAddresses[0]);

// A profile of its own in the temporary folder, filled once and removed when
// the run ends.
class Profile {
 public:
  Profile() {
    Config* config = Config::Instance();
    config->Set(L"cipher/key", L"plumtree_harbor1");
    config->Set(L"cipher/iv", L"lantern_mosaic42");
    config->Set(L"usercenter/http", L"vexlo://");
    config->Set(L"newpage", L"file:///C:/zrbench/home.html");
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_path = std::wstring(temp) + L"zr-bench-navigation-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
    Remove();
    ok = Database::Instance()->Open(m_path) == 0 && Database::Instance()->Migrate() == 0 && FillHistory() &&
         FillMirrors();
  }
  // Closes the file (by opening a database in memory instead) and removes it.
  void Remove() {
    Database::Instance()->Open(L":memory:");
    for (const wchar_t* suffix : {L"", L"-wal", L"-shm", L"-journal"}) DeleteFileW((m_path + suffix).c_str());
  }
  bool ok = false;

 private:
  // Many hosts, long addresses, visits spread over a year.
  bool FillHistory() {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(WideToUtf8(m_path).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(raw);
      return false;
    }
    sqlite3_exec(raw, "begin;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw, "insert into history (url, realurl, is_map, created_at) values (?1, ?1, 0, ?2);",
                       -1, &insert, nullptr);
    for (int i = 0; i < kHistoryRows; ++i) {
      char url[160];
      snprintf(url, sizeof(url), "https://www.site%d.example/articles/%d/page.html?ref=home&id=%d", i % 5000,
               i, i * 7);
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

  bool FillMirrors() {
    std::vector<CDomainListItem> items;
    for (int i = 0; i < kMirrorRows; ++i) {
      std::string n = std::to_string(i);
      std::string mirror = "mirror" + std::to_string(i % 50) + ".net";
      CDomainListItem item;
      item.SetAction(L"1");
      item.SetId(std::to_wstring(i + 1));
      item.SetSourceStatus(L"1");
      item.SetSourceUrl(Seal("http://www.site" + n + ".com"));
      item.SetSourceDomain(Seal("site" + n + ".com"));
      item.SetTargetStatus(i % 10 == 9 ? L"0" : L"1");
      item.SetTargetUrl(Seal("http://m" + n + "." + mirror));
      item.SetTargetDomain(Seal(mirror));
      items.push_back(item);
    }
    DomainListManager manager;
    if (manager.Apply(items) < 0) return false;
    // Measured values, as after a measurement pass.
    return Database::Instance()->Exec(L"UPDATE domainlist SET ttl=(id % 120);") >= 0;
  }

  std::wstring m_path;
};

Profile* SharedProfile() {
  static Profile* profile = new Profile();
  return profile;
}

bool Ready(benchmark::State& state) {
  if (SharedProfile()->ok) return true;
  state.SkipWithError("the profile could not be built");
  return false;
}

// The whole of it: the decision before the navigation, then the page's
// record of the committed address.
void BM_Navigation(benchmark::State& state) {
  if (!Ready(state)) return;
  CBrowserUrl* urls = CBrowserUrl::GetInstance();
  std::unique_ptr<Page> page(new Page(nullptr, static_cast<TabCefBody*>(nullptr)));
  size_t n = 0;
  int ie = 0;
  for (auto _ : state) {
    const wchar_t* url = kAddresses[n % kAddressCount];
    ie += urls->GetEngineKind(url) == ENGINE_IE;
    page->SetAddress(url, false);
    if (++n % kNavigationsPerPage == 0) {
      state.PauseTiming();
      page.reset(new Page(nullptr, static_cast<TabCefBody*>(nullptr)));
      state.ResumeTiming();
    }
  }
  if (state.iterations() >= static_cast<benchmark::IterationCount>(kAddressCount) && ie == 0)
    state.SkipWithError("no address went to the IE engine");
}
BENCHMARK(BM_Navigation)->Unit(benchmark::kMicrosecond);

// The engine decision alone: the bank-site table and the mirror list.
void BM_EngineDecision(benchmark::State& state) {
  if (!Ready(state)) return;
  CBrowserUrl* urls = CBrowserUrl::GetInstance();
  size_t n = 0;
  int ie = 0;
  for (auto _ : state) ie += urls->GetEngineKind(kAddresses[n++ % kAddressCount]) == ENGINE_IE;
  benchmark::DoNotOptimize(ie);
}
BENCHMARK(BM_EngineDecision)->Unit(benchmark::kMicrosecond);

// The history row alone, as the navigation list writes it.
void BM_HistoryRow(benchmark::State& state) {
  if (!Ready(state)) return;
  std::unique_ptr<NavigationList> list(new NavigationList());
  size_t n = 0;
  for (auto _ : state) {
    std::wstring url = kAddresses[n % kAddressCount];
    if (list->Add(CHistoryItem(url, url, false)) < 0) state.SkipWithError("the row was not written");
    if (++n % kNavigationsPerPage == 0) {
      state.PauseTiming();
      list.reset(new NavigationList());
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_HistoryRow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SharedProfile()->Remove();
  return 0;
}
