// The suggestion popup on a real display (a window station of the test's
// own): its rows under an edit box of an active main window, which keeps
// the activation and the focus, and what a click on a row posts.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/mainwndmsg.h"
#include "base/windowmessages.h"
#include "tests/components/ui_host.h"
#include "tests/views/dialog_fixture.h"
#include "views/dialogs.h"
#include "views/tipbox.h"

namespace {

struct Posted {
  UINT message;
  WPARAM wParam;
  std::wstring text;
};

// The main window: it takes the rows' texts it is posted and deletes them.
class RecordingMainWnd : public CWindowWnd {
 public:
  ~RecordingMainWnd() override {
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  }
  std::vector<Posted> posted;

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRTestTipboxMain"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_NAVIGATE_URL || uMsg == WM_DO_SEARCH) {
      std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
      posted.push_back({uMsg, wParam, text ? *text : std::wstring()});
      return 0;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

RecordingMainWnd* g_main = nullptr;

HWND MainWindow() {
  return g_main ? g_main->GetHWND() : nullptr;
}

class TipboxTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(m_main.Create(nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 100, 100, 600, 400));
    ::SetForegroundWindow(m_main.GetHWND());
    ::SetFocus(m_main.GetHWND());
    ASSERT_TRUE(PumpMessagesUntil([this] { return ::GetActiveWindow() == m_main.GetHWND(); }));
    g_main = &m_main;
    SetMainWindowProvider(&MainWindow);
    m_popup = GetSuggestionPopup();
    ASSERT_NE(nullptr, m_popup);
  }
  void TearDown() override {
    SetMainWindowProvider(nullptr);
    g_main = nullptr;
    if (::IsWindow(m_popup)) ::DestroyWindow(m_popup);
    DialogTest::TearDown();
  }

  // Posts the rows as an edit box would, and waits until they show.
  bool ShowRows(RECT edit, std::vector<std::wstring> texts) {
    if (!::PostMessageW(m_popup, WM_TIPBOX_SHOW_LIST, reinterpret_cast<WPARAM>(new RECT(edit)),
                        reinterpret_cast<LPARAM>(new std::vector<std::wstring>(std::move(texts)))))
      return false;
    PumpPendingMessages();
    ::UpdateWindow(m_popup);
    return ::IsWindowVisible(m_popup) != FALSE;
  }

  std::vector<std::wstring> RowTexts() {
    std::vector<std::wstring> texts;
    CControlUI* layout = Tipbox::Instance()->GetManager()->FindControl(L"tipbox_layout");
    auto* rows = static_cast<CContainerUI*>(layout->GetInterface(L"Container"));
    for (int i = 0; i < rows->GetCount(); ++i) {
      auto* row = static_cast<CContainerUI*>(rows->GetItemAt(i)->GetInterface(L"Container"));
      texts.push_back(row->GetItemAt(0)->GetText());
    }
    return texts;
  }

  // Clicks the row showing |text| with the mouse.
  bool ClickRow(const std::wstring& text) {
    ::UpdateWindow(m_popup);
    CControlUI* layout = Tipbox::Instance()->GetManager()->FindControl(L"tipbox_layout");
    auto* rows = static_cast<CContainerUI*>(layout->GetInterface(L"Container"));
    for (int i = 0; i < rows->GetCount(); ++i) {
      CControlUI* button =
          static_cast<CContainerUI*>(rows->GetItemAt(i)->GetInterface(L"Container"))->GetItemAt(0);
      if (button->GetText() != text) continue;
      const RECT& rc = button->GetPos();
      LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
      ::SendMessageW(m_popup, WM_MOUSEMOVE, 0, at);
      ::SendMessageW(m_popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
      ::SendMessageW(m_popup, WM_LBUTTONUP, 0, at);
      return true;
    }
    return false;
  }

  RecordingMainWnd m_main;
  HWND m_popup = nullptr;
};

TEST_F(TipboxTest, ShowsItsRowsUnderTheEditBoxWithoutTakingTheActivation) {
  LONG_PTR exStyle = ::GetWindowLongPtrW(m_popup, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_FALSE(::IsWindowVisible(m_popup));
  // A second call answers the same popup.
  EXPECT_EQ(m_popup, GetSuggestionPopup());

  ASSERT_TRUE(ShowRows(RECT{20, 10, 320, 34}, {L"http://a.example/", L"http://b.example/", L"weather"}));
  RECT place = {};
  ::GetWindowRect(m_popup, &place);
  // Under the edit box's bottom-left corner, as wide as the box, 20 pixels
  // a row.
  EXPECT_EQ(120, place.left);
  EXPECT_EQ(134, place.top);
  EXPECT_EQ(300, place.right - place.left);
  EXPECT_EQ(60, place.bottom - place.top);
  EXPECT_EQ((std::vector<std::wstring>{L"http://a.example/", L"http://b.example/", L"weather"}), RowTexts());
  EXPECT_EQ(m_main.GetHWND(), ::GetActiveWindow());
  EXPECT_EQ(m_main.GetHWND(), ::GetFocus());
  EXPECT_EQ(MA_NOACTIVATE, ::SendMessageW(m_popup, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(m_popup),
                                          MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));

  // New rows replace the old ones.
  ASSERT_TRUE(ShowRows(RECT{20, 10, 220, 34}, {L"news"}));
  ::GetWindowRect(m_popup, &place);
  EXPECT_EQ(200, place.right - place.left);
  EXPECT_EQ(20, place.bottom - place.top);
  EXPECT_EQ(std::vector<std::wstring>{L"news"}, RowTexts());

  // No rows, or the hide message, hide it.
  EXPECT_FALSE(ShowRows(RECT{20, 10, 220, 34}, {}));
  ASSERT_TRUE(ShowRows(RECT{20, 10, 220, 34}, {L"news"}));
  ::PostMessageW(m_popup, WM_TIPBOX_HIDE, 0, 0);
  EXPECT_TRUE(PumpMessagesUntil([this] { return !::IsWindowVisible(m_popup); }));
  EXPECT_EQ(m_main.GetHWND(), ::GetActiveWindow());
  EXPECT_TRUE(m_main.posted.empty());
}

TEST_F(TipboxTest, AClickOnARowPostsANavigationOrASearchByMode) {
  struct Case {
    const char* what;
    UINT modeMessage;  // 0: none sent
    UINT posted;
  } cases[] = {
      {"addresses to start with", 0, WM_NAVIGATE_URL},
      {"search texts", WM_TIPBOX_SEARCH_MODE, WM_DO_SEARCH},
      {"addresses again", WM_TIPBOX_URL_MODE, WM_NAVIGATE_URL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_main.posted.clear();
    if (c.modeMessage) ::PostMessageW(m_popup, c.modeMessage, 0, 0);
    ASSERT_TRUE(ShowRows(RECT{20, 10, 320, 34}, {L"http://a.example/", L"weather"}));
    ASSERT_TRUE(ClickRow(L"weather"));
    ASSERT_TRUE(PumpMessagesUntil([this] { return !m_main.posted.empty(); }));
    ASSERT_EQ(1u, m_main.posted.size());
    EXPECT_EQ(c.posted, m_main.posted[0].message);
    EXPECT_EQ(0u, m_main.posted[0].wParam);
    EXPECT_EQ(L"weather", m_main.posted[0].text);
    // The popup hides; the main window keeps the activation.
    EXPECT_FALSE(::IsWindowVisible(m_popup));
    EXPECT_EQ(m_main.GetHWND(), ::GetActiveWindow());
  }
}

}  // namespace
