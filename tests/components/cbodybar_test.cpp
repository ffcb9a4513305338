#include "components/cbodybar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "base/windowmessages.h"
#include "components/cbodybarui.h"
#include "core/ibodybar.h"
#include "tests/components/ui_host.h"

namespace {

const wchar_t kLayout[] =
    LR"(<Window size="600,400">
  <VerticalLayout name="root">
    <Control name="toolbar" height="40"/>
    <BodyBar name="body_bar"/>
  </VerticalLayout>
</Window>)";

// An engine view: a body whose window exists from the start or later. Once
// its page has gone, nothing may ask it anything.
class EngineBody : public IBodyBar {
 public:
  HWND window = nullptr;
  bool gone = false;

  HWND GetHWND() override {
    EXPECT_FALSE(gone) << "a body was asked for its window after it went";
    return window;
  }
  int Navigate(const std::wstring&, const std::wstring&, const std::wstring&) override { return 0; }
  int Reload() override { return 0; }
  int Stop() override { return 0; }
  int ZoomIn() override { return 0; }
  int ZoomOut() override { return 0; }
  int Find(const std::wstring&) override { return 0; }
  void SetVisible(bool) override {}
  void SetActive(bool) override {}
};

class BodyBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.createControl = [this](const std::wstring& tag) -> CControlUI* {
      return tag == L"BodyBar" ? new CBodyBarUI(&bar) : nullptr;
    };
    ASSERT_NE(nullptr, host.CreateShown(600, 400));
    control = static_cast<CBodyBarUI*>(host.Find(L"body_bar")->GetInterface(L"BodyBar"));
    ASSERT_NE(nullptr, control);
    ASSERT_TRUE(::IsWindow(bar.GetHWND()));
  }

  void TearDown() override {
    for (HWND w : windows) {
      if (::IsWindow(w)) ::DestroyWindow(w);
    }
  }

  // An engine window, created visible as a child of |parent| (the body bar
  // unless told otherwise), as the engines create theirs.
  HWND NewEngineWindow(HWND parent = nullptr) {
    HWND w = ::CreateWindowExW(0, L"STATIC", L"engine", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50,
                               parent ? parent : bar.GetHWND(), nullptr, nullptr, nullptr);
    windows.push_back(w);
    return w;
  }

  // What the engine side does once a browser window exists.
  void PostAttach(HWND w, UINT message = WM_ATTACH_CEF_BODY) {
    ::PostMessageW(bar.GetHWND(), message, reinterpret_cast<WPARAM>(w), 0);
    PumpPendingMessages();
  }

  RECT ClientOfBar() {
    RECT rc = {};
    ::GetClientRect(bar.GetHWND(), &rc);
    return rc;
  }

  bool FillsTheBar(HWND w) {
    RECT rc = {};
    ::GetWindowRect(w, &rc);
    ::MapWindowPoints(nullptr, bar.GetHWND(), reinterpret_cast<POINT*>(&rc), 2);
    RECT client = ClientOfBar();
    return EqualRect(&rc, &client) != FALSE;
  }

  bool Shown(HWND w) { return (::GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE) != 0; }

  CBodyBar bar;  // outlives the window that shows it
  UiHostWnd host{kLayout};
  CBodyBarUI* control = nullptr;
  std::vector<HWND> windows;
};

TEST_F(BodyBarTest, TheControlKeepsTheWindowOnItsPlaceAndVisibility) {
  EXPECT_STREQ(L"BodyBarUI", control->GetClass());
  EXPECT_EQ(host.GetHWND(), ::GetParent(bar.GetHWND()));
  wchar_t cls[32] = {};
  ::GetClassNameW(bar.GetHWND(), cls, 32);
  EXPECT_STREQ(L"Body_Bar", cls);

  RECT rc = {};
  ::GetWindowRect(bar.GetHWND(), &rc);
  ::MapWindowPoints(nullptr, host.GetHWND(), reinterpret_cast<POINT*>(&rc), 2);
  EXPECT_TRUE(EqualRect(&rc, &control->GetPos()));
  EXPECT_EQ(40, rc.top);

  control->SetVisible(false);
  EXPECT_FALSE(Shown(bar.GetHWND()));
  control->SetVisible(true);
  EXPECT_TRUE(Shown(bar.GetHWND()));

  // Engine windows follow the bar's size.
  EngineBody a;
  a.window = NewEngineWindow();
  bar.SelectBody(&a);
  ::MoveWindow(host.GetHWND(), 40, 40, 500, 300, TRUE);
  host.Layout();
  EXPECT_TRUE(FillsTheBar(a.window));
  EXPECT_EQ(300 - 40, ClientOfBar().bottom);
}

