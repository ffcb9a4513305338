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

namespace {

constexpr int kRows = 10000;

std::wstring Seal(const std::string& plain) {
  std::string out;
  AesCipher().Encrypt(&out, plain);
  return std::wstring(out.begin(), out.end());
}

// A database file of its own in the temporary folder, filled once.
class MirrorList {
 public:
  MirrorList() {
    Config* config = Config::Instance();
    config->Set(L"cipher/key", L"plumtree_harbor1");
    config->Set(L"cipher/iv", L"lantern_mosaic42");
    config->Set(L"usercenter/http", L"vexlo://");
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    m_path = std::wstring(folder) + L"zr-bench-mirror-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
    DeleteFileW(m_path.c_str());
    ok = Database::Instance()->Open(m_path) == 0 && Database::Instance()->Migrate() == 0 && Fill();
  }
  // Closes the file (by opening a database in memory instead) and removes it.
  void Remove() {
    Database::Instance()->Open(L":memory:");
    for (const wchar_t* suffix : {L"", L"-wal", L"-shm", L"-journal"}) DeleteFileW((m_path + suffix).c_str());
  }
  bool ok = false;

 private:
  bool Fill() {
    std::vector<CDomainListItem> items;
    for (int i = 0; i < kRows; ++i) {
      std::string n = std::to_string(i);
      CDomainListItem item;
      item.SetAction(L"1");
      item.SetId(std::to_wstring(i + 1));
      item.SetSourceStatus(L"1");
      item.SetSourceUrl(Seal("http://www.site" + n + ".com"));
      item.SetSourceDomain(Seal("site" + n + ".com"));
      item.SetTargetStatus(i % 10 == 9 ? L"0" : L"1");
      item.SetTargetUrl(Seal("http://m" + n + ".mirror" + std::to_string(i % 50) + ".net"));
      item.SetTargetDomain(Seal("mirror" + std::to_string(i % 50) + ".net"));
      items.push_back(item);
    }
    DomainListManager manager;
    if (manager.Apply(items) < 0) return false;
    // Give the rows measured values, as after a measurement pass.
    return Database::Instance()->Exec(L"UPDATE domainlist SET ttl=(id % 120);") >= 0;
  }
  std::wstring m_path;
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
  Lookup(state, true, L"https://img.static.site4321.com/logo.png", true);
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
