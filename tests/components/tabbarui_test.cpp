#include "components/tabbarui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/windowmessages.h"
#include "components/tabcontrols.h"
#include "components/taboption.h"
#include "tests/components/tab_strip_helpers.h"
#include "tests/components/ui_host.h"

namespace {

// The caption row of the main window in small: a logo, the tab strip with
// its add button, a window button. |strip| is the strip's tag.
std::wstring CaptionLayout(const std::wstring& strip) {
  return LR"(<Window size="800,300">
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <Control name="top" height="10"/>
    <HorizontalLayout name="caption" height="32">
      <Button name="logo" width="30"/>
      <)" +
         strip +
         LR"( name="browser_tabhead">
        <Button name="browser_tabadd" width="28" padding="4,2,0,2"/>
      </)" +
         strip +
         LR"(>
      <Button name="sysbtn" width="30"/>
    </HorizontalLayout>
    <Control name="rest"/>
  </VerticalLayout>
</Window>)";
}

// A caption row whose strip is |strip|.
struct Caption {
  explicit Caption(const std::wstring& strip) : host(CaptionLayout(strip)) {
    host.createControl = [](const std::wstring& tag) -> CControlUI* {
      return tag == L"TabBar" ? new TabBarUI() : nullptr;
    };
  }
  bool Create() {
    if (!host.CreateShown()) return false;
    bar = static_cast<CContainerUI*>(host.Find(L"browser_tabhead")->GetInterface(L"Container"));
    add = host.Find(L"browser_tabadd");
    return bar && add;
  }
  std::vector<Tab*> AddTabs(int n) { return AddTabsToStrip(&host, bar, n); }
  std::vector<RECT> Positions() { return StripPositions(bar); }
  // The mouse wheel over the strip, one notch up (towards the first tab) or
  // down.
  void Wheel(bool up) {
    POINT at = {bar->GetX() + 10, bar->GetY() + bar->GetHeight() / 2};
    ClientToScreen(host.GetHWND(), &at);
    SendMessageW(host.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, up ? WHEEL_DELTA : -WHEEL_DELTA),
                 MAKELPARAM(at.x, at.y));
    host.Layout();
  }

  UiHostWnd host;
  CContainerUI* bar = nullptr;
  CControlUI* add = nullptr;
};

void Select(Tab* tab) {
  for (COptionUI* part :
       {static_cast<COptionUI*>(tab->GetOption()), static_cast<COptionUI*>(tab->GetIcon()),
        static_cast<COptionUI*>(tab->GetLabel()), static_cast<COptionUI*>(tab->GetCloseBtn())})
    part->SetAttribute(L"selected", L"true");
}

POINT CenterOf(CControlUI* control) {
  const RECT& rc = control->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

class TabBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseShippedLanguages();
    ASSERT_TRUE(strip.Create());
    tabBar = static_cast<TabBarUI*>(strip.bar->GetInterface(L"TabBar"));
    ASSERT_NE(nullptr, tabBar);
    // As many tabs as fit the strip at the narrowest width.
    fit = (strip.bar->GetWidth() - 32) / TabBarUI::kMinTabWidth;
  }

  // Only tabs [first, first + fit) show, side by side, each at least the
  // narrowest width; the add button follows them inside the strip.
  void ExpectWindow(const std::vector<Tab*>& tabs, int first) {
    EXPECT_EQ(first, tabBar->FirstShownTab());
    EXPECT_EQ(fit, tabBar->ShownTabCount());
    int x = strip.bar->GetX();
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
      bool shown = i >= first && i < first + fit;
      ASSERT_EQ(shown, tabs[i]->IsVisible()) << i;
      if (!shown) continue;
      const RECT& rc = tabs[i]->GetPos();
      EXPECT_EQ(x, rc.left) << i;
      EXPECT_GE(rc.right - rc.left, TabBarUI::kMinTabWidth) << i;
      x = rc.right;
      // What the mouse finds at the tab's middle is that tab.
      CControlUI* hit = strip.host.Manager().FindControl(CenterOf(tabs[i]->GetOption()));
      EXPECT_TRUE(hit == tabs[i]->GetOption() || hit == tabs[i]->GetCloseBtn()) << i;
    }
    EXPECT_EQ(x + 4, strip.add->GetX());
    EXPECT_LE(strip.add->GetPos().right, strip.bar->GetPos().right);
    EXPECT_EQ(strip.add, strip.host.Manager().FindControl(CenterOf(strip.add)));
  }

  Caption strip{L"TabBar"};
  TabBarUI* tabBar = nullptr;
  int fit = 0;
};