TEST_F(BodyBarTest, TheSelectedBodyIsTheOnlyOneShownAndOnTop) {
  EngineBody a, b, c;
  a.window = NewEngineWindow();
  b.window = NewEngineWindow();
  PostAttach(a.window);
  PostAttach(b.window, WM_ATTACH_IE_BODY);
  bar.SelectBody(&a);
  EXPECT_TRUE(Shown(a.window));
  EXPECT_FALSE(Shown(b.window));
  EXPECT_TRUE(FillsTheBar(a.window));
  EXPECT_EQ(a.window, bar.GetCurrentWindow());

  bar.SelectBody(&b);
  EXPECT_FALSE(Shown(a.window));
  EXPECT_TRUE(Shown(b.window));
  EXPECT_EQ(b.window, ::GetWindow(bar.GetHWND(), GW_CHILD));

  // Selecting the current body again keeps it and hides nothing else.
  bar.SelectBody(&b);
  EXPECT_TRUE(Shown(b.window));

  // A body made as a child of another window is moved into the bar.
  c.window = NewEngineWindow(host.GetHWND());
  bar.SelectBody(&c);
  EXPECT_EQ(bar.GetHWND(), ::GetParent(c.window));
  EXPECT_TRUE(Shown(c.window));
  EXPECT_FALSE(Shown(b.window));
  EXPECT_EQ((std::vector<HWND>{a.window, b.window, c.window}), bar.GetWindows());
}

TEST_F(BodyBarTest, AWindowAdoptedWhileAnotherIsSelectedStaysHidden) {
  EngineBody a;
  a.window = NewEngineWindow();
  bar.SelectBody(&a);
  // A browser created in the background (visible, as engines make them).
  HWND late = NewEngineWindow(host.GetHWND());
  PostAttach(late);
  EXPECT_EQ(bar.GetHWND(), ::GetParent(late));
  EXPECT_FALSE(Shown(late));
  EXPECT_TRUE(FillsTheBar(late));
  EXPECT_TRUE(Shown(a.window));
  // Adopting it again leaves one entry.
  bar.AttachWindow(late);
  EXPECT_EQ((std::vector<HWND>{a.window, late}), bar.GetWindows());
  // Adopting the shown window keeps it shown.
  bar.AttachWindow(a.window);
  EXPECT_TRUE(Shown(a.window));
}

TEST_F(BodyBarTest, ABodySelectedBeforeItsWindowExistsShowsWhenItIsAdopted) {
  EngineBody shown, first, second;
  shown.window = NewEngineWindow();
  bar.SelectBody(&shown);
  bar.SelectBody(&first);
  EXPECT_EQ(&first, bar.GetPendingBody());
  // Another page is selected meanwhile: it replaces the waiting one.
  bar.SelectBody(&second);
  EXPECT_EQ(&second, bar.GetPendingBody());
  EXPECT_TRUE(Shown(shown.window));

  first.window = NewEngineWindow();
  PostAttach(first.window);
  EXPECT_FALSE(Shown(first.window));
  EXPECT_TRUE(Shown(shown.window));

  second.window = NewEngineWindow();
  PostAttach(second.window);
  EXPECT_TRUE(Shown(second.window));
  EXPECT_FALSE(Shown(shown.window));
  EXPECT_EQ(nullptr, bar.GetPendingBody());
}

TEST_F(BodyBarTest, AWaitingBodyIsForgottenWhenItsPageGoes) {
  EngineBody shown;
  shown.window = NewEngineWindow();
  bar.SelectBody(&shown);
  std::unique_ptr<EngineBody> waiting(new EngineBody());
  bar.SelectBody(waiting.get());
  bar.ForgetBody(waiting.get());
  waiting->gone = true;
  EXPECT_EQ(nullptr, bar.GetPendingBody());
  // Later windows are adopted without asking the body that went.
  HWND late = NewEngineWindow();
  PostAttach(late);
  EXPECT_FALSE(Shown(late));
  EXPECT_TRUE(Shown(shown.window));
}

