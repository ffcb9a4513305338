/*
 * Tests the URL-splitting, ANSI/wide conversion and Content-Length parsing helpers against tables
 * of cases. Each case runs through both the wide and the narrow form of a function, so the two
 * forms must agree. SplitUrl's outputs are preset to stale values, so a case passes only when the
 * call writes every output, even for text it cannot parse.
 */
#include "net/httputils.h"

#include <gtest/gtest.h>

namespace {

// One input address and the host, path, port and secure flag expected from it.
struct SplitCase {
  const char* url;
  const char* host;
  const char* path;
  unsigned short port;
  bool secure;
};

// Port 0 is expected where the port text is empty, non-numeric or above 65535, while trailing junk
// such as "8080x" keeps the leading digits. An unknown scheme is not recognized, so the text
// before its colon becomes the host. A query or fragment right after the authority gets a leading
// '/'.
const SplitCase kSplitCases[] = {
    {"http://127.0.0.1:8080/a/b?x=1&y=2#top", "127.0.0.1", "/a/b?x=1&y=2#top", 8080, false},
    {"http://example.com", "example.com", "", 80, false},
    {"https://example.com", "example.com", "", 443, true},
    {"HTTPS://Example.com/x", "Example.com", "/x", 443, true},
    {"https://h:8443/p", "h", "/p", 8443, true},
    {"Http://h/p", "h", "/p", 80, false},
    {"example.com/x", "example.com", "/x", 80, false},
    // The scheme counts only at the start: an address inside the query
    // must not decide where the request goes.
    {"ftp://x/y?u=http://z/", "ftp", "//x/y?u=http://z/", 0, false},
    {"/path?next=https://evil/", "", "/path?next=https://evil/", 80, false},
    {"http://h:abc/", "h", "/", 0, false},
    {"http://h:/", "h", "/", 0, false},
    {"http://h:70000/", "h", "/", 0, false},  // no wrap-around to port 4464
    {"http://h:65535/", "h", "/", 65535, false},
    {"http://h:8080x/", "h", "/", 8080, false},
    {"", "", "", 80, false},
    // The authority ends at a query, a fragment or a backslash too, and user
    // info is no part of the host, as everywhere in the browser.
    {"http://a.com?next=/x", "a.com", "/?next=/x", 80, false},
    {"http://a.com:8080?x=1", "a.com", "/?x=1", 8080, false},
    {"https://a.com#top", "a.com", "/#top", 443, true},
    {"http://a.com\\@evil.com/", "a.com", "/\\@evil.com/", 80, false},
    {"http://user:pw@host.com:81/p", "host.com", "/p", 81, false},
    {"http://bank.example:x@evil.test/", "evil.test", "/", 80, false},
    {"http://[::1]:8080/x", "[::1]", "/x", 8080, false},
    {"http://[::1]x/", "[::1]", "/", 0, false},
};

TEST(SplitUrlTest, SplitsHostPathPortAndScheme) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.url);
    // Widening one char per byte is enough because every case address is ASCII.
    std::wstring url(c.url, c.url + strlen(c.url));
    std::wstring host = L"stale", path = L"stale";
    unsigned short port = 1;
    // Preset to the opposite of the expected flag, so leaving it unwritten fails.
    bool secure = !c.secure;
    SplitUrl(url.c_str(), host, path, port, &secure);
    EXPECT_EQ(std::wstring(c.host, c.host + strlen(c.host)), host);
    EXPECT_EQ(std::wstring(c.path, c.path + strlen(c.path)), path);
    EXPECT_EQ(c.port, port);
    EXPECT_EQ(c.secure, secure);

    std::string narrowHost = "stale", narrowPath = "stale";
    port = 1;
    secure = !c.secure;
    SplitUrlA(c.url, narrowHost, narrowPath, port, &secure);
    EXPECT_EQ(c.host, narrowHost);
    EXPECT_EQ(c.path, narrowPath);
    EXPECT_EQ(c.port, port);
    EXPECT_EQ(c.secure, secure);
  }
}

TEST(SplitUrlTest, NullAddressGivesEmptyHost) {
  std::wstring host = L"x", path = L"y";
  unsigned short port = 0;
  // Called without the secure out-parameter. Port is preset to 0, so the expected 80 is written by
  // the call.
  SplitUrl(nullptr, host, path, port);
  EXPECT_EQ(L"", host);
  EXPECT_EQ(L"", path);
  EXPECT_EQ(80, port);
}

TEST(AnsiConversionTest, RoundTripsAndEmptyStaysEmpty) {
  EXPECT_EQ(L"GET /a?b=c", AnsiToWide("GET /a?b=c"));
  EXPECT_EQ("http://h/p", WideToAnsi(L"http://h/p"));
  EXPECT_EQ(L"", AnsiToWide(""));
  EXPECT_EQ("", WideToAnsi(L""));
}

// Surrounding whitespace is allowed. Signs, inner spaces, trailing letters, blank text and values
// too big for a long long are rejected.
TEST(ContentLengthTest, AcceptsOnlyPlainDecimalNumbers) {
  struct Case {
    const char* text;
    bool ok;
    long long value;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {" 8388608\t", true, 8388608},
      {"-1", false, 0},
      {"+5", false, 0},
      {"abc", false, 0},
      {"12abc", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"1 2", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Preset so a stale value would show. It is compared only for accepted cases.
    long long value = -7;
    EXPECT_EQ(c.ok, ParseContentLength(std::string(c.text), &value));
    if (c.ok) {
      EXPECT_EQ(c.value, value);
    }
    std::string narrow(c.text);
    // The wide form is checked for acceptance only, not for the value.
    EXPECT_EQ(c.ok, ParseContentLength(std::wstring(narrow.begin(), narrow.end()), &value));
  }
}

}  // namespace