TEST_F(TabBarTest, WhileTabsFitTheStripLaysThemOutAsAHorizontalLayout) {
  Caption plain(L"HorizontalLayout");
  ASSERT_TRUE(plain.Create());
  // Tabs at their widest, shrinking, and at the narrowest width.
  for (int n : {1, 2, 3, 5, 9, fit}) {
    SCOPED_TRACE(n);
    for (Caption* c : {&strip, &plain}) {
      while (c->bar->GetCount() > 1) c->bar->RemoveAt(0);
      std::vector<Tab*> tabs = c->AddTabs(n);
      Select(tabs[n / 2]);
      c->host.Layout();
    }
    std::vector<RECT> ours = strip.Positions(), theirs = plain.Positions();
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_TRUE(EqualRect(&ours[i], &theirs[i]))
          << i << ": " << ours[i].left << ".." << ours[i].right << " against " << theirs[i].left << ".."
          << theirs[i].right;
    }
    EXPECT_EQ(n, tabBar->ShownTabCount());
  }
}

TEST_F(TabBarTest, WithTooManyTabsTheActiveOneAndTheAddButtonStayInView) {
  const int n = fit * 3;
  std::vector<Tab*> tabs = strip.AddTabs(n);
  struct Step {
    int select;
    int first;  // of the tabs shown afterwards
  } steps[] = {
      {n - 1, n - fit},        // the last: the shown tabs end with it
      {n - fit + 2, n - fit},  // already shown: nothing moves
      {3, 3},                  // before the shown ones: they start with it
      {fit + 5, 6},            // after them: they end with it
      {0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.select);
    Select(tabs[s.select]);
    strip.host.Layout();
    ExpectWindow(tabs, s.first);
  }

  // A new tab, selected as the controller selects it, comes into view too;
  // closing tabs brings the shown ones back towards the start.
  std::vector<Tab*> more = strip.AddTabs(1);
  Select(more[0]);
  strip.host.Layout();
  tabs.push_back(more[0]);
  ExpectWindow(tabs, n + 1 - fit);
  while (strip.bar->GetCount() > fit + 1) strip.bar->RemoveAt(0);
  strip.host.Layout();
  tabs.erase(tabs.begin(), tabs.end() - fit);
  EXPECT_EQ(fit, tabBar->ShownTabCount());
  for (Tab* tab : tabs) EXPECT_TRUE(tab->IsVisible());
}

TEST_F(TabBarTest, TheWheelMovesTheShownTabsUntilTheActiveTabChanges) {
  const int n = fit * 2;
  std::vector<Tab*> tabs = strip.AddTabs(n);
  Select(tabs[n - 1]);
  strip.host.Layout();
  const int step = std::max(1, fit / 4);
  strip.Wheel(true);
  ExpectWindow(tabs, n - fit - step);
  // Laid out again (the window resized, say): the wheel's place stays.
  strip.host.Layout();
  EXPECT_EQ(n - fit - step, tabBar->FirstShownTab());
  for (int i = 0; i < n; ++i) strip.Wheel(true);
  ExpectWindow(tabs, 0);
  strip.Wheel(false);
  ExpectWindow(tabs, step);

  // A click on the first tab shown (by its icon: a narrow tab's close
  // button takes its middle) selects it; the shown tabs stay.
  POINT at = CenterOf(tabs[step]->GetIcon());
  strip.host.Press(at);
  strip.host.Release(at);
  EXPECT_TRUE(tabs[step]->GetOption()->IsSelected());
  strip.host.Layout();
  ExpectWindow(tabs, step);
  // Another active tab out of view brings the shown tabs to it.
  Select(tabs[n - 2]);
  strip.host.Layout();
  ExpectWindow(tabs, n - 1 - fit);
}

TEST_F(TabBarTest, ADraggedTabStopsAtTheTabsOutOfView) {
  const int n = fit * 2;
  std::vector<Tab*> tabs = strip.AddTabs(n);
  const int dragged = n - 2;
  Select(tabs[dragged]);
  strip.host.Layout();
  const int first = tabBar->FirstShownTab();
  ASSERT_GT(first, 0);
  POINT press = CenterOf(tabs[dragged]->GetOption());
  strip.host.Press(press);
  ASSERT_TRUE(tabs[dragged]->GetOption()->IsDragging());
  // Far to the left, past every tab shown: it goes no further than the
  // first of them.
  POINT beyond = {strip.bar->GetX() - 200, press.y};
  strip.host.MoveTo(beyond);
  strip.host.Release(beyond);
  PumpPendingMessages();
  std::vector<PostedMessage> moves = MessagesOf(strip.host.posted, WM_MOVE_TAB);
  ASSERT_EQ(1u, moves.size());
  EXPECT_EQ(static_cast<WPARAM>(dragged), moves[0].wParam);
  EXPECT_EQ(static_cast<LPARAM>(first), moves[0].lParam);
}

}  // namespace
