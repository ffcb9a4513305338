#include "base/urlutils.h"

#include <gtest/gtest.h>

#include <set>

#include "base/config.h"
#include "base/strconv.h"
#include "base/sysutils.h"

namespace {

class UrlUtilsTest : public testing::Test {
 protected:
  // Config is one shared instance and OwnSchemeIsRecognisedOnlyWhenSet clears this key, so the key
  // is set again before every test.
  void SetUp() override { Config::Instance()->Set(L"usercenter/http", L"vexlo://"); }
};

TEST_F(UrlUtilsTest, SplitsAddressesIntoHostAuthorityAndRest) {
  struct Case {
    const wchar_t* url;
    const wchar_t* host;
    const wchar_t* hostPort;
    const wchar_t* rest;
  } cases[] = {
      {L"HTTPS://WWW.Example.COM:8443/Path/A?Q=1#F", L"www.example.com", L"https://www.example.com:8443",
       L"/path/a?q=1#f"},
      {L"http://example.com", L"example.com", L"http://example.com", L""},
      {L"vexlo://usercenter/login", L"usercenter", L"vexlo://usercenter", L"/login"},
      {L"VEXLO://UserCenter", L"usercenter", L"vexlo://usercenter", L""},
      // User info is never the host, nor part of the key the mirror list goes by.
      {L"http://bank.example:x@evil.test/", L"evil.test", L"http://evil.test", L"/"},
      {L"http://user:p@ss@host.com:81/p@q", L"host.com", L"http://host.com:81", L"/p@q"},
      {L"http://@/x", L"", L"http://", L"/x"},
      // The authority ends at a query, a fragment or a backslash as well.
      {L"http://a.com?next=http://b.com/x", L"a.com", L"http://a.com", L"?next=http://b.com/x"},
      {L"https://a.com#top/x", L"a.com", L"https://a.com", L"#top/x"},
      {L"http://a.com\\@evil.com/", L"a.com", L"http://a.com", L"\\@evil.com/"},
      {L"http://a.com:8080?x", L"a.com", L"http://a.com:8080", L"?x"},
      {L"http://[2001:DB8::1]:8080/x", L"[2001:db8::1]", L"http://[2001:db8::1]:8080", L"/x"},
      {L"http://", L"", L"http://", L""},
      {L"http://例子.测试/路径?查询", L"例子.测试", L"http://例子.测试", L"/路径?查询"},
      {L"http://EXAMPLE.com.:80", L"example.com.", L"http://example.com.:80", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << WideToUtf8(c.url));
    EXPECT_EQ(c.host, UrlHost(c.url));
    EXPECT_EQ(c.hostPort, UrlHostPort(c.url));
    EXPECT_EQ(c.rest, UrlRest(c.url));
    // UrlRestAsWritten keeps the original letters, so it matches only after ToLowerW.
    EXPECT_EQ(c.rest, ToLowerW(UrlRestAsWritten(c.url)));
    std::wstring url = c.url;
    // Without user info, the key and the rest joined together rebuild the whole lower-cased
    // address. With user info, that part is dropped and the join is shorter.
    if (url.find(L'@') == std::wstring::npos) {
      EXPECT_EQ(ToLowerW(url), UrlHostPort(url) + UrlRest(url));
    }
  }
}

TEST_F(UrlUtilsTest, RestAsWrittenKeepsTheAddressesOwnLetters) {
  struct Case {
    const wchar_t* url;
    const wchar_t* rest;
  } cases[] = {
      {L"HTTP://Blocked.Example.com/Q/Page.HTML?X=1#Top", L"/Q/Page.HTML?X=1#Top"},
      {L"https://User:PW@A.com:81?Next=B", L"?Next=B"},
      {L"vexlo://usercenter/Login", L"/Login"},
      {L"http://a.com", L""},
      // Without a recognised prefix the whole address is the rest.
      {L"FTP://Files/A", L"FTP://Files/A"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rest, UrlRestAsWritten(c.url)) << WideToUtf8(c.url);
}

// Dotted numbers in short or hex form, a trailing dot and bracketed IPv6 all count as IP. Any
// label that is not a number, an empty host or a lone dot makes it a name, as in 1.2.3.example and
// a.b.0xzz.
TEST_F(UrlUtilsTest, IpAddressHostsAreToldApart) {
  struct Case {
    const wchar_t* host;
    bool ip;
  } cases[] = {
      {L"127.0.0.1", true},
      {L"10.1.2.3", true},
      {L"127.0.0.1.", true},
      {L"127.1", true},
      {L"0x7f.1", true},
      {L"[::1]", true},
      {L"[2001:db8::1]", true},
      {L"example.com", false},
      {L"localhost", false},
      {L"1.2.3.example", false},
      {L"a.b.0xzz", false},
      {L"", false},
      {L".", false},
      {L"mirror.localservice.test", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ip, IsIpAddressHost(c.host)) << WideToUtf8(c.host);
}

TEST_F(UrlUtilsTest, AddressesWithoutARecognisedPrefix) {
  struct Case {
    const wchar_t* url;
    const wchar_t* host;
    const wchar_t* hostPort;
  } cases[] = {
      {L"ftp://files.example.com/a", L"ftp", L"ftp:"},
      {L"about:blank", L"about", L"about:blank"},
      {L"file:///C:/x/home.html", L"file", L"file:"},
      {L"WWW.Example.com/A", L"www.example.com", L"www.example.com"},
      {L"www.example.com?q=1", L"www.example.com", L"www.example.com"},
      {L"httpx://a.com/", L"httpx", L"httpx:"},
      {L"", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << WideToUtf8(c.url));
    EXPECT_EQ(c.host, UrlHost(c.url));
    EXPECT_EQ(c.hostPort, UrlHostPort(c.url));
    EXPECT_EQ(ToLowerW(c.url), UrlRest(c.url));  // The whole address.
  }
}

TEST_F(UrlUtilsTest, OwnSchemeIsRecognisedOnlyWhenSet) {
  Config::Instance()->Set(L"usercenter/http", L"");
  EXPECT_EQ(L"vexlo", UrlHost(L"vexlo://usercenter/login"));
  EXPECT_EQ(L"vexlo://usercenter/login", UrlRest(L"vexlo://usercenter/login"));
}

TEST_F(UrlUtilsTest, FaviconCachePathStaysInTheCacheFolder) {
  const std::wstring cache = L"C:\\profile\\VexloBrowser\\Cache\\";
  Config::Instance()->Set(L"appdata/cache", cache);
  // A plain host becomes host.png, lower-cased and without its port.
  EXPECT_EQ(cache + L"www.example.com.png", FaviconCachePath(L"HTTP://WWW.Example.com/favicon.ico"));
  EXPECT_EQ(cache + L"my-host.example.png", FaviconCachePath(L"https://my-host.example:8443/x"));
  // The backslash ends the authority, so only the host a names the file.
  EXPECT_EQ(cache + L"a.png", FaviconCachePath(L"http://a\\..\\..\\windows\\x"));

  // Hosts that are dot paths, escapes, device names, brackets, non-ASCII, underscores, asterisks
  // or empty all get an underscore, sixteen lower-case hex digits and .png instead.
  const wchar_t* odd[] = {L"http://../x",         L"http://.hidden/",     L"http://%2e%2e%5cx/",
                          L"http://con/",         L"http://NUL.example/", L"http://com1/",
                          L"http://lpt9.a.b/",    L"http://[::1]/",       L"http://例子.测试/",
                          L"http://a_b.example/", L"http://a*b/",         L"http://"};
  std::set<std::wstring> names;
  for (const wchar_t* url : odd) {
    std::wstring path = FaviconCachePath(url);
    SCOPED_TRACE(testing::Message() << WideToUtf8(url) << " -> " << WideToUtf8(path));
    // The path must start with the cache folder exactly.
    ASSERT_EQ(0u, path.compare(0, cache.size(), cache));
    std::wstring name = path.substr(cache.size());
    ASSERT_EQ(21u, name.size());  // "_" + 16 hex digits + ".png"
    EXPECT_EQ(L'_', name[0]);
    EXPECT_EQ(std::wstring::npos, name.substr(1, 16).find_first_not_of(L"0123456789abcdef"));
    EXPECT_EQ(L".png", name.substr(17));
    EXPECT_EQ(path, FaviconCachePath(url));  // Stable.
    names.insert(name);
  }
  // The twelve hosts must give twelve different names.
  EXPECT_EQ(sizeof(odd) / sizeof(odd[0]), names.size());  // No two odd hosts share a name.
  // Other schemes' addresses have the scheme's name as their host.
  EXPECT_EQ(cache + L"ftp.png", FaviconCachePath(L"ftp://x/"));
  EXPECT_EQ(cache + L"file.png", FaviconCachePath(L"file:///C:/x.ico"));

  Config::Instance()->Set(L"appdata/cache", L"");
  // With no cache folder set, the result is empty rather than a bare file name.
  EXPECT_EQ(L"", FaviconCachePath(L"http://www.example.com/"));
}

// UrlEncode keeps letters, digits and / : . _ ( ), and writes every other byte as % plus two
// upper-case hex digits. That includes - and ~ and each byte of multi-byte UTF-8.
TEST(UrlEncodeTest, EncodesEveryByteOutsideTheKeptSet) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"file:///C:/Program Files/ZR/home.html", "file:///C:/Program%20Files/ZR/home.html"},
      {WideToUtf8(L"维洛/a(b)_c.d"), "%E7%BB%B4%E6%B4%9B/a(b)_c.d"},
      {"a-b~c?d=e&f#g%", "a%2Db%7Ec%3Fd%3De%26f%23g%25"},
      {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, UrlEncode(c.in)) << c.in;
  // The form encoder turns a tab into + just as it does a space.
  EXPECT_EQ("a+b+c%26%3D%C3%A9%2D", UrlEncodeW(WideToUtf8(L"a b\tc&=é-")));
}

// What each encoder makes of the texts its callers hand it: file and page
// addresses (UrlEncode), search texts (UrlEncode), form fields and the
// user-centre token (UrlEncodeKeepingUnreserved), form text (UrlEncodeW).
TEST(UrlEncodeTest, EachEncoderKeepsItsOwnSetOfBytes) {
  // The form encoding keeps only letters and digits and turns whitespace into +. The unreserved
  // encoding keeps letters, digits and - _ . ~ and writes a space as %20.
  struct Case {
    std::wstring in;
    std::string url, form, unreserved;
  } cases[] = {
      {L"维洛浏览器 搜索", "%E7%BB%B4%E6%B4%9B%E6%B5%8F%E8%A7%88%E5%99%A8%20%E6%90%9C%E7%B4%A2",
       "%E7%BB%B4%E6%B4%9B%E6%B5%8F%E8%A7%88%E5%99%A8+%E6%90%9C%E7%B4%A2",
       "%E7%BB%B4%E6%B4%9B%E6%B5%8F%E8%A7%88%E5%99%A8%20%E6%90%9C%E7%B4%A2"},
      {L"a b+c&d=e%f", "a%20b%2Bc%26d%3De%25f", "a+b%2Bc%26d%3De%25f", "a%20b%2Bc%26d%3De%25f"},
      {L"file:///C:/Program Files/ZR/home.html", "file:///C:/Program%20Files/ZR/home.html",
       "file%3A%2F%2F%2FC%3A%2FProgram+Files%2FZR%2Fhome%2Ehtml",
       "file%3A%2F%2F%2FC%3A%2FProgram%20Files%2FZR%2Fhome.html"},
      {L"http://news.example.com:8080/a/b?q=1&r=%E4#top",
       "http://news.example.com:8080/a/b%3Fq%3D1%26r%3D%25E4%23top",
       "http%3A%2F%2Fnews%2Eexample%2Ecom%3A8080%2Fa%2Fb%3Fq%3D1%26r%3D%25E4%23top",
       "http%3A%2F%2Fnews.example.com%3A8080%2Fa%2Fb%3Fq%3D1%26r%3D%25E4%23top"},
      {L"~user/-_.()", "%7Euser/%2D_.()", "%7Euser%2F%2D%5F%2E%28%29", "~user%2F-_.%28%29"},
      {L"\U0001F600 ok", "%F0%9F%98%80%20ok", "%F0%9F%98%80+ok", "%F0%9F%98%80%20ok"},
      {L"\t\r\n", "%09%0D%0A", "+++", "%09%0D%0A"},
      {L"eyJhbGci.OiJI-UzI1_NiJ9~+/=", "eyJhbGci.OiJI%2DUzI1_NiJ9%7E%2B/%3D",
       "eyJhbGci%2EOiJI%2DUzI1%5FNiJ9%7E%2B%2F%3D", "eyJhbGci.OiJI-UzI1_NiJ9~%2B%2F%3D"},
      {L"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.in));
    std::string utf8 = WideToUtf8(c.in);
    EXPECT_EQ(c.url, UrlEncode(utf8));
    EXPECT_EQ(c.form, UrlEncodeW(utf8));
    EXPECT_EQ(c.unreserved, UrlEncodeKeepingUnreserved(utf8));
    // Every encoding reads back as the text it came from.
    EXPECT_EQ(utf8, UrlDecode(c.url));
    EXPECT_EQ(utf8, UrlDecode(c.unreserved));
  }
}

TEST(UrlEncodeTest, DecodeUndoesEncodingAndCopiesBrokenEscapes) {
  std::string text = WideToUtf8(L"file:///C:/测试 文件夹/a&b=c%d+e");
  EXPECT_EQ(text, UrlDecode(UrlEncode(text)));
  // Hex digits are read in either case.
  EXPECT_EQ(WideToUtf8(L"维"), UrlDecode("%e7%bb%B4"));
  // An escape with a non-hex digit, or one cut short by the end, is copied as written.
  EXPECT_EQ("a b c%zz%4%", UrlDecode("a+b%20c%zz%4%"));
  // HexDigitChar and HexDigitValue undo each other over 0 to 15, and any other character gives -1.
  for (int n = 0; n < 16; ++n) EXPECT_EQ(n, HexDigitValue(HexDigitChar(static_cast<unsigned char>(n))));
  EXPECT_EQ(-1, HexDigitValue('g'));
  EXPECT_EQ(-1, HexDigitValue('%'));
}

TEST(HomePageUrlTest, EncodedFileAddressOfHomeHtmlBesideTheProgram) {
  std::wstring url = HomePageUrl();
  EXPECT_EQ(0u, url.find(L"file:///"));
  EXPECT_EQ(std::wstring::npos, url.find_first_of(L"\\ "));
  std::wstring folder = GetExeFolder();
  for (wchar_t& c : folder) {
    if (c == L'\\') c = L'/';
  }
  EXPECT_EQ(L"file:///" + folder + L"home.html", Utf8ToWide(UrlDecode(WideToUtf8(url))));
}

TEST(FaviconUrlTest, FaviconOfTheAuthority) {
  EXPECT_EQ(L"http://www.example.com/favicon.ico", FaviconUrl(L"WWW.Example.com/a/b"));
  EXPECT_EQ(L"https://a.com:8443/favicon.ico", FaviconUrl(L"https://A.com:8443/x?y"));
  EXPECT_EQ(L"http://a.com/favicon.ico", FaviconUrl(L"http://a.com?q=/x"));
}

TEST(ResolveHostIpTest, LoopbackNamesOnly) {
  EXPECT_EQ("127.0.0.1", ResolveHostIp("localhost"));
  EXPECT_EQ("127.0.0.1", ResolveHostIp("127.0.0.1"));
  // An empty name resolves to an empty string.
  EXPECT_EQ("", ResolveHostIp(""));
}

}  // namespace
