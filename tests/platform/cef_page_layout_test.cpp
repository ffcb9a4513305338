// How pages are read, laid out and drawn: characters as the page wrote them
// (encodings, character references), text wrapped within the window in every
// script, preformatted text keeps its lines, control characters are never
// drawn, and a large page shows its first screen before the rest of it is
// read and laid out.

#include <cwctype>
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

// The text without its spaces and line breaks.
std::wstring WithoutSpaces(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text)
    if (!iswspace(c)) out += c;
  return out;
}

// A character that belongs to the cluster of the one before it.
bool ContinuesCluster(wchar_t c) {
  return (c >= 0xDC00 && c <= 0xDFFF) || (c >= 0x0300 && c <= 0x036F) || c == 0x0E31 ||
         (c >= 0x0E33 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

TEST_F(PageLayoutTest, TextWrapsWithinANarrowWindowInEveryScriptAndLosesNoCharacter) {
  // A Thai sentence (no spaces between its words, vowels and tone marks
  // above and below its letters), a long address, in the text and as the
  // page's title, a long word of surrogate pairs and combining accents, and
  // Chinese.
  std::wstring longWord;
  for (int i = 0; i < 12; ++i)
    longWord +=
        L"ab\xD842\xDFB7"
        L"e\x0301"
        L"cd";
  const std::wstring address =
      L"https://downloads.example.com/releases/2024/stable/windows/x86_64/"
      L"browser-setup-full-offline-installer.exe?token=0123456789abcdef0123456789abcdef";
  struct Case {
    const char* name;
    std::wstring text;
    bool title = false;  // the page's title, not its text
  } cases[] = {
      {"Thai",
       L"\x0E20\x0E32\x0E29\x0E32\x0E44\x0E17\x0E22\x0E40\x0E1B\x0E47\x0E19\x0E20\x0E32\x0E29\x0E32\x0E17"
       L"\x0E35\x0E48\x0E21\x0E35\x0E23\x0E30\x0E14\x0E31\x0E1A\x0E40\x0E2A\x0E35\x0E22\x0E07\x0E02\x0E2D"
       L"\x0E07\x0E04\x0E33\x0E41\x0E19\x0E48\x0E19\x0E2D\x0E19\x0E2B\x0E23\x0E37\x0E2D\x0E27\x0E23\x0E23"
       L"\x0E13\x0E22\x0E38\x0E01\x0E15\x0E4C\x0E40\x0E0A\x0E48\x0E19\x0E40\x0E14\x0E35\x0E22\x0E27\x0E01"
       L"\x0E31\x0E1A\x0E20\x0E32\x0E29\x0E32\x0E08\x0E35\x0E19\x0E41\x0E25\x0E30\x0E2D\x0E2D\x0E01\x0E40"
       L"\x0E2A\x0E35\x0E22\x0E07\x0E41\x0E22\x0E01\x0E04\x0E33\x0E15\x0E48\x0E2D\x0E04\x0E33"},
      {"address after a word", L"see " + address},
      {"address as the title", address, true},
      {"surrogate pairs and accents", longWord},
      {"Chinese",
       L"\x4E2D\x6587\x7F51\x9875\x7684\x6587\x5B57\x5728\x7A84\x7A97\x53E3\x91CC\x9010\x5B57\x6362"
       L"\x884C\x800C\x4E0D\x4E22\x5B57\x3002"},
  };
  for (const Case& c : cases) {
    if (c.title)
      Serve("<html><head><title>" + Narrow(c.text) + "</title></head><body></body></html>");
    else
      Serve("<html><body><p>" + Narrow(c.text) + "</p></body></html>");
    CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/case"));
    ASSERT_TRUE(WaitLoaded(b)) << c.name;
    HWND hwnd = b->GetHost()->GetWindowHandle();
    MoveWindow(hwnd, 0, 0, 180, 1200, TRUE);
    RECT client;
    GetClientRect(hwnd, &client);
    int right = 0;
    std::wstring drawn = EngineDrawnTextForTesting(b, &right);
    EXPECT_LE(right, client.right) << c.name;
    EXPECT_EQ(Narrow(WithoutSpaces(drawn)), Narrow(WithoutSpaces(c.text))) << c.name;
    EXPECT_NE(drawn.find(L'\n'), std::wstring::npos) << c.name << ": " << Narrow(drawn);
    for (size_t line = drawn.find(L'\n'); line != std::wstring::npos; line = drawn.find(L'\n', line + 1))
      EXPECT_FALSE(line + 1 < drawn.size() && ContinuesCluster(drawn[line + 1]))
          << c.name << ": a line begins inside a cluster: " << Narrow(drawn);
    CloseAll();
  }
}

TEST_F(PageLayoutTest, AnErrorPageWrapsALongAddressWithinANarrowWindow) {
  // A port with no listener: bind one, note it, close it again.
  MiniHttpServer closed(nullptr);
  ASSERT_TRUE(closed.Start());
  std::wstring address = closed.WUrl(
      "/releases/2024/stable/windows/x86_64/browser-setup-full-offline-installer.exe?"
      "token=0123456789abcdef0123456789abcdef&mirror=downloads-eu-west.example.com");
  closed.Stop();
  CefRefPtr<CefBrowser> b = Open(L"");
  HWND hwnd = b->GetHost()->GetWindowHandle();
  for (int width : {240, 420}) {
    MoveWindow(hwnd, 0, 0, width, 1200, TRUE);
    b->GetMainFrame()->LoadURL(address);
    ASSERT_TRUE(WaitLoaded(b, width == 240 ? 1 : 2));
    ASSERT_TRUE(m_client->Has(b->GetIdentifier(), "error:-102:" + Narrow(address)));
    RECT client;
    GetClientRect(hwnd, &client);
    int right = 0;
    std::wstring drawn = EngineDrawnTextForTesting(b, &right);
    EXPECT_LE(right, client.right) << width << ": " << Narrow(drawn);
    // The address in the page's title line and in its text, whole.
    std::wstring flat = WithoutSpaces(drawn);
    size_t first = flat.find(address);
    ASSERT_NE(first, std::wstring::npos) << Narrow(drawn);
    EXPECT_NE(flat.find(address, first + 1), std::wstring::npos) << Narrow(drawn);
  }
}

TEST_F(PageLayoutTest, CharactersReadAsThePageWroteThem) {
  struct Case {
    const char* name;
    std::string type;  // the answer's Content-Type
    std::string body;
    std::wstring text;
  } cases[] = {
      {"named references", "text/html; charset=utf-8",
       "<p>t&ecirc;te &rarr; &NotEqualTilde; &Afr; AT&amp;T &amp &notin; &notin &copy2024 &bogus;</p>",
       L"t\x00EAte \x2192 \x2242\x0338 \xD835\xDD04 AT&T & \x2209 \x00ACin \x00A9"
       L"2024 &bogus;"},
      {"a name that no semicolon ends stays in an attribute before = or a letter", "text/html; charset=utf-8",
       "<input value=\"?a=1&copy=2&notit;&amp=3&lt\">", L"?a=1&copy=2&notit;&amp=3<"},
      {"numeric references", "text/html; charset=utf-8",
       "<p>don&#146;t &#x80;5 &#150; &#x93;q&#x94; &#129; &#0; &#xD800; &#x110000; &#99999999999; &#65 &#x41;"
       " &#;</p>",
       L"don\x2019t \x20AC"
       L"5 \x2013 \x201Cq\x201D \x0081 \xFFFD \xFFFD \xFFFD \xFFFD A A &#;"},
      {"ks_c_5601-1987", "text/html; charset=ks_c_5601-1987", "<p>\xC7\xD1\xB1\xB9\xBE\xEE</p>",
       L"\xD55C\xAD6D\xC5B4"},
      {"big5-hkscs, in capitals", "text/html; charset=Big5-HKSCS", "<p>\xA4\xA4\xA4\xE5</p>",
       L"\x4E2D\x6587"},
      {"x-gbk", "text/html; charset=x-gbk", "<p>\xD6\xD0\xCE\xC4</p>", L"\x4E2D\x6587"},
      {"gb18030", "text/html; charset=gb18030", "<p>\xD6\xD0\xCE\xC4</p>", L"\x4E2D\x6587"},
      {"iso-8859-15", "text/html; charset=iso-8859-15", "<p>\xA4 \xBD</p>", L"\x20AC \x0153"},
      {"windows-874", "text/html; charset=windows-874", "<p>\xE4\xB7\xC2 \x80</p>",
       L"\x0E44\x0E17\x0E22 \x20AC"},
      {"tis-620 in a <meta> that says http-equiv", "text/html",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=TIS-620\"><p>\xE4\xB7\xC2</p>",
       L"\x0E44\x0E17\x0E22"},
      {"iso-8859-1 reads as windows-1252", "text/html; charset=iso-8859-1", "<p>\x93q\x94 \x80 \xE9</p>",
       L"\x201Cq\x201D \x20AC \x00E9"},
      {"latin1 in a <meta>", "text/html", "<meta charset=\"latin1\"><p>\x93q\x94</p>", L"\x201Cq\x201D"},
      {"an unknown label gives way to the <meta>", "text/html; charset=no-such-charset",
       "<meta charset=gbk><p>\xD6\xD0\xCE\xC4</p>", L"\x4E2D\x6587"},
      {"a byte-order mark wins", "text/html; charset=gbk", "\xEF\xBB\xBF<p>\xE4\xB8\xAD\xE6\x96\x87</p>",
       L"\x4E2D\x6587"},
      {"no label, GBK", "text/html", "<p>\xD6\xD0\xCE\xC4\xCD\xF8\xD2\xB3</p>", L"\x4E2D\x6587\x7F51\x9875"},
      {"no label, UTF-8", "text/html", "<p>\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9</p>", L"\x4E2D\x6587 \x00E9"},
      {"plain text, no label, GBK", "text/plain", "\xD6\xD0\xCE\xC4", L"\x4E2D\x6587"},
  };
  for (const Case& c : cases) {
    Serve(c.body, c.type);
    CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/case"));
    ASSERT_TRUE(WaitLoaded(b)) << c.name;
    EXPECT_EQ(Narrow(Text(b)), Narrow(c.text)) << c.name;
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
