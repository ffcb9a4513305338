// An IE tab's own navigations and the mirror list: a link, a form or a
// window of the page that leads to a source address with a mirror goes to
// the mirror, with its post data and headers; every other one goes its way.

#include <exdisp.h>
#include <gtest/gtest.h>
#include <shobjidl.h>

#include <string>

#include "base/strconv.h"
#include "core/page.h"
#include "tests/core/tabiebody_fixture.h"
#include "tests/support/net/local_service.h"

namespace {

class IeTabRedirectTest : public IeTabTest {
 protected:
  void SetUp() override {
    IeTabTest::SetUp();
    ASSERT_TRUE(service.Start()) << service.Error();
    std::wstring origin = service.Url();
    origin.pop_back();  // a mirror row names scheme, host and port
    AddMirror(1, "http://blocked.example.com", WideToUtf8(origin));
    SetMirrorSwitch(true);
    body = OpenTab(L"");
    ASSERT_NE(nullptr, body);
  }

  // The value of header |name| in a logged request; empty when it has none.
  static std::string Header(const Json::Value& request, const std::string& name) {
    for (const Json::Value& header : request["headers"])
      if (_stricmp(header[0].asString().c_str(), name.c_str()) == 0) return header[1].asString();
    return std::string();
  }

  LocalService service;
  TabIeBody* body = nullptr;
};

TEST_F(IeTabRedirectTest, ASourceWithAMirrorIsCancelledAndSentThereWithItsPostDataAndHeaders) {
  // The tab's own page, and a window the user opened from it.
  IDispatch* opened = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  ASSERT_EQ(S_OK, FireNewWindow3(body, &opened, &cancel, NWMF_USERINITED, L"http://blocked.example.com/pay"));
  ASSERT_NE(nullptr, opened);
  opened->Release();
  Page* popup = pages.GetActive();
  ASSERT_NE(body->GetPage(), popup);
  TabIeBody* popupBody = static_cast<TabIeBody*>(static_cast<IBodyBar*>(popup->GetBody()));

  struct Case {
    const char* name;
    TabIeBody* tab;
    std::string path;
  } cases[] = {{"the tab's page", body, "/bank/pay"}, {"a window the user opened", popupBody, "/bank/popup"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring source = L"http://blocked.example.com" + Utf8ToWide(c.path) + L"?step=2";
    cancel = VARIANT_FALSE;
    ASSERT_EQ(S_OK, FireBeforeNavigate2(
                        c.tab, c.tab->GetDispatch(), source.c_str(), L"", &cancel, "amount=5&to=%E4%B8%AD",
                        L"Content-Type: application/x-www-form-urlencoded\r\nX-Form: s-36\r\n"));
    EXPECT_EQ(VARIANT_TRUE, cancel);
    // The control then asks the mirror for the same page, as the same post.
    ASSERT_TRUE(Pump([&] { return !service.RequestsTo(c.path).empty(); })) << service.Log();
    Json::Value request = service.RequestsTo(c.path)[0];
    EXPECT_EQ("POST", request["method"].asString());
    EXPECT_EQ(c.path + "?step=2", request["target"].asString());
    EXPECT_EQ("amount=5&to=%E4%B8%AD", request["body"].asString());
    EXPECT_EQ("s-36", Header(request, "X-Form"));
  }
}

TEST_F(IeTabRedirectTest, EveryOtherNavigationGoesItsOwnWay) {
  IDispatch* subFrame = nullptr;
  CComPtr<IDispatch> other;
  ASSERT_EQ(S_OK, other.CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER));
  subFrame = other;
  struct Case {
    const char* name;
    IDispatch* frame;
    const wchar_t* url;
    const wchar_t* target;
    bool mirrorOn;
  } cases[] = {
      {"the mirror itself", body->GetDispatch(), L"", L"", true},
      {"an address without a mirror", body->GetDispatch(), L"http://www.example.org/a", L"", true},
      {"a frame of the page", subFrame, L"http://blocked.example.com/frame", L"", true},
      {"a named frame", body->GetDispatch(), L"http://blocked.example.com/frame", L"f1", true},
      {"the mirror switch off", body->GetDispatch(), L"http://blocked.example.com/a", L"", false},
  };
  std::wstring mirror = service.Url(L"bank/direct");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMirrorSwitch(c.mirrorOn);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(S_OK, FireBeforeNavigate2(body, c.frame, *c.url ? c.url : mirror.c_str(), c.target, &cancel));
    EXPECT_EQ(VARIANT_FALSE, cancel);
  }
}

}  // namespace
