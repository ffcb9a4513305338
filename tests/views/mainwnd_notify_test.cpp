// The notifications of the main window's controls: toolbar and tab clicks,
// the search box, the favourite button and the search-engine chooser.

#include <memory>
#include <string>

#include "base/config.h"
#include "base/windowmessages.h"
#include "data/database.h"
#include "data/favoritenode.h"
#include "data/urldata.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

class MainWndNotifyTest : public MainWndTest {
 protected:
  void SetUp() override {
    CreateWindowAndWait();
    m_page = AddPage(L"active", L"http://a.example/");
  }

  void Send(const wchar_t* type, CControlUI* sender) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    m_wnd->Notify(msg);
  }

  // A real left click in the middle of a control, through the kit.
  void Click(const wchar_t* name) {
    RECT rc = Control(name)->GetPos();
    LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, at);
    SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Hwnd(), WM_LBUTTONUP, 0, at);
    PumpPending();
  }

  static void AddFavorite(const std::wstring& url) {
    CUrlData item;
    item.SetUrl(url.c_str());
    item.SetTitle(L"saved");
    std::unique_ptr<FavoriteNode> node(Database::Instance()->AddFavorite(0, &item));
    ASSERT_NE(node, nullptr);
  }

  FakePage* m_page = nullptr;
};

TEST_F(MainWndNotifyTest, ToolbarClicksActOnTheActivePage) {
  const std::pair<const wchar_t*, CallLog> cases[] = {
      {L"browser_tabadd", {L"Open file:///C:/zr/home.html", L"UpdateToolbar active"}},
      {L"home_go", {L"GoHome active"}},
      {L"back_btn", {L"GoBack active"}},
      {L"forward_btn", {L"GoForward active"}},
      {L"refresh_btn", {L"Reload active"}},
      {L"stop_btn", {L"Stop active"}},
      {L"empty_btn", {L"HistoryWnd"}},
      {L"download_btn", {L"DownloadWnd"}},
      {L"logo_btn", {L"MainMenu"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    m_log.clear();
    CControlUI* sender = Control(c.first);
    ASSERT_NE(sender, nullptr);
    Send(L"click", sender);
    EXPECT_EQ(m_log, c.second);
  }
}

TEST_F(MainWndNotifyTest, TabClicksFindTheirPage) {
  FakePage* other = AddPage(L"other");
  m_pages->active = m_page;
  CButtonUI option, close, stray;
  option.SetName(L"TabOption");
  close.SetName(L"TabClose");
  stray.SetName(L"TabOption");
  m_pages->options.push_back({&option, other});
  m_pages->closeButtons.push_back({&close, other});

  Send(L"click", &option);
  EXPECT_EQ(m_log, (CallLog{L"Activate other", L"UpdateToolbar active"}));
  m_log.clear();
  Send(L"click", &close);
  EXPECT_EQ(m_log, CallLog{L"Close other"});
  m_log.clear();
  // An option of no page only refreshes the toolbar.
  Send(L"click", &stray);
  EXPECT_EQ(m_log, CallLog{L"UpdateToolbar active"});
}

TEST_F(MainWndNotifyTest, TheSearchBoxSearchesOnClickAndEnter) {
  Database* db = Database::Instance();
  Control(L"SearchEdit")->SetText(L"维洛 & co");
  Send(L"click", Control(L"search_btn"));
  Send(L"return", Control(L"SearchEdit"));
  std::wstring url = db->SearchUrl(L"维洛 & co");
  EXPECT_NE(url.find(L"%E7%BB%B4%E6%B4%9B"), std::wstring::npos);
  EXPECT_EQ(m_log, (CallLog{L"Open " + url, L"Open " + url}));
  std::vector<std::wstring> typed;
  EXPECT_EQ(db->SearchTextSuggestions(&typed, L"维洛"), 1);

  // An empty text still opens the engine's search address.
  m_log.clear();
  Control(L"SearchEdit")->SetText(L"");
  Send(L"click", Control(L"search_btn"));
  EXPECT_EQ(m_log, CallLog{L"Open " + db->SearchUrl(L"")});

  // Typing only tells the window, which does nothing with it.
  m_log.clear();
  Send(L"textchanged", Control(L"SearchEdit"));
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, Hwnd(), WM_SEARCH_EDIT_CHANGED, WM_SEARCH_EDIT_CHANGED, PM_NOREMOVE));
  PumpPending();
  EXPECT_TRUE(m_log.empty());
}

