// Mirror lookups run before every navigation on the engine's thread. This
// measures FindMirror and FindOriginal against a list of 10,000 mirror rows
// (microseconds per lookup): an exact host, a host found through its
// registrable domain, an address without a mirror, and the way back.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/aescipher.h"
#include "base/config.h"
#include "data/database.h"
#include "net/domainlistmanager.h"
#include "tests/benchmarks/mirror_rows.h"
#include "tests/benchmarks/profile_rows.h"

namespace {

constexpr int kRows = 10000;

// A database file of its own in the temporary folder, filled once.
class MirrorList : public bench::ProfileFile {
 public:
  MirrorList() : ProfileFile(L"mirror") { ok = opened && bench::FillMirrorList(kRows); }
  bool ok = false;
};

MirrorList* List() {
  static MirrorList* list = new MirrorList();
  return list;
}

void Lookup(benchmark::State& state, bool mirror, const wchar_t* url, bool expected) {
  if (!List()->ok) {
    state.SkipWithError("the mirror list could not be built");
    return;
  }
  DomainListManager manager;
  std::wstring out;
  for (auto _ : state) {
    bool found = mirror ? manager.FindMirror(&out, url) : manager.FindOriginal(&out, url);
    if (found != expected) {
      state.SkipWithError("unexpected lookup result");
      return;
    }
    benchmark::DoNotOptimize(out);
  }
}

void BM_FindMirrorExact(benchmark::State& state) {
  Lookup(state, true, L"http://www.site4321.com/news/Article.html?id=77", true);
}
void BM_FindMirrorByDomain(benchmark::State& state) {
  Lookup(state, true, L"http://img.static.site4321.com/logo.png", true);
}
void BM_FindMirrorNoMirror(benchmark::State& state) {
  Lookup(state, true, L"http://www.unlisted-site.org/index.html", false);
}
void BM_FindOriginalExact(benchmark::State& state) {
  Lookup(state, false, L"http://m4321.mirror21.net/news/Article.html", true);
}
void BM_FindOriginalByDomain(benchmark::State& state) {
  Lookup(state, false, L"http://cdn.mirror21.net/a.js", true);
}

BENCHMARK(BM_FindMirrorExact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindMirrorByDomain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindMirrorNoMirror)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindOriginalExact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindOriginalByDomain)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  List()->Remove();
  return 0;
}
