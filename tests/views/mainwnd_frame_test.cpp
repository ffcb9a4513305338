// The main window's frame: its creation from the layout, its "windowinit"
// set-up and the keys that must not close it.

#include <string>

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "base/messagebus.h"
#include "components/cbodybarui.h"
#include "core/page.h"
#include "core/pages.h"
#include "data/database.h"
#include "tests/views/mainwnd_fixture.h"
#include "views/tabwnd.h"

namespace {

using MainWndFrameTest = MainWndTest;

TEST_F(MainWndFrameTest, TheFrameIsBuiltFromItsLayoutAndHandedToTheTabStrip) {
  EXPECT_EQ(MainDuiWnd::GetInstance(), m_wnd.get());
  EXPECT_EQ(GetMainWindowHandle(), nullptr);  // no window yet
  ASSERT_NE(AllPages(), nullptr);
  EXPECT_EQ(Pages::GetInstance(), AllPages());
  EXPECT_EQ(m_wnd->GetTabWnd(), TabWnd::GetInstance());
  CreateWindowAndWait();
  EXPECT_EQ(GetMainWindowHandle(), Hwnd());

  wchar_t text[64] = {};
  GetClassNameW(Hwnd(), text, 64);
  EXPECT_STREQ(text, L"ZRMainFrm");
  GetWindowTextW(Hwnd(), text, 64);
  EXPECT_STREQ(text, L"维洛浏览器");
  RECT rc = {};
  GetWindowRect(Hwnd(), &rc);
  EXPECT_EQ(rc.right - rc.left, static_cast<int>(GetSystemMetrics(SM_CXSCREEN) * 0.85));
  EXPECT_EQ(rc.bottom - rc.top, static_cast<int>(GetSystemMetrics(SM_CYSCREEN) * 0.85));
  // Centred on the work area.
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(Hwnd(), MONITOR_DEFAULTTONEAREST), &mi);
  EXPECT_NEAR((rc.left + rc.right) / 2, (mi.rcWork.left + mi.rcWork.right) / 2, 1);
  EXPECT_NEAR((rc.top + rc.bottom) / 2, (mi.rcWork.top + mi.rcWork.bottom) / 2, 1);

  TabWnd* strip = m_wnd->GetTabWnd();
  EXPECT_EQ(AllPages()->GetTabWnd(), strip);
  const std::pair<CControlUI*, const wchar_t*> handed[] = {
      {strip->GetTabBar(), L"browser_tabhead"},   {strip->GetAddBtn(), L"browser_tabadd"},
      {strip->GetHomeBtn(), L"home_go"},          {strip->GetBackBtn(), L"back_btn"},
      {strip->GetForwardBtn(), L"forward_btn"},   {strip->GetRefreshBtn(), L"refresh_btn"},
      {strip->GetStopBtn(), L"stop_btn"},         {strip->GetAddressEdit(), L"AddressEdit"},
      {strip->GetFavorBtn(), L"favor_btn"},       {strip->GetProtectBtn(), L"protect_btn"},
      {strip->GetProtectIcon(), L"protect_icon"}, {strip->GetHttpsIcon(), L"https_icon"},
      {strip->GetBodyBar(), L"body_bar"},
  };
  for (const auto& control : handed) {
    SCOPED_TRACE(control.second);
    ASSERT_NE(control.first, nullptr);
    EXPECT_EQ(control.first, Control(control.second));
  }
  // The layout's own controls are the browser's.
  EXPECT_NE(Control(L"AddressEdit")->GetInterface(L"AutoComplEdit"), nullptr);
  EXPECT_NE(strip->GetBodyBarWindow(), nullptr);
}

