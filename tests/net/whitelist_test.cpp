/*
 * Tests how AccountSession loads and uses the white list served at list_web_url by the protection
 * service fixture. LoadWhiteList fetches the list, GetWhiteList returns the entries as stored, and
 * IsInWhiteList checks a URL's host against them. With the mode off, no request is made and every
 * URL passes. LoadWhiteList returns 0 after a good load, after an unreadable reply and when the
 * service is down, and -1 when a readable answer carries an error code; in every failing case the
 * earlier list is kept.
 */
#include <string>
#include <vector>

#include "net/accountsession.h"
#include "tests/net/protection_fixture.h"

namespace {

// This path is used to count requests with Calls and to program replies with ProgramBody.
const char kWhiteList[] = "app/v1.0/list_web_url";

class WhiteListTest : public ProtectionServiceTest {
 protected:
  AccountSession session;
};

TEST_F(WhiteListTest, ModeOffLetsEverythingThroughWithoutARequest) {
  session.SetWhiteListEnabled(false);
  EXPECT_EQ(0, session.LoadWhiteList());
  for (const wchar_t* url : {L"", L"http://anything.test/", L"not an address"}) {
    EXPECT_TRUE(session.IsInWhiteList(url));
  }
  // No request at all reaches the service while the mode is off.
  EXPECT_EQ(0u, Calls(kWhiteList).size());
}

TEST_F(WhiteListTest, ListedDomainsGoThroughTheNode) {
  Json::Value state;
  state["white_list"].append("example.com");
  state["white_list"].append("example.co.uk");
  state["white_list"].append("Example.org");
  ASSERT_TRUE(service.SetState(state));
  ASSERT_TRUE(session.IsWhiteListEnabled()) << "on until the start-up settings turn it off";
  EXPECT_EQ(0, session.LoadWhiteList());
  EXPECT_EQ((std::vector<std::wstring>{L"example.com", L"example.co.uk", L"Example.org"}),
            session.GetWhiteList());
  // A host matches an entry when it equals the entry or ends in "." plus the entry. Letter case in
  // the URL's scheme and host, the port and the path do not matter, but the entry is compared as
  // stored. That is why "co.uk" fails and "Example.org" matches nothing.
  struct Case {
    const wchar_t* url;
    bool listed;
  } cases[] = {
      {L"http://example.com/", true},
      {L"https://www.news.example.com:8443/a?b", true},
      {L"HTTP://WWW.EXAMPLE.COM/", true},
      {L"http://shop.example.co.uk/", true},
      {L"http://co.uk/", false},
      // An entry that differs in letter case does not match.
      {L"http://example.org/", false},
      {L"http://example.net/", false},
      {L"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.listed, session.IsInWhiteList(c.url)) << std::string(c.url, c.url + wcslen(c.url));
}

TEST_F(WhiteListTest, EmptyListSendsEverythingDirect) {
  Json::Value state;
  state["white_list"] = Json::Value(Json::arrayValue);
  ASSERT_TRUE(service.SetState(state));
  EXPECT_EQ(0, session.LoadWhiteList());
  EXPECT_FALSE(session.IsInWhiteList(L"http://example.com/"));
}

TEST_F(WhiteListTest, FailedLoadsKeepThePreviousList) {
  // The service's default state yields two entries.
  ASSERT_EQ(0, session.LoadWhiteList());
  std::vector<std::wstring> loaded = session.GetWhiteList();
  ASSERT_EQ(2u, loaded.size());
  // An unreadable reply still returns 0, but the two entries stay in place.
  ASSERT_TRUE(ProgramBody(kWhiteList, "not json"));
  EXPECT_EQ(0, session.LoadWhiteList());
  EXPECT_EQ(loaded, session.GetWhiteList());
  ASSERT_TRUE(ProgramBody(kWhiteList, R"({"code":500,"message":"busy"})"));
  EXPECT_EQ(-1, session.LoadWhiteList());
  EXPECT_EQ(loaded, session.GetWhiteList());
  service.Stop();
  EXPECT_EQ(0, session.LoadWhiteList());
  EXPECT_EQ(loaded, session.GetWhiteList());
}

TEST_F(WhiteListTest, EntriesThatDoNotDecryptAreLeftOut) {
  Json::Value state;
  state["white_list"].append("example.com");
  // The second entry is given a domain cipher that cannot open. It is dropped, and the first entry
  // stays.
  state["white_list"][1]["domain_cipher"] = "%%%";
  ASSERT_TRUE(service.SetState(state));
  EXPECT_EQ(0, session.LoadWhiteList());
  EXPECT_EQ(std::vector<std::wstring>{L"example.com"}, session.GetWhiteList());
}

}  // namespace
