// The plain tab and tab bar on a real skinned window: the tabs' look, their
// option group, and the bar lining them up.

#include <gtest/gtest.h>

#include "components/cbrowsertab.h"
#include "components/cbrowsertabbar.h"
#include "tests/components/ui_host.h"

namespace {

// The 30-pixel "place" row is where the test adds the tab bar; the empty Control below takes the
// remaining height.
const wchar_t kLayout[] =
    LR"(<Window size="600,100">
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <HorizontalLayout name="place" height="30"/>
    <Control/>
  </VerticalLayout>
</Window>)";

TEST(BrowserTabTest, TabsOfOneGroupShareOneSelectionInTheirBar) {
  UiHostWnd host(kLayout);
  ASSERT_NE(nullptr, host.CreateShown(600, 100));
  auto* place = static_cast<CContainerUI*>(host.Find(L"place")->GetInterface(L"Container"));
  auto* bar = new CBrowserTabBar();
  EXPECT_STREQ(L"BrowserTabBarUI", bar->GetClass());
  EXPECT_EQ(bar, bar->GetInterface(L"BrowserTabBar"));
  EXPECT_NE(nullptr, bar->GetInterface(L"Container"));
  ASSERT_TRUE(place->Add(bar));
  // Two tabs share the "tabs" group and one is in "others", so a selection in one group must leave
  // the other's alone.
  CBrowserTab* tabs[] = {new CBrowserTab(L"tabs"), new CBrowserTab(L"tabs"), new CBrowserTab(L"others")};
  for (CBrowserTab* tab : tabs) {
    tab->SetName(L"tab");
    ASSERT_TRUE(bar->Add(tab));
  }
  host.Layout();

  CBrowserTab* tab = tabs[0];
  EXPECT_STREQ(L"BrowserTabUI", tab->GetClass());
  EXPECT_EQ(tab, tab->GetInterface(L"BrowserTab"));
  EXPECT_NE(nullptr, tab->GetInterface(L"Option"));
  EXPECT_EQ(L"tabs", tab->GetGroup());
  EXPECT_EQ(L"others", tabs[2]->GetGroup());
  // With a 120-pixel maximum in a 600-pixel bar, each of the three tabs gets 120 and they sit edge
  // to edge.
  EXPECT_EQ(120, tab->GetMaxWidth());
  EXPECT_EQ(30, tab->GetFixedHeight());
  EXPECT_EQ(0xFFE9E9E9u, tab->GetBkColor());
  // Left to right, none wider than 120 pixels.
  EXPECT_EQ(120, tabs[0]->GetWidth());
  EXPECT_EQ(tabs[0]->GetPos().right, tabs[1]->GetPos().left);
  EXPECT_EQ(tabs[1]->GetPos().right, tabs[2]->GetPos().left);

  // A click selects; one selection per group.
  const RECT& second = tabs[1]->GetPos();
  POINT at = {(second.left + second.right) / 2, (second.top + second.bottom) / 2};
  // Both groups start with a selection; clicking the middle tab moves the "tabs" selection from
  // tabs[0] to tabs[1] while tabs[2] stays selected.
  tabs[0]->Selected(true);
  tabs[2]->Selected(true);
  // Press and release at one point make a single click, logged once as "click:tab" under the name
  // all three tabs share.
  host.Press(at);
  host.Release(at);
  EXPECT_FALSE(tabs[0]->IsSelected());
  EXPECT_TRUE(tabs[1]->IsSelected());
  EXPECT_TRUE(tabs[2]->IsSelected());
  EXPECT_EQ(1, CountLog(host.log, L"click:tab"));
}

}  // namespace
