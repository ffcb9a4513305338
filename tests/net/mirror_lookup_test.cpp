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
  struct Case {
    const wchar_t* url;
    const wchar_t* mirror;
    const wchar_t* original;
  } cases[] = {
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mirror, Mirror(c.url)) << c.url;
    EXPECT_EQ(c.original, Original(c.url)) << c.url;
  }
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

TEST_F(MirrorLookupTest, RowThatDoesNotDecryptEndsTheLookup) {
  CDomainListItem item;
  item.SetAction(L"1");
  item.SetId(L"9");
  item.SetSourceUrl(SealW("http://broken.example.com"));
  item.SetTargetStatus(L"1");
  item.SetTargetUrl(L"not a cipher text");
  std::vector<CDomainListItem> items{item};
  ASSERT_GE(manager.Apply(items), 0);
  EXPECT_EQ(L"<none>", Mirror(L"http://broken.example.com/"));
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
