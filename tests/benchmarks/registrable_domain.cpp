// Lookups per second of the registrable domain: the linear scan of the rule
// table against the shipped index lookup, on the same corpus of addresses.
//   bench_registrable_domain.exe --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/config.h"
#include "base/publicsuffix.h"
#include "base/strconv.h"
#include "base/urlutils.h"

namespace {

// Addresses of the kinds the browser looks up: sites under common suffixes,
// hosts under every twentieth rule of the list (deep and shallow), and hosts
// that no rule matches.
const std::vector<std::wstring>& Corpus() {
  static const std::vector<std::wstring> corpus = [] {
    std::vector<std::wstring> urls;
    const wchar_t* common[] = {L"http://www.baidu.com/s?wd=test",
                               L"https://news.sina.com.cn/china/",
                               L"http://www.example.co.uk/index.html",
                               L"https://user.github.io/project/",
                               L"http://mail.google.com:443/",
                               L"http://192.168.1.1/",
                               L"http://localhost:8080/",
                               L"https://a.b.c.d.example.com.cn/x",
                               L"http://www.example.中国/",
                               L"https://intranet/"};
    for (const wchar_t* url : common) urls.push_back(url);
    for (int i = 0; i < PublicSuffixCount; i += 20) {
      std::wstring rule = Utf8ToWide(PublicSuffixTable[i].text);
      urls.push_back(L"http://www.site." + rule + L"/page");
      urls.push_back(L"https://" + rule + L"/");
    }
    return urls;
  }();
  return corpus;
}

void Run(benchmark::State& state, std::wstring (*lookup)(const std::wstring&)) {
  Config::Instance()->Set(L"usercenter/http", L"vexlo://");
  const std::vector<std::wstring>& corpus = Corpus();
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookup(corpus[next]));
    if (++next == corpus.size()) next = 0;
  }
  state.counters["lookups/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RegistrableDomainScan(benchmark::State& state) {
  Run(state, RegistrableDomainScan);
}
void BM_RegistrableDomain(benchmark::State& state) {
  Run(state, RegistrableDomain);
}

BENCHMARK(BM_RegistrableDomainScan);
BENCHMARK(BM_RegistrableDomain);

}  // namespace

BENCHMARK_MAIN();
