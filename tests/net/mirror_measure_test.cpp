/*
 * Runs DomainListManager::MeasureTtl on rows added through Apply and reads back the stored ttl
 * column, once with the echo over a raw socket and once through the system ICMP API, chosen by the
 * bool parameter. SetUp installs a resolver that answers only loopback names, so no test asks a
 * name server. TearDown puts the static hooks back. The tests expect these stored values: an
 * answered echo stores its reply's TTL as an integer, an unresolvable host or an undecryptable
 * target stores 65535, a dropped reply stores 0, and a row with target status 0 stays NULL.
 */
#include <map>
#include <string>
#include <vector>

#include "data/database.h"
#include "net/domainlistmanager.h"
#include "net/icmppinger.h"
#include "tests/net/protection_fixture.h"

namespace {

// Names that must not reach a name server in a test: only the loopback
// names resolve, everything else does not.
std::string LoopbackOnlyResolver(std::string host) {
  if (host == "localhost") return "127.0.0.1";
  if (host.rfind("127.", 0) == 0) return host;
  // The empty answer is what sends "unresolvable.example.com" down the 65535 path in the tests
  // below.
  return std::string();
}

// Run with the echo over a raw socket and through the system's ICMP API.
class MirrorMeasureTest : public ProtectionDatabaseTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // The base fixture goes first so the database exists before the hooks change how measuring
    // behaves.
    ProtectionDatabaseTest::SetUp();
    DomainListManager::SetHostResolverForTesting(LoopbackOnlyResolver);
    IcmpPinger::UseSystemEchoForTesting(GetParam());
  }
  void TearDown() override {
    // These hooks are static, so they are reset here; otherwise they would carry over into later
    // tests.
    DomainListManager::SetHostResolverForTesting(nullptr);
    IcmpPinger::UseSystemEchoForTesting(false);
    IcmpPinger::DropRepliesForTesting(false);
  }

  // Every row shares one sealed source, so all rows compete for the same address. The target goes
  // in as given, so a test can pass text that is not a cipher.
  void AddRow(int id, const std::wstring& targetCipher, const wchar_t* status = L"1") {
    CDomainListItem item;
    item.SetAction(L"1");
    item.SetId(std::to_wstring(id));
    item.SetSourceUrl(SealW("http://blocked.example.com"));
    item.SetSourceDomain(SealW("example.com"));
    item.SetTargetStatus(status);
    item.SetTargetUrl(targetCipher);
    std::vector<CDomainListItem> items{item};
    ASSERT_GE(manager.Apply(items), 0);
  }
  // id -> ttl as stored ("NULL" when never measured).
  std::map<std::string, std::string> Ttls() {
    std::map<std::string, std::string> out;
    // The callback's table holds the column names in row 0, so data rows start at index 1, and row
    // r begins at table + r*ncol. Appending typeof turns a TTL stored as text into "64/text", not
    // "64/integer".
    Database::Instance()->Query(
        "select id, ttl, typeof(ttl) from domainlist;",
        [](int nrow, int ncol, char** table, void* user) {
          auto* out = static_cast<std::map<std::string, std::string>*>(user);
          for (int row = 1; row <= nrow; ++row) {
            char** values = table + row * ncol;
            (*out)[values[0]] = values[1] ? std::string(values[1]) + "/" + values[2] : "NULL";
          }
        },
        &out);
    return out;
  }

  DomainListManager manager;
};

TEST_P(MirrorMeasureTest, StoresTheReplyTtlOrWhyThereIsNone) {
  AddRow(1, SealW("http://127.0.0.1:8080/mirror/"));
  AddRow(2, SealW("https://localhost/"));
  AddRow(3, SealW("http://unresolvable.example.com/"));
  AddRow(4, L"not a cipher text");
  AddRow(5, SealW("http://127.0.0.2/"), L"0");  // not usable: never measured
  // Rows that cannot be measured do not make MeasureTtl fail; it still returns 0.
  EXPECT_EQ(0, manager.MeasureTtl());
  std::map<std::string, std::string> ttls = Ttls();
  // Linux answers loopback echoes with a time-to-live of 64; the number is
  // stored as an integer so the lookups sort numerically.
  EXPECT_EQ("64/integer", ttls["1"]);
  EXPECT_EQ("64/integer", ttls["2"]);
  EXPECT_EQ("65535/integer", ttls["3"]);
  EXPECT_EQ("65535/integer", ttls["4"]);
  EXPECT_EQ("NULL", ttls["5"]);
}

TEST_P(MirrorMeasureTest, MeasuredMirrorWinsTheLookup) {
  AddRow(1, SealW("http://unresolvable.example.com"));
  AddRow(2, SealW("http://127.0.0.1"));
  std::wstring mirror;
  // The return value is not checked here. Row 2's measured TTL must sort before row 1's 65535.
  manager.MeasureTtl();
  ASSERT_TRUE(manager.FindMirror(&mirror, L"http://blocked.example.com/p"));
  EXPECT_EQ(L"http://127.0.0.1/p", mirror);
}

TEST_P(MirrorMeasureTest, UnansweredEchoStoresZero) {
  // Replies are dropped, so the resolved loopback row counts as unanswered (0). The unresolvable
  // row still stores 65535.
  IcmpPinger::DropRepliesForTesting(true);
  AddRow(1, SealW("http://127.0.0.1/"));
  AddRow(2, SealW("http://unresolvable.example.com/"));
  EXPECT_EQ(0, manager.MeasureTtl());
  std::map<std::string, std::string> ttls = Ttls();
  EXPECT_EQ("0/integer", ttls["1"]);
  EXPECT_EQ("65535/integer", ttls["2"]);
}

TEST_P(MirrorMeasureTest, EmptyListIsNoWork) {
  EXPECT_EQ(0, manager.MeasureTtl());
}

// Bool() runs every test twice; the name generator adds the suffix SystemEcho or RawSocket.
INSTANTIATE_TEST_SUITE_P(BothWays, MirrorMeasureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "SystemEcho" : "RawSocket");
                         });

}  // namespace
