#include <windows.h>

#include <string>
#include <vector>

#include "data/database.h"
#include "net/domainlistmanager.h"
#include "tests/net/protection_fixture.h"

namespace {

class MirrorLookupTest : public ProtectionDatabaseTest {
 protected:
  // Adds a row mapping |source| to |target| as the synchronisation stores
  // it: addresses and their registrable domains sealed.
  void AddRow(int id, const std::string& source, const std::string& sourceDomain, const std::string& target,
              const std::string& targetDomain, const std::wstring& status = L"1") {
    CDomainListItem item;
    item.SetAction(L"1");
    item.SetId(std::to_wstring(id));
    item.SetSourceId(std::to_wstring(id));
    item.SetSourceStatus(L"1");
    item.SetSourceUrl(SealW(source));
    item.SetSourceDomain(SealW(sourceDomain));
    item.SetTargetId(std::to_wstring(id));
    item.SetTargetStatus(status);
    item.SetTargetUrl(SealW(target));
    item.SetTargetDomain(SealW(targetDomain));
    std::vector<CDomainListItem> items{item};
    ASSERT_GE(manager.Apply(items), 0);
  }
  void SetTtl(int id, const wchar_t* ttl) {
    ASSERT_GE(Database::Instance()->Exec(L"UPDATE domainlist SET ttl=" + std::wstring(ttl) + L" WHERE id='" +
                                         std::to_wstring(id) + L"';"),
              0);
  }
  std::wstring Mirror(const std::wstring& url) {
    std::wstring out = L"<none>";
    return manager.FindMirror(&out, url) ? out : L"<none>";
  }
  std::wstring Original(const std::wstring& url) {
    std::wstring out = L"<none>";
    return manager.FindOriginal(&out, url) ? out : L"<none>";
  }
  // An address with what each lookup gives for it ("<none>": nothing).
  struct BothWays {
    const wchar_t* url;
    const wchar_t* mirror;
    const wchar_t* original;
  };
  void ExpectBothWays(const std::vector<BothWays>& cases) {
    for (const BothWays& c : cases) {
      EXPECT_EQ(c.mirror, Mirror(c.url)) << c.url;
      EXPECT_EQ(c.original, Original(c.url)) << c.url;
    }
  }

