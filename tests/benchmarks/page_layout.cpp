// How soon the engine shows a large page: reading (parsing) and laying out a
// 2 MB page (a book: headings, paragraphs with links and bold words, short
// listings) and an 8 MB page of plain paragraphs, up to the first screen
// (what an 800 by 600 view shows) and whole.
//   bench_page_layout.exe --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>

#include "platform/cef/engine/html_parser.h"
#include "platform/cef/engine/page_view.h"

namespace {

const wchar_t kUrl[] = L"http://127.0.0.1/page.html";
// What the engine reads of a page before showing it.
const size_t kFirstRead = 256 * 1024;
const int kScreenHeight = 600;

const wchar_t* const kWords[] = {L"lorem",       L"ipsum",      L"dolor",      L"sit",   L"amet",
                                 L"consectetur", L"adipiscing", L"elit",       L"sed",   L"do",
                                 L"eiusmod",     L"tempor",     L"incididunt", L"ut",    L"labore",
                                 L"et",          L"dolore",     L"magna",      L"aliqua"};

std::wstring Sentence(unsigned* seed, int words) {
  std::wstring out;
  for (int w = 0; w < words; ++w) {
    *seed = *seed * 1103515245u + 12345u;
    if (w) out += L' ';
    out += kWords[(*seed >> 16) % (sizeof(kWords) / sizeof(kWords[0]))];
  }
  return out;
}

std::wstring BookPage(size_t size) {
  std::wstring html = L"<html><head><title>A book on one page</title></head><body>";
  unsigned seed = 1;
  for (int chapter = 1; html.size() < size; ++chapter) {
    html += L"<h2>Chapter " + std::to_wstring(chapter) + L"</h2>";
    for (int p = 0; p < 8; ++p) {
      html += L"<p>" + Sentence(&seed, 30) + L" <a href=\"#c" + std::to_wstring(chapter) + L"\">" +
              Sentence(&seed, 2) + L"</a> <b>" + Sentence(&seed, 3) + L"</b> " + Sentence(&seed, 25) +
              L"</p>";
    }
    html += L"<pre>int main() {\n\treturn " + std::to_wstring(chapter) + L";\n}\n</pre>";
  }
  return html + L"</body></html>";
}

std::wstring ParagraphPage(size_t size) {
  std::wstring html = L"<html><head><title>Paragraphs</title></head><body>";
  unsigned seed = 7;
  while (html.size() < size) html += L"<p>" + Sentence(&seed, 80) + L"</p>\n";
  return html + L"</body></html>";
}

const std::wstring& Page(int megabytes) {
  static const std::wstring two = BookPage(2u << 20);
  static const std::wstring eight = ParagraphPage(8u << 20);
  return megabytes == 2 ? two : eight;
}

// The page as the engine gets it: decoded text, read up to its first slice.
std::shared_ptr<HtmlDocument> Arrive(benchmark::State& state, const std::wstring& html) {
  state.PauseTiming();
  std::wstring text = html;
  state.ResumeTiming();
  return StartParsingHtml(std::move(text), kUrl, kFirstRead);
}

void BM_FirstScreen(benchmark::State& state) {
  const std::wstring& html = Page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    PageView view;
    view.SetDocument(Arrive(state, html));
    view.LayoutTo(nullptr, kScreenHeight);
    benchmark::DoNotOptimize(view.ContentHeight());
  }
}
BENCHMARK(BM_FirstScreen)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_WholePage(benchmark::State& state) {
  const std::wstring& html = Page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    PageView view;
    view.SetDocument(Arrive(state, html));
    view.LayoutWhole(nullptr);
    benchmark::DoNotOptimize(view.ContentHeight());
  }
}
BENCHMARK(BM_WholePage)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
