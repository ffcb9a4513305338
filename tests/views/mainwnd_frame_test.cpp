// The main window's frame: its creation from the layout, its "windowinit"
// set-up, the keys that must not close it, and closing it.

#include <string>

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "base/messagebus.h"
#include "data/database.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

using MainWndFrameTest = MainWndTest;

TEST_F(MainWndFrameTest, TheFrameIsBuiltFromItsLayoutAndHandedToTheTabStrip) {
  EXPECT_EQ(MainDuiWnd::GetInstance(), m_wnd.get());
  EXPECT_EQ(GetMainWindowHandle(), nullptr);  // no window yet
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

  ASSERT_TRUE(m_pages->frameAttached);
  const MainWndFrameControls& frame = m_pages->frame;
  const std::pair<CControlUI*, const wchar_t*> handed[] = {
      {frame.tabBar, L"browser_tabhead"},    {frame.addButton, L"browser_tabadd"},
      {frame.homeButton, L"home_go"},        {frame.backButton, L"back_btn"},
      {frame.forwardButton, L"forward_btn"}, {frame.refreshButton, L"refresh_btn"},
      {frame.stopButton, L"stop_btn"},       {frame.addressEdit, L"AddressEdit"},
      {frame.favorButton, L"favor_btn"},     {frame.protectButton, L"protect_btn"},
      {frame.protectIcon, L"protect_icon"},  {frame.httpsIcon, L"https_icon"},
      {frame.bodyBar, L"body_bar"},
  };
  for (const auto& control : handed) {
    SCOPED_TRACE(control.second);
    ASSERT_NE(control.first, nullptr);
    EXPECT_EQ(control.first, Control(control.second));
  }
}

TEST_F(MainWndFrameTest, WindowInitSetsUpTheToolbarOnce) {
  ASSERT_EQ(InitMessageBus(), 0);
  CreateWindowAndWait();
  EXPECT_EQ(Control(L"searchmini_btn")->GetBkImage(), Database::Instance()->SearchEngineIcon());
  EXPECT_EQ(m_services->syncs, 1);
  const std::pair<const wchar_t*, const wchar_t*> tips[] = {
      {L"minbtn", L"mainwnd/tooltip/minbtn"},         {L"maxbtn", L"mainwnd/tooltip/maxbtn"},
      {L"restorebtn", L"mainwnd/tooltip/restorebtn"}, {L"closebtn", L"mainwnd/tooltip/closebtn"},
      {L"back_btn", L"mainwnd/tooltip/goback"},       {L"forward_btn", L"mainwnd/tooltip/goforward"},
      {L"refresh_btn", L"mainwnd/tooltip/flash"},     {L"stop_btn", L"mainwnd/tooltip/flashstop"},
      {L"home_go", L"mainwnd/tooltip/gohome"},        {L"empty_btn", L"mainwnd/tooltip/clear"},
      {L"download_btn", L"mainwnd/tooltip/download"},
  };
  for (const auto& tip : tips) {
    SCOPED_TRACE(tip.first);
    std::wstring expected = LanguageManager::Instance()->GetString(tip.second);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Control(tip.first)->GetToolTip(), expected);
  }
  EXPECT_EQ(Control(L"protect_btn")->GetToolTip(),
            LanguageManager::Instance()->GetString(L"protect/btntip_leftopen"));
  // Against the production web API the logo stays the normal one.
  EXPECT_EQ(static_cast<CButtonUI*>(Control(L"logo_btn"))->GetNormalImage().find(L"logo_dev"),
            std::wstring::npos);

  // The window's timer drains the bus from now on.
  PostBusText(kTopicTabOpenUrl, L"http://drained.example/");
  EXPECT_TRUE(PumpUntil([this] { return !m_log.empty(); }, 5000));
  EXPECT_EQ(m_log, CallLog{L"Open http://drained.example/"});

  // More paints do not run the set-up again.
  RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpPending();
  EXPECT_EQ(m_services->syncs, 1);
}

TEST_F(MainWndFrameTest, TheDevelopmentWebApiShowsItsLogo) {
  Config::Instance()->Set(L"app/apiurl", Config::Instance()->Get(L"app/apiurl_dev"));
  CreateWindowAndWait();
  EXPECT_EQ(static_cast<CButtonUI*>(Control(L"logo_btn"))->GetNormalImage(), L"Toolbar\\logo_dev.png");
}

TEST_F(MainWndFrameTest, EscapeAndEnterDoNotCloseTheWindow) {
  CreateWindowAndWait();
  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    PostMessageW(Hwnd(), WM_KEYDOWN, key, 0);
    PostMessageW(Hwnd(), WM_KEYUP, key, 0);
    PumpPending();
    Sleep(50);
    PumpPending();
    EXPECT_TRUE(IsWindow(Hwnd()));
  }
  EXPECT_TRUE(m_log.empty());
}

TEST_F(MainWndFrameTest, ClosingTheWindowLeavesTheClearingToThePages) {
  for (bool exitClean : {false, true}) {
    SCOPED_TRACE(exitClean ? "exit-clean on" : "exit-clean off");
    if (!IsWindow(Hwnd())) {
      // A fresh window object for the second round.
      MainWndParts parts;
      m_pages = new FakePages(&m_log);
      m_windows = new FakeWindows(&m_log);
      m_services = new FakeServices(&m_log);
      parts.pages.reset(m_pages);
      parts.windows.reset(m_windows);
      parts.services.reset(m_services);
      m_wnd = std::make_unique<TestMainWnd>(std::move(parts));
    }
    CreateWindowAndWait();
    Database* db = Database::Instance();
    ASSERT_EQ(db->SetExitClean(exitClean), 0);
    ASSERT_EQ(db->AddHistoryUrl(L"http://visited.example/"), 0);
    std::wstring cookie = Config::Instance()->Get(L"appdata/cookie") + L"cookies.bin";
    ASSERT_TRUE(WriteFileBytes(cookie, "session"));
    int historyAtExit = -1;
    bool cookieAtExit = false;
    // The pages clear the data once the engine has let go of its files, and
    // end the process: the window itself clears nothing before.
    m_pages->onCloseAll = [&] {
      historyAtExit = db->CountHistory();
      cookieAtExit = FileExists(cookie);
    };

    // The caption's close button.
    TNotifyUI click;
    click.sType = L"click";
    click.pSender = Control(L"closebtn");
    m_wnd->Notify(click);
    ASSERT_TRUE(PumpUntil([this] { return !IsWindow(Hwnd()); }));

    EXPECT_EQ(m_log, CallLog{L"CloseAll"});
    EXPECT_EQ(historyAtExit, 1);
    EXPECT_TRUE(cookieAtExit);
    db->ClearHistory();
    m_log.clear();
  }
}

}  // namespace