TEST_F(MainWndNotifyTest, TheAddressBoxTakesTheMouseOnFocusAndSendsNothingElse) {
  CControlUI* address = Control(L"AddressEdit");
  address->SetMouseEnabled(false);
  Send(L"setfocus", address);
  EXPECT_TRUE(address->IsMouseEnabled());
  Send(L"textchanged", address);
  Send(L"killfocus", address);
  Send(L"return", address);
  PumpPending();
  EXPECT_TRUE(m_log.empty());
}

TEST_F(MainWndNotifyTest, TheFavouriteButtonEndsSelectedExactlyWhenTheAddressIsAFavourite) {
  struct FavoriteCase {
    const char* what;
    bool stored;      // a favourite before the click
    bool dialogAdds;  // the user saves it in the dialog
    bool dialogShown;
    bool storedAfter;
  };
  const FavoriteCase cases[] = {
      {"a new favourite saved", false, true, true, true},
      {"a new favourite cancelled", false, false, true, false},
      {"a favourite removed", true, false, false, false},
  };
  auto* button = static_cast<COptionUI*>(Control(L"favor_btn"));
  RECT rc = ScreenRect(L"favor_btn");
  int n = 0;
  for (const FavoriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring url = L"http://fav" + std::to_wstring(n++) + L".example/";
    Control(L"AddressEdit")->SetText(url.c_str());
    if (c.stored) AddFavorite(url);
    button->Selected(c.stored, false);
    m_windows->onFavorWnd = [&c](const std::wstring& shown) {
      if (c.dialogAdds) AddFavorite(shown);
    };
    m_log.clear();
    m_windows->points.clear();
    Click(L"favor_btn");
    if (c.dialogShown) {
      ASSERT_EQ(m_log, CallLog{L"FavorWnd Title of active|" + url});
      EXPECT_EQ(m_windows->points[0].x, rc.right);
      EXPECT_EQ(m_windows->points[0].y, rc.bottom + 10);
    } else {
      EXPECT_TRUE(m_log.empty());
    }
    EXPECT_EQ(Database::Instance()->FavoriteIdByUrl(url) != 0, c.storedAfter);
    EXPECT_EQ(button->IsSelected(), c.storedAfter);
  }
}

TEST_F(MainWndNotifyTest, TheSearchEngineChooserStoresTheChosenEngine) {
  Database* db = Database::Instance();
  RECT rc = ScreenRect(L"se_btn");
  const std::pair<int, const wchar_t*> cases[] = {
      {1, L"so"}, {2, L"sogou"}, {3, L"google"}, {0, L"baidu"}, {-1, L"baidu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ASSERT_EQ(db->SetSearchEngine(L"baidu"), 0);
    Control(L"searchmini_btn")->SetBkImage(L"");
    m_windows->searchEngineResult = c.first;
    m_windows->points.clear();
    Send(L"click", Control(L"se_btn"));
    ASSERT_EQ(m_windows->points.size(), 1u);
    EXPECT_EQ(m_windows->points[0].x, rc.left);
    EXPECT_EQ(m_windows->points[0].y, rc.bottom + 3);
    std::wstring engine;
    db->GetInfo(L"search_engine", &engine);
    EXPECT_EQ(engine, c.second);
    // A choice shows its icon; no choice leaves the button alone.
    EXPECT_EQ(Control(L"searchmini_btn")->GetBkImage(), c.first < 0 ? L"" : db->SearchEngineIcon());
  }
}

}  // namespace
