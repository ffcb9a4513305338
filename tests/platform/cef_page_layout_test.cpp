// How pages are laid out and drawn: preformatted text keeps its lines,
// control characters are never drawn, and a large page shows its first
// screen before the rest of it is read and laid out.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_browser.h"
#include "platform/cef/engine/engine_testing.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};

// Paragraphs of about `size` bytes in all; the first and the last say so.
std::string LargePage(size_t size) {
  std::string html = "<html><head><title>Large</title></head><body><p>opening words of the page</p>\n";
  unsigned seed = 3;
  while (html.size() < size) {
    html += "<p>";
    for (int w = 0; w < 60; ++w) {
      seed = seed * 1103515245u + 12345u;
      html += kWords[(seed >> 16) % 8];
      html += w == 30 ? " <a href=\"/next\">link</a> " : " ";
    }
    html += "</p>\n";
  }
  return html + "<p>closing zebra words</p></body></html>";
}

class PageLayoutTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_large = LargePage(2u << 20);
    m_server.reset(new MiniHttpServer([this](const MiniHttpRequest& r) {
      if (r.Path() == "/large") return MiniHttpResponse::Html(m_large);
      std::lock_guard<std::mutex> hold(m_lock);
      MiniHttpResponse page = MiniHttpResponse::Html(m_page);
      if (!m_type.empty()) page.headers = {{"Content-Type", m_type}};
      return page;
    }));
    ASSERT_TRUE(m_server->Start());
  }
  void TearDown() override {
    EngineTest::TearDown();
    m_server->Stop();
  }
  void Serve(const std::string& page, const std::string& type = std::string()) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_page = page;
    m_type = type;
  }

  std::unique_ptr<MiniHttpServer> m_server;
  std::mutex m_lock;
  std::string m_page;
  std::string m_type;  // of m_page; empty: HTML
  std::string m_large;
};

TEST_F(PageLayoutTest, DrawnTextKeepsPreformattedLinesAndNoControlCharacter) {
  struct Case {
    const char* name;
    std::string body;  // of an HTML page, or the whole of a plain text
    std::wstring drawn;
    const char* type = nullptr;
  } cases[] = {
      {"line feed", "<pre>first\nsecond</pre>", L"first\nsecond"},
      {"carriage return and line feed count once", "<pre>first\r\nsecond\r\nthird</pre>",
       L"first\nsecond\nthird"},
      {"carriage return alone", "<pre>first\rsecond</pre>", L"first\nsecond"},
      {"empty lines stay", "<pre>first\n\n\nsecond</pre>", L"first\n\n\nsecond"},
      {"the line break after the start tag is not text", "<pre>\nfirst\nsecond</pre>", L"first\nsecond"},
      {"the last line break ends the last line only", "<pre>first\nsecond\n</pre><p>after</p>",
       L"first\nsecond\nafter"},
      {"tabs reach the next multiple of eight", "<pre>a\tb\nabcdefgh\tc\n\td\nabc\t\te</pre>",
       L"a       b\nabcdefgh        c\n        d\nabc             e"},
      {"runs of spaces stay", "<pre>a   b</pre>", L"a   b"},
      {"a style that keeps white space", "<div style=\"white-space: pre\">one\ntwo</div>", L"one\ntwo"},
      {"control characters in preformatted text",
       std::string("<pre>a\x01") + "b\x1b" + "c\x7f" + "d\x0b" + "e</pre>", L"abcde"},
      {"control characters in a paragraph", std::string("<p>one\x02two \x07three</p>"), L"onetwo three"},
      {"control characters in the title", std::string("<title>Ti\x03tle</title><p>text</p>"), L"Title\ntext"},
      {"ordinary text still flows", "<p>one\ntwo   three</p>", L"one two three"},
      {"plain text", "first\r\n\r\n\tsecond <b>\nthird", L"first\n\n        second <b>\nthird",
       "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases) {
    if (c.type)
      Serve(c.body, c.type);
    else
      Serve("<html><body>" + c.body + "</body></html>");
    CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/case"));
    ASSERT_TRUE(WaitLoaded(b)) << c.name;
    EXPECT_EQ(Narrow(EngineDrawnTextForTesting(b)), Narrow(c.drawn)) << c.name;
    CloseAll();
  }
}

TEST_F(PageLayoutTest, LargePageIsPaintedBeforeItIsReadAndLaidOutWhole) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/large"));
  ASSERT_TRUE(WaitLoaded(b));
  int id = b->GetIdentifier();
  EXPECT_TRUE(m_client->Has(id, "title:Large"));

  // The first text on screen came while most of the page was still unread
  // and the page not laid out whole.
  EnginePaintProgress progress = EnginePaintProgressForTesting(b);
  ASSERT_TRUE(progress.painted);
  EXPECT_FALSE(progress.laidOutWholeAtFirstPaint);
  EXPECT_GT(progress.sourceLength, 2u << 20);
  EXPECT_LT(progress.readAtFirstPaint, progress.sourceLength / 2);
  EXPECT_EQ(EngineDrawnTextForTesting(b).find(L"Large\nopening words of the page\n"), 0u);

  // The rest is laid out without anyone asking.
  ASSERT_TRUE(WaitUntil([&]() { return EnginePaintProgressForTesting(b).laidOutWhole; }));

  // The whole page is there: its last words are found, and the end key
  // shows them.
  b->GetHost()->Find(0, L"zebra", true, true, false);
  ASSERT_TRUE(WaitEvent(b, "find:1:1"));
  b->GetHost()->StopFinding(true);
  PostMessageW(b->GetHost()->GetWindowHandle(), WM_KEYDOWN, VK_HOME, 0);
  ASSERT_TRUE(WaitUntil([&]() { return EngineDrawnTextForTesting(b).find(L"Large") == 0; }));
  PostMessageW(b->GetHost()->GetWindowHandle(), WM_KEYDOWN, VK_END, 0);
  const std::wstring last = L"\nclosing zebra words";
  ASSERT_TRUE(WaitUntil([&]() {
    std::wstring drawn = EngineDrawnTextForTesting(b);
    return drawn.size() > last.size() && drawn.compare(drawn.size() - last.size(), last.size(), last) == 0;
  }));
}

