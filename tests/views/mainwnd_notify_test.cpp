// The notifications of the main window's controls: toolbar and tab clicks,
// the search box and the address box. The favourite button and the
// search-engine chooser are tested with their real windows
// (MainWndDialogsTest).

#include <string>

#include "base/config.h"
#include "base/windowmessages.h"
#include "components/cbodybar.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/tabstrip.h"
#include "data/database.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

class MainWndNotifyTest : public MainWndTest {
 protected:
  void SetUp() override {
    MainWndTest::SetUp();
    if (HasFatalFailure()) return;
    CreateWindowAndWait();
  }

  // A notification of |sender| delivered as the kit delivers it: to every
  // notifier of the window, inside the kit's dispatch, so that a control
  // removed meanwhile (a closed tab's button) goes only once it is over.
  void Send(const wchar_t* type, CControlUI* sender) { m_wnd->GetPaintManager()->SendNotify(sender, type); }
};

TEST_F(MainWndNotifyTest, ToolbarClicksActOnTheActivePage) {
  ASSERT_NE(OpenPage("b"), nullptr);
  Page* page = OpenPage("a");
  ASSERT_NE(page, nullptr);
  page->Navigate(Serve("a2"));
  ASSERT_TRUE(WaitLoaded(page, "a2"));
  // A page that takes long to come.
  Json::Value slow;
  slow["content_type"] = "text/html";
  slow["body"] = "<title>slow</title>";
  slow["delay"] = 10;
  ASSERT_TRUE(m_service.Program("/site/slow", slow));

  Send(L"click", Control(L"back_btn"));
  EXPECT_TRUE(WaitLoaded(page, "a"));
  Send(L"click", Control(L"forward_btn"));
  EXPECT_TRUE(WaitLoaded(page, "a2"));
  Send(L"click", Control(L"home_go"));
  EXPECT_TRUE(WaitLoaded(page, "Home"));
  EXPECT_EQ(page->GetDisplayUrl(), L"");  // the new-tab page
  int visits = Visits("Home");
  Send(L"click", Control(L"refresh_btn"));
  EXPECT_TRUE(PumpUntil([&] { return Visits("Home") == visits + 1; }));
  EXPECT_TRUE(PumpUntil([&] { return !page->IsLoading(); }));

  page->Navigate(m_service.Url(L"site/slow"));
  ASSERT_TRUE(PumpUntil([&] { return page->IsLoading(); }));
  Send(L"click", Control(L"stop_btn"));
  EXPECT_TRUE(PumpUntil([&] { return !page->IsLoading(); }));
  EXPECT_NE(page->GetTitle(), L"slow");

  // The main menu opens at the window's client origin, without an owner,
  // and the pages stay as they are.
  Send(L"click", Control(L"logo_btn"));
  EXPECT_EQ(PageList(), L"b *" + page->GetTitle());
  ASSERT_EQ(m_dialogs.size(), 1u);
  EXPECT_EQ(m_dialogs[0].type, "MenuWnd");
  EXPECT_EQ(m_dialogs[0].owner, nullptr);
  POINT origin = {0, 0};
  ClientToScreen(Hwnd(), &origin);
  EXPECT_EQ(m_dialogs[0].rect.left, origin.x);
  EXPECT_EQ(m_dialogs[0].rect.top, origin.y);
  m_dialogs.clear();
  // The clear-data and downloads windows open under their buttons, their
  // right edges in line; the clear-data window is owned by the main window,
  // the downloads window has no owner.
  const struct {
    const wchar_t* button;
    const char* window;
    bool owned;
  } windows[] = {{L"empty_btn", "HistoryWnd", true}, {L"download_btn", "DownloadWnd", false}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.window);
    Send(L"click", Control(w.button));
    EXPECT_EQ(PageList(), L"b *" + page->GetTitle());
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].type, w.window);
    EXPECT_EQ(m_dialogs[0].owner, w.owned ? Hwnd() : nullptr);
    // Asked for, it takes the keyboard.
    EXPECT_TRUE(m_dialogs[0].takeFocus);
    RECT button = ScreenRect(w.button);
    EXPECT_EQ(m_dialogs[0].rect.right, button.right);
    EXPECT_EQ(m_dialogs[0].rect.top, button.bottom);
    m_dialogs.clear();
  }

  // The add button opens the new-tab page in a new tab.
  Send(L"click", Control(L"browser_tabadd"));
  ASSERT_TRUE(PumpUntil([&] { return AllPages()->Count() == 3; }));
  EXPECT_TRUE(WaitLoaded(AllPages()->GetActive(), "Home"));
  EXPECT_EQ(AllPages()->GetAt(2), AllPages()->GetActive());
}

TEST_F(MainWndNotifyTest, TabClicksFindTheirPage) {
  Page* other = OpenPage("other");
  Page* active = OpenPage("active");
  ASSERT_TRUE(other && active);
  CControlUI* address = Control(L"AddressEdit");

  Send(L"click", other->GetTab()->GetOption());
  EXPECT_EQ(PageList(), L"*other active");
  // The toolbar shows the page chosen.
  EXPECT_EQ(address->GetText(), Serve("other"));

  // An option of no page only brings the toolbar in step.
  CButtonUI stray;
  stray.SetName(L"TabOption");
  address->SetText(L"typed");
  Send(L"click", &stray);
  EXPECT_EQ(PageList(), L"*other active");
  EXPECT_EQ(address->GetText(), Serve("other"));

  Send(L"click", active->GetTab()->GetCloseBtn());
  EXPECT_EQ(PageList(), L"*other");
  // The engine has closed the page's browser before the window goes.
  EXPECT_TRUE(PumpUntil([] { return CBodyBar::GetInstance()->GetWindows().size() == 1; }));
}

TEST_F(MainWndNotifyTest, TheSearchBoxSearchesOnClickAndEnter) {
  Database* db = Database::Instance();
  Control(L"SearchEdit")->SetText(L"维洛 & co");
  Send(L"click", Control(L"search_btn"));
  Send(L"return", Control(L"SearchEdit"));
  std::wstring url = db->SearchUrl(L"维洛 & co");
  EXPECT_NE(url.find(L"%E7%BB%B4%E6%B4%9B"), std::wstring::npos);
  ASSERT_TRUE(PumpUntil([&] { return AllPages()->Count() == 2; }));
  for (int i = 0; i < 2; ++i) {
    Page* page = AllPages()->GetAt(i);
    EXPECT_TRUE(PumpUntil([&] { return page->GetCurrentRealUrl() == url; })) << i;
  }
  std::vector<std::wstring> typed;
  EXPECT_EQ(db->SearchTextSuggestions(&typed, L"维洛"), 1);

  // An empty text still opens the engine's search address.
  Control(L"SearchEdit")->SetText(L"");
  Send(L"click", Control(L"search_btn"));
  ASSERT_TRUE(PumpUntil([&] { return AllPages()->Count() == 3; }));
  Page* empty = AllPages()->GetActive();
  EXPECT_TRUE(PumpUntil([&] { return empty->GetCurrentRealUrl() == db->SearchUrl(L""); }));

  // Typing only tells the window, which does nothing with it.
  Send(L"textchanged", Control(L"SearchEdit"));
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, Hwnd(), WM_SEARCH_EDIT_CHANGED, WM_SEARCH_EDIT_CHANGED, PM_NOREMOVE));
  PumpPending();
  EXPECT_EQ(AllPages()->Count(), 3);
  EXPECT_TRUE(m_dialogs.empty());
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
  EXPECT_EQ(AllPages()->Count(), 0);
  EXPECT_TRUE(m_dialogs.empty());
}

}  // namespace
