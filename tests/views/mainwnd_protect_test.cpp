// The toolbar's protection button: its look for every account state, and
// what one click or right click does.

#include <string>

#include "base/languagemanager.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

class MainWndProtectTest : public MainWndTest {
 protected:
  void SetUp() override { CreateWindowAndWait(); }

  void Arrange(bool loggedIn, bool canSelect, bool connected, bool proxied) {
    m_services->loggedIn = loggedIn;
    m_services->canSelect = canSelect;
    m_services->connected = connected;
    m_services->proxied = proxied;
  }
  void Notify(const wchar_t* type) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = Control(L"protect_btn");
    m_log.clear();
    m_windows->messages.clear();
    m_wnd->Notify(msg);
  }
  CButtonUI* Button() { return static_cast<CButtonUI*>(Control(L"protect_btn")); }
  static std::wstring Text(const wchar_t* key) { return LanguageManager::Instance()->GetString(key); }
};

TEST_F(MainWndProtectTest, TheButtonShowsTheProxyStateAndWhatAClickWillDo) {
  struct LookCase {
    bool loggedIn, canSelect, connected, proxied;
    const wchar_t* tipKey;
    bool on;
  };
  const LookCase cases[] = {
      {true, true, true, true, L"protect/btntip_leftclose_right", true},
      {true, true, false, false, L"protect/btntip_leftopen_right", false},
      {true, true, true, false, L"protect/btntip_leftopen_right", false},
      {true, false, true, true, L"protect/btntip_leftclose", true},
      {false, true, true, true, L"protect/btntip_leftclose", true},
      {false, false, false, false, L"protect/btntip_leftopen", false},
      {false, false, false, true, L"protect/btntip_leftopen", false},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.tipKey);
    Arrange(c.loggedIn, c.canSelect, c.connected, c.proxied);
    Control(L"protect_btn_border")->SetVisible(false);
    Button()->SetVisible(false);
    m_wnd->UpdateProtectButton();
    EXPECT_TRUE(Button()->IsVisible());
    EXPECT_TRUE(Control(L"protect_btn_border")->IsVisible());
    EXPECT_EQ(Button()->GetToolTip(), Text(c.tipKey));
    EXPECT_EQ(Button()->GetNormalImage(),
              c.on ? L"file='Toolbar\\btn_on.png'" : L"file='Toolbar\\btn_off.png'");
  }
}

TEST_F(MainWndProtectTest, AClickSwitchesTheVpnForEveryKindOfUser) {
  struct ClickCase {
    const char* what;
    bool loggedIn, canSelect, connected, proxied;
    int fetch, connectFirst, connectAnonymous;
    CallLog calls;
    const wchar_t* messageKey;  // the failure shown, if any
    bool onAfter;
  };
  const ClickCase cases[] = {
      {"anonymous, off",
       false,
       false,
       false,
       false,
       0,
       0,
       0,
       {L"ConnectAnonymous", L"ApplyProxy"},
       nullptr,
       true},
      {"anonymous, refused",
       false,
       false,
       false,
       false,
       0,
       0,
       -3,
       {L"ConnectAnonymous"},
       L"protect/vpn403",
       false},
      {"anonymous, failed",
       false,
       false,
       false,
       false,
       0,
       0,
       -1,
       {L"ConnectAnonymous"},
       L"protect/connect_failed_retry",
       false},
      {"anonymous, on",
       false,
       false,
       true,
       true,
       0,
       0,
       0,
       {L"CancelAnonymousConnection", L"RemoveProxy"},
       nullptr,
       false},
      {"signed in, no list",
       true,
       false,
       false,
       false,
       -3,
       0,
       0,
       {L"FetchNodeList"},
       L"protect/vpn403",
       false},
      {"signed in, list failed",
       true,
       true,
       false,
       false,
       -1,
       0,
       0,
       {L"FetchNodeList"},
       L"protect/connect_failed_retry",
       false},
      {"signed in, chooser, off: the panel connects",
       true,
       true,
       false,
       false,
       0,
       0,
       0,
       {L"FetchNodeList", L"ProtectWnd"},
       nullptr,
       false},
      {"signed in, chooser, on",
       true,
       true,
       true,
       true,
       0,
       0,
       0,
       {L"FetchNodeList", L"CancelConnection", L"RemoveProxy"},
       nullptr,
       false},
      {"signed in, first node",
       true,
       false,
       false,
       false,
       0,
       0,
       0,
       {L"FetchNodeList", L"ConnectFirstNode", L"ApplyProxy"},
       nullptr,
       true},
      {"signed in, first node refused",
       true,
       false,
       false,
       false,
       0,
       -3,
       0,
       {L"FetchNodeList", L"ConnectFirstNode"},
       L"protect/connect_failed_retry",
       false},
      {"signed in, on",
       true,
       false,
       true,
       true,
       0,
       0,
       0,
       {L"FetchNodeList", L"CancelConnection", L"RemoveProxy"},
       nullptr,
       false},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    Arrange(c.loggedIn, c.canSelect, c.connected, c.proxied);
    m_services->fetchResult = c.fetch;
    m_services->connectFirstResult = c.connectFirst;
    m_services->connectAnonymousResult = c.connectAnonymous;
    m_wnd->UpdateProtectButton();
    std::wstring imageBefore = Button()->GetNormalImage();
    Notify(L"click");
    CallLog calls = m_log;
    // The message box is recorded in the log as well.
    if (c.messageKey) {
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls.back(), L"MessageBox");
      calls.pop_back();
      EXPECT_EQ(m_windows->messages, std::vector<std::wstring>{Text(c.messageKey)});
      EXPECT_EQ(Button()->GetNormalImage(), imageBefore);
    } else {
      EXPECT_TRUE(m_windows->messages.empty());
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(m_services->IsProxyApplied() && m_services->IsConnected(), c.onAfter);
    EXPECT_EQ(Button()->GetNormalImage(),
              c.onAfter ? L"file='Toolbar\\btn_on.png'" : L"file='Toolbar\\btn_off.png'");
  }
}

TEST_F(MainWndProtectTest, ARightClickOpensThePanelOnlyForUsersWhoChooseNodes) {
  RECT rc = ScreenRect(L"protect_btn");
  const std::pair<std::pair<bool, bool>, bool> cases[] = {
      {{true, true}, true}, {{true, false}, false}, {{false, true}, false}, {{false, false}, false}};
  for (const auto& c : cases) {
    Arrange(c.first.first, c.first.second, false, false);
    m_windows->points.clear();
    Notify(L"rightclick");
    EXPECT_EQ(m_log, c.second ? CallLog{L"ProtectWnd"} : CallLog{});
    if (c.second) {
      EXPECT_EQ(m_windows->points[0].x, rc.right);
      EXPECT_EQ(m_windows->points[0].y, rc.bottom);
      EXPECT_EQ(m_windows->owners[0], Hwnd());
    }
  }
}

}  // namespace
