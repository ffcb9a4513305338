#include <string>

#include "core/browserurl.h"
#include "data/database.h"
#include "tests/core/pages_fixture.h"

namespace {

// A mirror list with an ordinary blocked site, the user-centre pages and a
// bank site that is mirrored as well; the bank sites are the schema's own.
class BrowserUrlTest : public PageModelTest {
 protected:
  void SetUp() override {
    PageModelTest::SetUp();
    if (HasFatalFailure()) return;
    AddMirror(1, "http://blocked.example.com", "http://m1.mirror.net");
    AddMirror(2, "vexlo://usercenter", "http://uc.ucmirror.org");
    AddMirror(3, "https://ebsnew.boc.cn", "https://boc.bankmirror.com");
  }

  static std::wstring Show(const CHistoryItem& item) {
    return item.GetUrl() + L" -> " + item.GetRealUrl() + (item.IsMap() ? L" mapped" : L"");
  }

  CBrowserUrl* urls = CBrowserUrl::GetInstance();
};

TEST_F(BrowserUrlTest, ResolveGivesTheAddressToShowAndTheAddressToLoad) {
  struct Case {
    const wchar_t* url;
    const wchar_t* on;  // with the mirror switch on
  } cases[] = {
      {L"http://www.example.org/a", L"http://www.example.org/a -> http://www.example.org/a"},
      {L"http://blocked.example.com/news?id=7#top",
       L"http://blocked.example.com/news?id=7#top -> http://m1.mirror.net/news?id=7#top mapped"},
      // Another host of the blocked site's domain goes to the same mirror.
      {L"http://img.example.com/x.png", L"http://img.example.com/x.png -> http://m1.mirror.net/x.png mapped"},
      // The mirror itself shows its source.
      {L"http://m1.mirror.net/news", L"http://blocked.example.com/news -> http://m1.mirror.net/news mapped"},
      {L"vexlo://usercenter/login", L"vexlo://usercenter/login -> http://uc.ucmirror.org/login mapped"},
      {L"http://uc.ucmirror.org/login", L"vexlo://usercenter/login -> http://uc.ucmirror.org/login mapped"},
      {L"", L" -> "},
      {L"not an address", L"not an address -> not an address"},
  };
  SetMirrorSwitch(true);
  for (const Case& c : cases) EXPECT_EQ(c.on, Show(urls->Resolve(c.url))) << c.url;
  SetMirrorSwitch(false);
  for (const Case& c : cases)
    EXPECT_EQ(std::wstring(c.url) + L" -> " + c.url, Show(urls->Resolve(c.url))) << c.url;
}

TEST_F(BrowserUrlTest, EngineChoiceTruthTable) {
  struct Case {
    const wchar_t* url;
    int switchOn;
    int switchOff;
  } cases[] = {
      // Ordinary addresses.
      {L"http://www.example.org/", ENGINE_CEF, ENGINE_CEF},
      {L"file:///C:/page.html", ENGINE_CEF, ENGINE_CEF},
      {L"", ENGINE_CEF, ENGINE_CEF},
      // Bank sites, whatever the letters and the port; not their sub-domains.
      {L"https://www.icbc.com.cn/icbc/", ENGINE_IE, ENGINE_IE},
      {L"HTTPS://WWW.ICBC.COM.CN:443/x", ENGINE_IE, ENGINE_IE},
      {L"http://a.www.icbc.com.cn/", ENGINE_CEF, ENGINE_CEF},
      // Mirrored addresses, from either side.
      {L"http://blocked.example.com/a", ENGINE_IE, ENGINE_CEF},
      {L"http://m1.mirror.net/a", ENGINE_IE, ENGINE_CEF},
      // The user-centre pages stay in Chromium through their mirror.
      {L"vexlo://usercenter/login", ENGINE_CEF, ENGINE_CEF},
      {L"http://uc.ucmirror.org/login", ENGINE_CEF, ENGINE_CEF},
      // A bank site that is mirrored as well.
      {L"https://ebsnew.boc.cn/", ENGINE_IE, ENGINE_IE},
  };
  SetMirrorSwitch(true);
  for (const Case& c : cases) EXPECT_EQ(c.switchOn, urls->GetEngineKind(c.url)) << c.url << " (switch on)";
  SetMirrorSwitch(false);
  for (const Case& c : cases) EXPECT_EQ(c.switchOff, urls->GetEngineKind(c.url)) << c.url << " (switch off)";
}

// Rows that would show an address safer than what loads are left alone in
// both lookups, by host and by registrable domain: the address then loads
// as itself, in the engine it would get without a mirror list.
TEST_F(BrowserUrlTest, NoMirrorRowMakesAnAddressLookSaferThanWhatLoads) {
  AddMirror(4, "https://pay.example.net", "http://m4.payproxy.net");
  AddMirror(5, "http://files.example.org", "file:///C:/Users/Public/");
  AddMirror(6, "http://news.example.org", "http://www.ccb.com");
  AddMirror(7, "http://open.example.info", "javascript:alert(1)//");
  struct Case {
    const wchar_t* url;
    const wchar_t* resolved;
    int engine;
  } cases[] = {
      {L"https://pay.example.net/a", L"https://pay.example.net/a -> https://pay.example.net/a", ENGINE_CEF},
      {L"https://www.example.net/a", L"https://www.example.net/a -> https://www.example.net/a", ENGINE_CEF},
      {L"http://m4.payproxy.net/a", L"http://m4.payproxy.net/a -> http://m4.payproxy.net/a", ENGINE_CEF},
      {L"http://cdn.payproxy.net/a", L"http://cdn.payproxy.net/a -> http://cdn.payproxy.net/a", ENGINE_CEF},
      {L"http://files.example.org/", L"http://files.example.org/ -> http://files.example.org/", ENGINE_CEF},
      {L"http://open.example.info/", L"http://open.example.info/ -> http://open.example.info/", ENGINE_CEF},
      // Bank sites, as source and as target, stay themselves.
      {L"http://news.example.org/", L"http://news.example.org/ -> http://news.example.org/", ENGINE_CEF},
      {L"http://www.ccb.com/", L"http://www.ccb.com/ -> http://www.ccb.com/", ENGINE_IE},
      {L"https://ebsnew.boc.cn/", L"https://ebsnew.boc.cn/ -> https://ebsnew.boc.cn/", ENGINE_IE},
      {L"https://boc.bankmirror.com/", L"https://boc.bankmirror.com/ -> https://boc.bankmirror.com/",
       ENGINE_CEF},
      // A genuine http mirror, by host and by domain; an https address
      // never reaches it through the domain.
      {L"http://blocked.example.com/a", L"http://blocked.example.com/a -> http://m1.mirror.net/a mapped",
       ENGINE_IE},
      {L"http://img.example.com/a", L"http://img.example.com/a -> http://m1.mirror.net/a mapped", ENGINE_IE},
      {L"https://img.example.com/a", L"https://img.example.com/a -> https://img.example.com/a", ENGINE_CEF},
  };
  SetMirrorSwitch(true);
  for (const Case& c : cases) {
    EXPECT_EQ(c.resolved, Show(urls->Resolve(c.url))) << c.url;
    EXPECT_EQ(c.engine, urls->GetEngineKind(c.url)) << c.url;
  }
}

TEST_F(BrowserUrlTest, BankSitesFollowTheTable) {
  EXPECT_TRUE(urls->IsBankDomain(L"https://mybank.icbc.com.cn/login"));
  EXPECT_FALSE(urls->IsBankDomain(L""));
  EXPECT_FALSE(urls->IsBankDomain(L"https://icbc.com.cn/"));
  // An address that cannot close the statement it is looked up with.
  EXPECT_FALSE(urls->IsBankDomain(L"http://x' OR '1'='1/"));
  ASSERT_GE(Database::Instance()->Exec(L"INSERT INTO domain_type (domain, type) VALUES ('bank.test', 2);"),
            0);
  EXPECT_TRUE(urls->IsBankDomain(L"http://Bank.Test:8080/a"));
  EXPECT_EQ(ENGINE_IE, urls->GetEngineKind(L"http://bank.test/"));
  // A broken bank table means no bank site, never a failure.
  ASSERT_GE(Database::Instance()->Exec(L"DROP TABLE domain_type;"), 0);
  EXPECT_FALSE(urls->IsBankDomain(L"https://www.icbc.com.cn/"));
  EXPECT_EQ(ENGINE_CEF, urls->GetEngineKind(L"https://www.icbc.com.cn/"));
}

TEST_F(BrowserUrlTest, AMirrorRowThatLeadsToAFileAddressIsNoMirror) {
  // Rows the list could hold: a source sent to another machine's files, to
  // this machine's, and a mirror whose source is a file address.
  AddMirror(4, "http://leak.example.net", "file://share-host");
  AddMirror(5, "http://disk.example.info", "file://localhost");
  AddMirror(6, "file://evil-host", "http://shown.example.biz");
  SetMirrorSwitch(true);
  for (const wchar_t* url : {L"http://leak.example.net/x.html", L"http://disk.example.info/C:/x.html",
                             L"http://shown.example.biz/a"}) {
    EXPECT_EQ(std::wstring(url) + L" -> " + url, Show(urls->Resolve(url))) << url;
    EXPECT_EQ(ENGINE_CEF, urls->GetEngineKind(url)) << url;
  }
  // The list's other rows still map.
  EXPECT_EQ(L"http://blocked.example.com/a -> http://m1.mirror.net/a mapped",
            Show(urls->Resolve(L"http://blocked.example.com/a")));
}

}  // namespace