TEST_F(PageLayoutTest, PageReplacedWhileReadEndsOnceAsTheNewPage) {
  // A new address while a large page is still read: the old page's end is
  // never reported, the new one loads as usual.
  Serve("<html><head><title>Small</title></head><body><p>small page</p></body></html>");
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/large"));
  int id = b->GetIdentifier();
  ASSERT_TRUE(WaitUntil([&]() { return m_client->Has(id, "title:Large"); }));
  b->GetMainFrame()->LoadURL(m_server->WUrl("/small"));
  ASSERT_TRUE(WaitLoaded(b));
  EXPECT_TRUE(m_client->Has(id, "title:Small"));
  EXPECT_EQ(m_client->Count(id, "end:200"), 1) << ::testing::PrintToString(m_client->Events(id));
  EXPECT_EQ(Text(b), L"small page");
  EXPECT_EQ(Narrow(EngineDrawnTextForTesting(b)), "Small\nsmall page");
}

TEST_F(PageLayoutTest, StopWhileReadKeepsWhatWasReadAndEndsTheLoad) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/large"));
  int id = b->GetIdentifier();
  ASSERT_TRUE(WaitUntil([&]() { return m_client->Has(id, "title:Large"); }));
  b->StopLoad();
  ASSERT_TRUE(WaitLoaded(b));
  // Whichever came first, the stop or the end of the reading, the load
  // ends once and the page stays shown and laid out.
  EXPECT_EQ(m_client->Count(id, "end:200"), 1) << ::testing::PrintToString(m_client->Events(id));
  ASSERT_TRUE(WaitUntil([&]() { return EnginePaintProgressForTesting(b).laidOutWhole; }));
  EXPECT_EQ(EngineDrawnTextForTesting(b).find(L"Large\nopening words of the page\n"), 0u);
  // Nothing reports once the reading would have ended.
  OnUiThread([]() {});
  EXPECT_EQ(m_client->Count(id, "end:200"), 1);
  EXPECT_EQ(m_client->Count(id, "loading:0"), 1);
}

}  // namespace
