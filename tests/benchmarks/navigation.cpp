// The work the browser does on the engine's thread for every navigation: the
// engine decision (the mirror switch, the mirror list both ways and the
// bank-site table) and the page's record of the address (its mirror mapping
// and the history row), on a profile with 100,000 visits in its history and
// 10,000 rows in its mirror list. Microseconds per navigation.
//   bench_navigation.exe --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <windows.h>

#include <memory>
#include <string>

#include "base/config.h"
#include "core/browserurl.h"
#include "core/navigationlist.h"
#include "core/page.h"
#include "data/database.h"
#include "tests/benchmarks/mirror_rows.h"
#include "tests/benchmarks/profile_rows.h"

namespace {

constexpr int kHistoryRows = 100000;
constexpr int kMirrorRows = 10000;
// A page's list is started afresh after this many navigations, so that the
// run measures navigations, not a list growing without end.
constexpr int kNavigationsPerPage = 1000;

// Addresses of the kinds a browser meets: ordinary sites, a bank site, a
// mirrored site (by its host and by its registrable domain) and a mirror.
const wchar_t* const kAddresses[] = {
    L"https://www.site42.example/articles/42/page.html?ref=home",
    L"http://news.example.org/story/7",
    L"https://www.icbc.com.cn/icbc/personal/index.htm",
    L"http://www.site4321.com/news/Article.html?id=77",
    L"http://img.static.site1234.com/logo.png",
    L"http://m4321.mirror21.net/news/Article.html",
    L"https://www.unlisted-site.org/index.html",
    L"http://127.0.0.1:8080/local/page.html",
};
constexpr size_t kAddressCount = sizeof(kAddresses) / sizeof(kAddresses[0]);

// A profile of its own in the temporary folder, filled once and removed when
// the run ends.
class Profile : public bench::ProfileFile {
 public:
  Profile() : ProfileFile(L"navigation") {
    Config::Instance()->Set(L"newpage", L"file:///C:/zrbench/home.html");
    ok = opened && bench::FillHistory(Path(), kHistoryRows) && bench::FillMirrorList(kMirrorRows);
  }
  bool ok = false;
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
