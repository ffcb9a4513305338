#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/publicsuffix.h"
#include "base/strconv.h"
#include "base/urlutils.h"

namespace {

class RegistrableDomainTest : public testing::Test {
 protected:
  void SetUp() override { Config::Instance()->Set(L"usercenter/http", L"vexlo://"); }

  // Both lookups, which must always agree.
  static std::wstring Both(const std::wstring& url) {
    std::wstring fast = RegistrableDomain(url);
    EXPECT_EQ(RegistrableDomainScan(url), fast) << WideToUtf8(url);
    return fast;
  }
};

TEST_F(RegistrableDomainTest, LongestPlainRuleDecides) {
  struct Case {
    const wchar_t* url;
    const wchar_t* domain;
  } cases[] = {
      {L"http://a.b.com.cn/x", L"b.com.cn"},
      {L"http://b.com/", L"b.com"},
      {L"http://com", L"com"},
      {L"https://a.b.github.io/", L"b.github.io"},  // A rule of the list's private section.
      {L"http://localhost:8080/", L"localhost"},
      {L"http://192.168.1.10/", L"192.168.1.10"},
      {L"http://a.b.co.uk", L"b.co.uk"},
      {L"http://b.co.uk", L"b.co.uk"},
      {L"http://co.uk", L"co.uk"},
      // Wildcard and exception rules take no part: "jp" decides.
      {L"http://a.b.kawasaki.jp/", L"kawasaki.jp"},
      {L"http://city.kawasaki.jp/", L"kawasaki.jp"},
      {L"vexlo://usercenter/login", L"usercenter"},
      {L"", L""},
      {L"http:///path", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.domain, Both(c.url)) << WideToUtf8(c.url);
}

TEST_F(RegistrableDomainTest, OddHostsAgreeWithTheScan) {
  struct Case {
    const wchar_t* url;
    const wchar_t* domain;
  } cases[] = {
      {L"HTTP://WWW.EXAMPLE.CO.UK/PATH", L"example.co.uk"},
      {L"http://www.example.com./", L"www.example.com."},  // Trailing dot: no rule ends with a dot.
      {L"http://a..com/", L"a..com"},                      // Empty label before the rule.
      {L"http://..com/", L"..com"},
      {L"http://.com/", L".com"},
      {L"http://x.a..com/", L"x.a..com"},
      {L"http://a.b..example.com/", L"example.com"},
      {L"http://10.0.0.1:8080/", L"10.0.0.1"},
      {L"http://[2001:db8::1]:80/", L"[2001:db8::1]"},
      {L"http://www.example.xn--fiqs8s/", L"www.example.xn--fiqs8s"},  // Punycode: the list has "中国".
      {L"http://www.example.中国/", L"example.中国"},
      {L"http://www.例子.公司.cn/", L"例子.公司.cn"},
      {L"http://a.*.kawasaki.jp/", L"a.*.kawasaki.jp"},  // A rule's literal "*." text.
      {L"http://x.!city.kawasaki.jp/", L"x.!city.kawasaki.jp"},
      {L"http://*.kawasaki.jp/", L"kawasaki.jp"},
      {L"http://bank.example:x@evil.test.co.uk/", L"test.co.uk"},
      {L"http://a.com?b.co.uk", L"a.com"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.domain, Both(c.url)) << WideToUtf8(c.url);

  // Texts that are not valid UTF-16 go through the same conversion in both.
  const wchar_t broken[] = {L'h', L't', L't',   L'p', L':', L'/', L'/',
                            L'a', L'.', 0xD800, L'.', L'c', L'n', 0};
  Both(broken);
}

TEST(PublicSuffixTableTest, OrderedLongestFirstAndFullyIndexed) {
  ASSERT_GT(PublicSuffixCount, 1000);
  int wildcards = 0, exceptions = 0;
  for (int i = 0; i < PublicSuffixCount; ++i) {
    const PublicSuffixRule& rule = PublicSuffixTable[i];
    ASSERT_EQ(static_cast<size_t>(rule.length), strlen(rule.text)) << i;
    ASSERT_GE(rule.length, 2) << rule.text;
    if (i > 0) {
      const PublicSuffixRule& previous = PublicSuffixTable[i - 1];
      ASSERT_TRUE(previous.length > rule.length ||
                  (previous.length == rule.length && strcmp(previous.text, rule.text) > 0))
          << rule.text;
    }
    ASSERT_TRUE(IsPublicSuffixRule(rule.text, rule.length)) << rule.text;
    if (rule.text[0] == '*') ++wildcards;
    if (rule.text[0] == '!') ++exceptions;
  }
  EXPECT_GT(wildcards, 0);
  EXPECT_GT(exceptions, 0);
  EXPECT_TRUE(IsPublicSuffixRule("co.uk", 5));
  EXPECT_TRUE(IsPublicSuffixRule("\xE4\xB8\xAD\xE5\x9B\xBD", 6));  // 中国
  EXPECT_FALSE(IsPublicSuffixRule("co.u", 4));
  EXPECT_FALSE(IsPublicSuffixRule("example.com", 11));
  EXPECT_FALSE(IsPublicSuffixRule("", 0));
}

// Every rule of the list, with labels of every odd kind put in front, gives
// the same result by the index as by the scan.
TEST(PublicSuffixTableTest, FastLookupMatchesTheScanForEveryRule) {
  const std::string fronts[] = {"",      "a.", "b.a.", "www.b.a.",     ".", "..", "x..",
                                "a..b.", "*.", "!x.",  "\xE4\xBE\x8B."};
  size_t checked = 0;
  for (int i = 0; i < PublicSuffixCount; ++i) {
    const std::string rule(PublicSuffixTable[i].text, PublicSuffixTable[i].length);
    for (const std::string& front : fronts) {
      std::string host = front + rule;
      ASSERT_EQ(RegistrableDomainStartScan(host.data(), host.size()),
                RegistrableDomainStart(host.data(), host.size()))
          << host;
      ++checked;
    }
    // The rule without its first label, in case that is a rule too.
    size_t dot = rule.find('.');
    if (dot != std::string::npos) {
      std::string host = "q." + rule.substr(dot + 1);
      ASSERT_EQ(RegistrableDomainStartScan(host.data(), host.size()),
                RegistrableDomainStart(host.data(), host.size()))
          << host;
    }
  }
  EXPECT_EQ(static_cast<size_t>(PublicSuffixCount) * (sizeof(fronts) / sizeof(fronts[0])), checked);
}

// Hosts glued from pieces of rules, dots and odd bytes, including ones that
// are not UTF-8 at all.
TEST(PublicSuffixTableTest, FastLookupMatchesTheScanForRandomHosts) {
  std::mt19937 random(20240501);
  std::vector<std::string> pieces = {".", "..", "a",    "x1",           "-",
                                     "*", "!",  "\xff", "\xE4\xB8\xAD", "\xE5\x9B\xBD"};
  for (int i = 0; i < PublicSuffixCount; i += 7) {
    std::string rule = PublicSuffixTable[i].text;
    pieces.push_back(rule);
    pieces.push_back(rule.substr(0, rule.size() / 2));
  }
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(1, 6);
  for (int i = 0; i < 20000; ++i) {
    std::string host;
    for (int n = count(random); n > 0; --n) host += pieces[pick(random)];
    ASSERT_EQ(RegistrableDomainStartScan(host.data(), host.size()),
              RegistrableDomainStart(host.data(), host.size()))
        << host;
  }
}

TEST(EndsWithDotSuffixTest, NeedsADotAndAByteBeforeIt) {
  const char* host = "a.co.uk";
  EXPECT_EQ(host + 1, EndsWithDotSuffix(host, 7, "co.uk", 5));
  EXPECT_EQ(host + 4, EndsWithDotSuffix(host, 7, "uk", 2));
  EXPECT_EQ(nullptr, EndsWithDotSuffix(host, 7, "o.uk", 4));       // No dot before the rule.
  EXPECT_EQ(nullptr, EndsWithDotSuffix(".co.uk", 6, "co.uk", 5));  // Nothing before the dot.
  EXPECT_EQ(nullptr, EndsWithDotSuffix("co.uk", 5, "co.uk", 5));
  EXPECT_EQ(nullptr, EndsWithDotSuffix(host, 7, "co.ul", 5));
}

}  // namespace