  DomainListManager manager;
};

TEST_F(MirrorLookupTest, ExactHostBeatsDomainAndKeepsTheAddressLetters) {
  AddRow(1, "http://news.example.com", "example.com", "http://m1.mirror.net", "mirror.net");
  AddRow(2, "http://www.example.com", "example.com", "http://m2.mirror.net", "mirror.net");
  AddRow(3, "https://shop.example.co.uk:8443", "example.co.uk", "https://m3.mirror.net", "mirror.net");
  struct Case {
    const wchar_t* url;
    const wchar_t* mirror;
  } cases[] = {
      // The exact scheme, host and port win over the other row of the domain.
      {L"http://www.example.com/a", L"http://m2.mirror.net/a"},
      // Only scheme and host are compared without case; the path and the
      // query keep their letters.
      {L"HTTP://WWW.Example.COM/Path/Index.HTML?Q=AbC#Frag",
       L"http://m2.mirror.net/Path/Index.HTML?Q=AbC#Frag"},
      {L"http://www.example.com", L"http://m2.mirror.net"},
      // A host no row holds finds the domain's rows.
      {L"http://img.example.com/x.png", L"http://m1.mirror.net/x.png"},
      {L"https://shop.example.co.uk:8443/cart", L"https://m3.mirror.net/cart"},
      {L"https://a.b.example.co.uk/", L"https://m3.mirror.net/"},
      {L"http://example.org/", L"<none>"},
      {L"", L"<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.mirror, Mirror(c.url)) << c.url;
}

TEST_F(MirrorLookupTest, OriginalIsTheSameLookupBackwards) {
  AddRow(1, "http://blocked.example.com", "example.com", "http://m1.mirror.net", "mirror.net");
  EXPECT_EQ(L"http://blocked.example.com/Page?id=7", Original(L"http://M1.mirror.net/Page?id=7"));
  EXPECT_EQ(L"http://blocked.example.com/x", Original(L"http://other.mirror.net/x"));
  EXPECT_EQ(L"<none>", Original(L"http://blocked.example.com/"));
}

// An IP address has no registrable domain to share: a row for one server on
// an address maps that scheme, address and port only, in either direction,
// and never another server on the same address.
TEST_F(MirrorLookupTest, IpAddressesMatchOnlyExactly) {
  AddRow(1, "http://blocked.example.com", "example.com", "http://127.0.0.1:8081", "127.0.0.1");
  AddRow(2, "http://10.0.0.7", "10.0.0.7", "http://mirror.example.net", "example.net");
  AddRow(3, "http://[::1]:81", "[::1]", "http://m3.mirror.net", "mirror.net");
  ExpectBothWays({
      {L"http://127.0.0.1:8081/a", L"<none>", L"http://blocked.example.com/a"},
      {L"http://127.0.0.1:9000/a", L"<none>", L"<none>"},
      {L"http://127.0.0.1/a", L"<none>", L"<none>"},
      {L"https://127.0.0.1:8081/a", L"<none>", L"<none>"},
      {L"http://10.0.0.7/p", L"http://mirror.example.net/p", L"<none>"},
      {L"http://10.0.0.7:8080/p", L"<none>", L"<none>"},
      {L"http://[::1]:81/q", L"http://m3.mirror.net/q", L"<none>"},
      {L"http://[::1]:82/q", L"<none>", L"<none>"},
      // User info is no part of the key.
      {L"http://name:pw@10.0.0.7/p", L"http://mirror.example.net/p", L"<none>"},
  });
}

TEST_F(MirrorLookupTest, UnusableRowsTakeNoPartInEitherDirection) {
  AddRow(1, "http://a.example.com", "example.com", "http://m1.mirror.net", "mirror.net", L"0");
  AddRow(2, "http://b.example.com", "example.com", "http://m2.mirror.net", "mirror.net", L"2");
  EXPECT_EQ(L"<none>", Mirror(L"http://a.example.com/"));
  EXPECT_EQ(L"<none>", Mirror(L"http://c.example.com/"));
  EXPECT_EQ(L"<none>", Original(L"http://m1.mirror.net/"));
  AddRow(3, "http://b.example.com", "example.com", "http://m3.mirror.net", "mirror.net");
  EXPECT_EQ(L"http://m3.mirror.net/", Mirror(L"http://a.example.com/"));
}

TEST_F(MirrorLookupTest, AnsweredMirrorsComeFirstInAscendingOrder) {
  struct Case {
    const char* what;
    std::vector<const wchar_t*> ttls;  // of rows 1, 2, 3...
    const wchar_t* winner;
  } cases[] = {
      {"the smaller measured value", {L"64", L"52"}, L"http://m2.mirror.net/"},
      {"a measured row over an unanswered one", {L"0", L"52"}, L"http://m2.mirror.net/"},
      {"a measured row over an unmeasured one", {L"NULL", L"128"}, L"http://m2.mirror.net/"},
      {"a measured row over an unresolved one", {L"65535", L"255"}, L"http://m2.mirror.net/"},
      {"unmeasured before unanswered", {L"0", L"NULL"}, L"http://m2.mirror.net/"},
      {"unanswered before unresolved", {L"65535", L"0"}, L"http://m2.mirror.net/"},
      {"the order among three", {L"65535", L"0", L"1"}, L"http://m3.mirror.net/"},
  };
  for (const Case& c : cases) {
    ASSERT_GE(Database::Instance()->Exec(L"delete from domainlist;"), 0);
    for (size_t i = 0; i < c.ttls.size(); ++i) {
      int id = static_cast<int>(i) + 1;
      AddRow(id, "http://blocked.example.com", "example.com", "http://m" + std::to_string(id) + ".mirror.net",
             "mirror.net");
      SetTtl(id, c.ttls[i]);
    }
    EXPECT_EQ(c.winner, Mirror(L"http://blocked.example.com/")) << c.what;
  }
}

// The list comes over plain HTTP, so anyone on the path can add rows. No row
// may make an address look safer than what is loaded: a row is used only
// for http, https or user-centre sources and http or https targets, never
// from an https source to a target that is not https, never with a bank
// site (the schema's own bank table) on either side; and what a row gives
// for an address obeys the same rules beside that address, in the exact
// step and in the registrable-domain step alike.
TEST_F(MirrorLookupTest, RowsThatWouldLowerAnAddressesSafetyAreNeverUsed) {
  struct Row {
    const char* source;
    const char* sourceDomain;
    const char* target;
    const char* targetDomain;
  } rows[] = {
      {"https://pay.shop1.com", "shop1.com", "http://m1.mirror1.net", "mirror1.net"},
      {"http://files2.com", "files2.com", "file:///c:/users/public", "c:"},
      {"http://js3.com", "js3.com", "javascript:alert(1)//", "javascript:alert(1)"},
      {"http://ftp4.com", "ftp4.com", "ftp://m4.mirror4.net", "mirror4.net"},
      {"ftp://www.ftp5.com", "ftp5.com", "http://m5.mirror5.net", "mirror5.net"},
      {"http://site6.com", "site6.com", "vexlo://usercenter", "usercenter"},
      // Bank hosts of the schema's table, as source and as target.
      {"https://www.icbc.com.cn", "icbc.com.cn", "https://icbc.mirror7.net", "mirror7.net"},
      {"http://site8.com", "site8.com", "http://www.ccb.com", "ccb.com"},
      // Genuine rows whose domains hold a bank host.
      {"http://abchina.com", "abchina.com", "http://m9.mirror9.net", "mirror9.net"},
      {"http://site10.com", "site10.com", "http://bankcomm.com", "bankcomm.com"},
      // Genuine rows.
      {"http://blocked11.com", "blocked11.com", "http://m11.mirror11.net", "mirror11.net"},
      {"https://secure12.com", "secure12.com", "https://m12.mirror12.net", "mirror12.net"},
      {"vexlo://usercenter", "usercenter", "http://uc.ucmirror13.org", "ucmirror13.org"},
  };
  int id = 0;
  for (const Row& row : rows) AddRow(++id, row.source, row.sourceDomain, row.target, row.targetDomain);

  ExpectBothWays({
      // An https source with an http target: not by its host, not by its
      // domain, not backwards.
      {L"https://pay.shop1.com/cart", L"<none>", L"<none>"},
      {L"http://www.shop1.com/", L"<none>", L"<none>"},
      {L"http://m1.mirror1.net/x", L"<none>", L"<none>"},
      {L"http://cdn.mirror1.net/x", L"<none>", L"<none>"},
      // Targets that are not http or https, and a source of another scheme.
      {L"http://files2.com/a", L"<none>", L"<none>"},
      {L"http://www.files2.com/a", L"<none>", L"<none>"},
      {L"file:///c:/users/public/a", L"<none>", L"<none>"},
      {L"http://js3.com/", L"<none>", L"<none>"},
      {L"http://ftp4.com/", L"<none>", L"<none>"},
      {L"http://m4.mirror4.net/", L"<none>", L"<none>"},
      {L"http://img.ftp5.com/", L"<none>", L"<none>"},
      {L"http://m5.mirror5.net/", L"<none>", L"<none>"},
      {L"http://site6.com/", L"<none>", L"<none>"},
      {L"vexlo://usercenter/login", L"http://uc.ucmirror13.org/login", L"<none>"},
      // A bank site is never mapped, either way.
      {L"https://www.icbc.com.cn/", L"<none>", L"<none>"},
      {L"https://other.icbc.com.cn/", L"<none>", L"<none>"},
      {L"https://icbc.mirror7.net/", L"<none>", L"<none>"},
      {L"http://site8.com/", L"<none>", L"<none>"},
      {L"http://www.ccb.com/login", L"<none>", L"<none>"},
      {L"http://abchina.com/a", L"http://m9.mirror9.net/a", L"<none>"},
      {L"http://news.abchina.com/a", L"http://m9.mirror9.net/a", L"<none>"},
      {L"http://www.abchina.com/a", L"<none>", L"<none>"},
      {L"http://m9.mirror9.net/a", L"<none>", L"http://abchina.com/a"},
      {L"http://bankcomm.com/", L"<none>", L"http://site10.com/"},
      {L"http://www.bankcomm.com/", L"<none>", L"<none>"},
      // Genuine http mirrors work as they always have.
      {L"http://blocked11.com/news?id=1", L"http://m11.mirror11.net/news?id=1", L"<none>"},
      {L"http://www.blocked11.com/", L"http://m11.mirror11.net/", L"<none>"},
      {L"http://m11.mirror11.net/p", L"<none>", L"http://blocked11.com/p"},
      {L"http://cdn.mirror11.net/p", L"<none>", L"http://blocked11.com/p"},
      // An https address only through an https mirror, and an https source
      // only for an https address.
      {L"https://www.blocked11.com/", L"<none>", L"<none>"},
      {L"https://m11.mirror11.net/p", L"<none>", L"http://blocked11.com/p"},
      {L"https://secure12.com/a", L"https://m12.mirror12.net/a", L"<none>"},
      {L"https://www.secure12.com/a", L"https://m12.mirror12.net/a", L"<none>"},
      {L"http://www.secure12.com/a", L"https://m12.mirror12.net/a", L"<none>"},
      {L"https://cdn.mirror12.net/a", L"<none>", L"https://secure12.com/a"},
      {L"http://cdn.mirror12.net/a", L"<none>", L"<none>"},
      // The user-centre pages and their mirror.
      {L"http://uc.ucmirror13.org/login", L"<none>", L"vexlo://usercenter/login"},
  });
}

// A row that may not be used does not hide the next one: the best usable
// row wins, in both steps.
TEST_F(MirrorLookupTest, TheBestUsableRowWinsOverBetterRowsThatMayNotBeUsed) {
  AddRow(1, "https://shop.example.com", "example.com", "http://m1.mirror.net", "mirror.net");
  AddRow(2, "https://shop.example.com", "example.com", "https://m2.mirror.net", "mirror.net");
  AddRow(3, "http://www.example.com", "example.com", "http://www.icbc.com.cn", "icbc.com.cn");
  SetTtl(1, L"1");
  SetTtl(2, L"64");
  SetTtl(3, L"1");
  EXPECT_EQ(L"https://m2.mirror.net/a", Mirror(L"https://shop.example.com/a"));
  EXPECT_EQ(L"https://m2.mirror.net/a", Mirror(L"https://img.example.com/a"));
  EXPECT_EQ(L"https://m2.mirror.net/a", Mirror(L"http://img.example.com/a"));
  EXPECT_EQ(L"https://shop.example.com/a", Original(L"https://cdn.mirror.net/a"));
}

// The lookups follow the bank table: a host listed later is no longer
// mapped, either way, and mapped again once it leaves the table.
TEST_F(MirrorLookupTest, TheBankTableIsFollowed) {
  AddRow(1, "http://blocked.example.com", "example.com", "http://m1.mirror.net", "mirror.net");
  const std::vector<BothWays> mapped = {
      {L"http://blocked.example.com/a", L"http://m1.mirror.net/a", L"<none>"},
      {L"http://m1.mirror.net/a", L"<none>", L"http://blocked.example.com/a"},
  };
  const std::vector<BothWays> unmapped = {
      {L"http://blocked.example.com/a", L"<none>", L"<none>"},
      {L"http://m1.mirror.net/a", L"<none>", L"<none>"},
  };
  ExpectBothWays(mapped);
  for (const wchar_t* host : {L"m1.mirror.net", L"blocked.example.com"}) {
    SCOPED_TRACE(testing::Message() << host);
    const std::wstring quoted = std::wstring(L"'") + host + L"'";
    ASSERT_GE(
        Database::Instance()->Exec(L"INSERT INTO domain_type (domain, type) VALUES (" + quoted + L", 2);"),
        0);
    ExpectBothWays(unmapped);
    ASSERT_GE(Database::Instance()->Exec(L"DELETE FROM domain_type WHERE domain=" + quoted + L";"), 0);
    ExpectBothWays(mapped);
  }
}

TEST_F(MirrorLookupTest, RowThatDoesNotDecryptEndsTheLookup) {
  CDomainListItem item;
  item.SetAction(L"1");
  item.SetId(L"9");
  item.SetSourceUrl(SealW("http://broken.example.com"));
  item.SetTargetStatus(L"1");
  item.SetTargetUrl(L"not a cipher text");
  std::vector<CDomainListItem> items{item};
  ASSERT_GE(manager.Apply(items), 0);
  // The domain's row is not tried for the broken row's host; other hosts
  // of the domain still find it.
  AddRow(10, "http://example.com", "example.com", "http://m10.mirror.net", "mirror.net");
  EXPECT_EQ(L"<none>", Mirror(L"http://broken.example.com/"));
  EXPECT_EQ(L"http://m10.mirror.net/", Mirror(L"http://www.example.com/"));
}

TEST_F(MirrorLookupTest, SwitchReadsTheStoredValue) {
  // The default row of a fresh database turns mirroring on.
  EXPECT_TRUE(manager.IsEnabled());
  struct Case {
    const wchar_t* stored;
    bool on;
  } cases[] = {{L"0", false}, {L"1", true}, {L"2", true}, {L"", true}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, Database::Instance()->SetInfo(L"domainlist_enable", c.stored));
    EXPECT_EQ(c.on, manager.IsEnabled())
        << "stored \"" << std::string(c.stored, c.stored + wcslen(c.stored)) << "\"";
  }
  EXPECT_EQ(0, manager.SetEnabled(false));
  EXPECT_EQ(L"0", Info(L"domainlist_enable"));
  EXPECT_EQ(0, manager.SetEnabled(true));
  EXPECT_EQ(L"1", Info(L"domainlist_enable"));
  ASSERT_GE(Database::Instance()->Exec(L"delete from info where key='domainlist_enable';"), 0);
  EXPECT_FALSE(manager.IsEnabled());
}

}  // namespace

namespace {

TEST_F(MirrorLookupTest, LookupsFollowChangesFromEverywhere) {
  AddRow(1, "http://a.example.com", "example.com", "http://m1.mirror.net", "mirror.net");
  EXPECT_EQ(L"http://m1.mirror.net/", Mirror(L"http://a.example.com/"));

  // Another browser process writes through a connection of its own.
  Database other;
  ASSERT_EQ(0, other.Open(dir.File(L"zr.dat")));
  ASSERT_GE(other.Exec(L"UPDATE domainlist SET target_status='0' WHERE id='1';"), 0);
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {
    seen = Mirror(L"http://a.example.com/") == L"<none>";
    if (!seen) Sleep(50);
  }
  EXPECT_TRUE(seen);

  // A different database file is a different list.
  AddRow(2, "http://b.example.com", "example.com", "http://m2.mirror.net", "mirror.net");
  EXPECT_EQ(L"http://m2.mirror.net/", Mirror(L"http://b.example.com/"));
  ASSERT_EQ(0, Database::Instance()->Open(dir.File(L"second.dat")));
  ASSERT_EQ(0, Database::Instance()->Migrate());
  EXPECT_EQ(L"<none>", Mirror(L"http://b.example.com/"));
}

}  // namespace