TEST_F(MainWndFrameTest, WindowInitSetsUpTheToolbarOnce) {
  ASSERT_EQ(InitMessageBus(), 0);
  CreateWindowAndWait();
  EXPECT_EQ(Control(L"searchmini_btn")->GetBkImage(), Database::Instance()->SearchEngineIcon());
  // One synchronisation of the mirror list with the web service.
  EXPECT_EQ(ApiCalls(), std::vector<std::string>{"domain_list"});
  const std::pair<const wchar_t*, const wchar_t*> tips[] = {
      {L"minbtn", L"mainwnd/tooltip/minbtn"},         {L"maxbtn", L"mainwnd/tooltip/maxbtn"},
      {L"restorebtn", L"mainwnd/tooltip/restorebtn"}, {L"closebtn", L"mainwnd/tooltip/closebtn"},
      {L"back_btn", L"mainwnd/tooltip/goback"},       {L"forward_btn", L"mainwnd/tooltip/goforward"},
      {L"refresh_btn", L"mainwnd/tooltip/flash"},     {L"stop_btn", L"mainwnd/tooltip/flashstop"},
      {L"home_go", L"mainwnd/tooltip/gohome"},        {L"empty_btn", L"mainwnd/tooltip/clear"},
      {L"download_btn", L"mainwnd/tooltip/download"}, {L"se_btn", L"mainwnd/tooltip/searchengine"},
  };
  for (const auto& tip : tips) {
    SCOPED_TRACE(tip.first);
    std::wstring expected = LanguageManager::Instance()->GetString(tip.second);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Control(tip.first)->GetToolTip(), expected);
  }
  // Nobody is signed in and nothing is connected.
  EXPECT_EQ(Control(L"protect_btn")->GetToolTip(),
            LanguageManager::Instance()->GetString(L"protect/btntip_leftopen"));
  // Against the production web API the logo stays the normal one.
  EXPECT_EQ(static_cast<CButtonUI*>(Control(L"logo_btn"))->GetNormalImage().find(L"logo_dev"),
            std::wstring::npos);

  // The window's timer drains the bus from now on.
  PostBusText(kTopicTabOpenUrl, Serve("drained").c_str());
  EXPECT_TRUE(PumpUntil([this] { return AllPages()->Count() == 1; }));
  EXPECT_TRUE(WaitLoaded(AllPages()->GetActive(), "drained"));

  // More paints do not run the set-up again.
  RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpPending();
  EXPECT_EQ(m_service.RequestsTo("/app/v1.0/domain_list").size(), 1u);
  EXPECT_TRUE(m_dialogs.empty());
}

TEST_F(MainWndFrameTest, TheDevelopmentWebApiShowsItsLogo) {
  Config::Instance()->Set(L"app/apiurl", Config::Instance()->Get(L"app/apiurl_dev"));
  CreateWindowAndWait();
  EXPECT_EQ(static_cast<CButtonUI*>(Control(L"logo_btn"))->GetNormalImage(), L"Toolbar\\logo_dev.png");
  // The set-up talked to the development web API.
  EXPECT_EQ(m_service.RequestsTo("/dev/app/v1.0/domain_list").size(), 1u);
}

TEST_F(MainWndFrameTest, EscapeAndEnterDoNotCloseTheWindow) {
  CreateWindowAndWait();
  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    PostMessageW(Hwnd(), WM_KEYDOWN, key, 0);
    PostMessageW(Hwnd(), WM_KEYUP, key, 0);
    PumpPending();
    EXPECT_TRUE(IsWindow(Hwnd()));
  }
  // Nothing else happened either.
  EXPECT_EQ(AllPages()->Count(), 0);
  EXPECT_TRUE(m_dialogs.empty());
}

// Closing the window through its caption's close button, with a page open
// and a visit and a cookie file of an earlier run: the process ends (here the
// end returns) after the data the user asked to clear has gone.
class MainWndCloseTest : public MainWndTest {
 protected:
  void CloseWith(bool exitClean) {
    CreateWindowAndWait();
    Database* db = Database::Instance();
    ASSERT_EQ(db->SetExitClean(exitClean), 0);
    ASSERT_EQ(db->AddHistoryUrl(L"http://visited.example/"), 0);
    std::wstring cookie = Config::Instance()->Get(L"appdata/cookie") + L"cookies.bin";
    ASSERT_TRUE(WriteFileBytes(cookie, "session"));
    ASSERT_NE(OpenPage("open"), nullptr);

    TNotifyUI click;
    click.sType = L"click";
    click.pSender = Control(L"closebtn");
    m_wnd->Notify(click);
    ASSERT_TRUE(PumpUntil([this] { return !IsWindow(Hwnd()); }));

    EXPECT_EQ(m_system.Terminations(), 1);
    EXPECT_EQ(m_system.Exits(), 0);
    EXPECT_EQ(AllPages()->Count(), 0);
    EXPECT_EQ(db->CountHistory(), exitClean ? 0 : 2);
    EXPECT_EQ(FileExists(cookie), !exitClean);
  }
};

TEST_F(MainWndCloseTest, ClosingTheWindowKeepsTheDataWithoutTheExitCleanUp) {
  CloseWith(false);
}

TEST_F(MainWndCloseTest, ClosingTheWindowClearsTheDataTheUserAskedToClear) {
  CloseWith(true);
}

}  // namespace