TEST_F(BodyBarTest, ResizingMovesOnlyTheWindowsThatStillExist) {
  EngineBody a, b;
  a.window = NewEngineWindow();
  b.window = NewEngineWindow();
  bar.AttachWindow(b.window);
  bar.SelectBody(&a);
  ::DestroyWindow(b.window);
  ::MoveWindow(bar.GetHWND(), 0, 40, 321, 123, TRUE);
  EXPECT_TRUE(FillsTheBar(a.window));
  RECT rc = {};
  ::GetClientRect(a.window, &rc);
  EXPECT_EQ(321, rc.right);
  EXPECT_EQ(123, rc.bottom);
  // The destroyed window left the list as it went: the browser's close,
  // arriving later, finds nothing more to take out.
  EXPECT_FALSE(bar.RemoveWindow(b.window));
  EXPECT_EQ((std::vector<HWND>{a.window}), bar.GetWindows());
}

TEST_F(BodyBarTest, AClosedTabsWindowLeavesTheBarAsItIsDestroyed) {
  struct Case {
    const char* what;
    UINT message;
    bool selected;  // the closed tab was the one shown
  };
  const Case cases[] = {
      {"an IE tab in the background", WM_ATTACH_IE_BODY, false},
      {"the IE tab shown", WM_ATTACH_IE_BODY, true},
      {"a Chromium tab shown", WM_ATTACH_CEF_BODY, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineBody staying, closing;
    staying.window = NewEngineWindow();
    closing.window = NewEngineWindow();
    PostAttach(staying.window);
    PostAttach(closing.window, c.message);
    bar.SelectBody(c.selected ? &closing : &staying);
    std::vector<HWND> both = bar.GetWindows();
    ASSERT_EQ(both.size(), 2u);
    ASSERT_NE(std::find(both.begin(), both.end(), closing.window), both.end());

    // The tab closes: its window is destroyed, and nothing else is said.
    ASSERT_TRUE(::DestroyWindow(closing.window));
    EXPECT_EQ((std::vector<HWND>{staying.window}), bar.GetWindows());
    EXPECT_EQ(c.selected ? nullptr : staying.window, bar.GetCurrentWindow());
    // A window of another parent that goes is no concern of the bar's.
    HWND elsewhere = NewEngineWindow(host.GetHWND());
    ASSERT_TRUE(::DestroyWindow(elsewhere));
    EXPECT_EQ((std::vector<HWND>{staying.window}), bar.GetWindows());
    ASSERT_TRUE(::DestroyWindow(staying.window));
    EXPECT_TRUE(bar.GetWindows().empty());
  }
}

TEST_F(BodyBarTest, RemovingABodyShowsTheLastAdoptedWindow) {
  EngineBody a, b, none;
  a.window = NewEngineWindow();
  b.window = NewEngineWindow();
  bar.AttachWindow(a.window);
  bar.SelectBody(&b);
  EXPECT_EQ(0, bar.RemoveBody(&none));
  EXPECT_NE(0, bar.RemoveBody(&b));
  EXPECT_FALSE(Shown(b.window));
  EXPECT_TRUE(Shown(a.window));
  EXPECT_TRUE(FillsTheBar(a.window));
  EXPECT_EQ(0, bar.RemoveBody(&a));
  EXPECT_TRUE(bar.GetWindows().empty());
}

TEST_F(BodyBarTest, AnAdoptionPostedFromAnotherThreadIsCarriedOutOnTheWindowsThread) {
  EngineBody shown;
  shown.window = NewEngineWindow();
  bar.SelectBody(&shown);
  for (UINT message : {WM_ATTACH_CEF_BODY, WM_ATTACH_IE_BODY}) {
    SCOPED_TRACE(message);
    // Selected before its window exists, the body waits for it.
    EngineBody waiting;
    bar.SelectBody(&waiting);
    waiting.window = NewEngineWindow(host.GetHWND());
    std::thread([&] {
      ::PostMessageW(bar.GetHWND(), message, reinterpret_cast<WPARAM>(waiting.window), 0);
    }).join();
    // Nothing changes until the window's own thread takes the message.
    EXPECT_EQ(host.GetHWND(), ::GetParent(waiting.window));
    EXPECT_TRUE(Shown(shown.window));
    PumpPendingMessages();
    EXPECT_EQ(bar.GetHWND(), ::GetParent(waiting.window));
    EXPECT_TRUE(Shown(waiting.window));
    EXPECT_FALSE(Shown(shown.window));
    EXPECT_EQ(nullptr, bar.GetPendingBody());
    bar.SelectBody(&shown);
  }
}

}  // namespace
