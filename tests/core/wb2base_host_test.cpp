/*
 * Tests the site that hosts an IE tab's control by calling it through the same COM interfaces the
 * control uses. The fixture opens a tab with no address and asks its host for a UI handler and a
 * command target, so every test starts from one live, already sited control. The tests check that
 * the client site, the window's user data and the in-place site are one object, that host info
 * adds the flat-border flag to the caller's flags, and which command groups Exec and QueryStatus
 * answer.
 */
#include <docobj.h>
#include <gtest/gtest.h>
#include <mshtmhst.h>

#include "core/myaxhostwindowex.h"
#include "tests/core/tabiebody_fixture.h"

// The site that hosts an IE tab's control, asked through the interfaces the
// control itself uses.

namespace {

// The one group whose script-error command Exec answers; the tests compare it with kOtherGroup and
// with no group at all.
const GUID kDocHostCommandHandler = {
    0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};
// Any other command group.
const GUID kOtherGroup = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

class IeHostTest : public IeTabTest {
 protected:
  // A failed assertion here ends the test before it runs, so the tests can use body, ui and
  // commands without checking them.
  void SetUp() override {
    IeTabTest::SetUp();
    body = OpenTab(L"");
    ASSERT_NE(nullptr, body);
    ASSERT_EQ(S_OK, body->QueryHost(&ui));
    ASSERT_EQ(S_OK, body->QueryHost(&commands));
  }

  TabIeBody* body = nullptr;
  CComPtr<IDocHostUIHandler> ui;
  CComPtr<IOleCommandTarget> commands;
};

TEST_F(IeHostTest, TheControlsSiteIsTheWindowsHost) {
  CComQIPtr<IOleObject> control(body->GetWebBrowser());
  ASSERT_TRUE(control);
  CComPtr<IOleClientSite> site;
  ASSERT_EQ(S_OK, control->GetClientSite(&site));
  ASSERT_TRUE(site);
  EXPECT_TRUE(site.IsEqualObject(ui));
  EXPECT_TRUE(site.IsEqualObject(commands));
  // The window keeps the host as the browser's windows do.
  auto* kept = reinterpret_cast<IUnknown*>(GetWindowLongPtrW(body->GetHWND(), GWLP_USERDATA));
  CComPtr<IUnknown> keptHost(kept);
  EXPECT_TRUE(keptHost.IsEqualObject(site));
  CComPtr<IWebBrowser2> queried;
  ASSERT_EQ(S_OK, body->QueryControl(&queried));
  EXPECT_TRUE(queried.IsEqualObject(body->GetWebBrowser()));
  HWND siteWindow = nullptr;
  CComQIPtr<IOleInPlaceSite> inPlace(site);
  ASSERT_TRUE(inPlace);
  EXPECT_EQ(S_OK, inPlace->GetWindow(&siteWindow));
  EXPECT_EQ(body->GetHWND(), siteWindow);
}

TEST_F(IeHostTest, HostInfoAddsTheFlatBorderToTheCallersFlags) {
  // clang-format off
  const DWORD cases[][2] = {
      {0,                                   DOCHOSTUIFLAG_NO3DBORDER},
      {DOCHOSTUIFLAG_SCROLL_NO,             DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_NO3DBORDER},
      {DOCHOSTUIFLAG_NO3DBORDER,            DOCHOSTUIFLAG_NO3DBORDER},
      {DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_THEME,
       DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_THEME | DOCHOSTUIFLAG_NO3DBORDER},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Each row gives the flags passed in and the flags expected back: already set flags pass
    // through and the flat border is added, so a row that already has it comes back unchanged.
    SCOPED_TRACE(c[0]);
    DOCHOSTUIINFO info = {};
    info.dwFlags = c[0];
    EXPECT_EQ(S_OK, ui->GetHostInfo(&info));
    EXPECT_EQ(sizeof(DOCHOSTUIINFO), info.cbSize);
    EXPECT_EQ(c[1], info.dwFlags);
  }
  EXPECT_EQ(E_POINTER, ui->GetHostInfo(nullptr));
}

TEST_F(IeHostTest, OnlyTheScriptErrorReportIsAnsweredAndKeepsScriptsRunning) {
  struct Case {
    const char* name;
    const GUID* group;
    DWORD command;
    HRESULT result;
    bool answered;
  };
  // clang-format off
  const Case cases[] = {
      {"script error",              &kDocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, S_OK,                     true},
      {"other command, same group", &kDocHostCommandHandler, OLECMDID_SHOWMESSAGE,     OLECMDERR_E_UNKNOWNGROUP, false},
      {"script error, other group", &kOtherGroup,            OLECMDID_SHOWSCRIPTERROR, OLECMDERR_E_UNKNOWNGROUP, false},
      {"no group",                  nullptr,                 OLECMDID_SHOWSCRIPTERROR, OLECMDERR_E_NOTSUPPORTED, false},
      {"no group, refresh",         nullptr,                 OLECMDID_REFRESH,         OLECMDERR_E_NOTSUPPORTED, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CComVariant out;
    // Only the answered case may fill out; the others must leave it VT_EMPTY. An unknown group
    // fails with UNKNOWNGROUP, while a null group fails with NOTSUPPORTED.
    EXPECT_EQ(c.result, commands->Exec(c.group, c.command, 0, nullptr, &out));
    if (c.answered) {
      EXPECT_EQ(VT_BOOL, out.vt);
      EXPECT_EQ(VARIANT_TRUE, out.boolVal);
    } else {
      EXPECT_EQ(VT_EMPTY, out.vt);
    }
  }
  // A caller that wants no answer still gets the command carried out.
  EXPECT_EQ(S_OK, commands->Exec(&kDocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, nullptr));
}

TEST_F(IeHostTest, NoCommandsStatusIsReported) {
  // cmdf starts at 0, and no QueryStatus call below may set it.
  OLECMD command = {OLECMDID_SHOWSCRIPTERROR, 0};
  EXPECT_EQ(OLECMDERR_E_UNKNOWNGROUP, commands->QueryStatus(&kDocHostCommandHandler, 1, &command, nullptr));
  EXPECT_EQ(OLECMDERR_E_UNKNOWNGROUP, commands->QueryStatus(&kOtherGroup, 1, &command, nullptr));
  EXPECT_EQ(OLECMDERR_E_NOTSUPPORTED, commands->QueryStatus(nullptr, 1, &command, nullptr));
  EXPECT_EQ(0u, command.cmdf);
}

}  // namespace
