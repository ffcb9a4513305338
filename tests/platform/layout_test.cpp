/*
 * Exercises the control-tree library. CDialogBuilder turns XML layout text into controls attached
 * to a CPaintManagerUI, SetPos on the root lays them out, and FindControl finds controls by name
 * or by point. The fixture builds one window with fixed, flexible, hidden, float and custom
 * controls and checks attributes, positions and hit tests against it. Later tests build small
 * trees for build errors, adding into a parent, container editing, tab selection and scrolling.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/duilib/UIlib.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const RECT& actual, RECT expected) {
  if (SameRect(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got {" << actual.left << "," << actual.top << "," << actual.right << "," << actual.bottom
         << "} want {" << expected.left << "," << expected.top << "," << expected.right << ","
         << expected.bottom << "}";
}

class MarkerUI : public CControlUI {
 public:
  LPCTSTR GetClass() const override { return L"MarkerUI"; }
};

class Callback : public IDialogBuilderCallback {
 public:
  // Records each class name it is asked for. Only BodyBar, in any letter case, gets a control;
  // null leaves the tag unknown, so it is skipped with its children.
  CControlUI* CreateControl(LPCTSTR pstrClass) override {
    asked.push_back(pstrClass);
    if (_wcsicmp(pstrClass, L"BodyBar") == 0) return new MarkerUI;
    return nullptr;
  }
  std::vector<std::wstring> asked;
};

// The 10-pixel inset and the fixed sizes here give every position the placement test expects;
// NoSuchTag checks that an unknown tag is dropped along with its child.
const wchar_t kLayout[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="800,600" caption="0,0,0,40" sizebox="4,4,4,4" mininfo="400,300">
  <Font id="1" name="微软雅黑" size="14" bold="true"/>
  <Default name="Button" value="textcolor=&quot;#FF123456&quot;"/>
  <VerticalLayout name="root" bkcolor="#FFF0F0F0" inset="10,10,10,10">
    <HorizontalLayout name="caption" height="40" childpadding="5">
      <Button name="back_btn" width="30" tooltip="后退" normalimage="file='Toolbar\back.png'"/>
      <Label name="title" text="维洛浏览器" font="1"/>
      <Button name="closebtn" width="30" padding="0,5,5,5"/>
    </HorizontalLayout>
    <HorizontalLayout name="toolbar" height="30" visible="false"/>
    <BodyBar name="body_bar"/>
    <Control name="spacer" height="20" enabled="false"/>
    <Container name="overlay" height="50">
      <Button name="float_btn" float="true" pos="5,5,0,0" width="20" height="20"/>
      <Label name="deaf" float="true" pos="0,0,100,50" mouse="false"/>
    </Container>
    <NoSuchTag name="ignored"><Button name="inside_unknown"/></NoSuchTag>
  </VerticalLayout>
</Window>)";

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The builder gets the callback and the manager. AttachDialog then registers the tree so names
    // can be found, and SetPos lays out the whole 800 x 600 window.
    root = builder.Create(kLayout, nullptr, &callback, &pm);
    ASSERT_NE(nullptr, root);
    pm.AttachDialog(root);
    root->SetPos(RECT{0, 0, 800, 600}, false);
  }
  CControlUI* Find(const wchar_t* name) { return pm.FindControl(name); }

  CPaintManagerUI pm;
  CDialogBuilder builder;
  Callback callback;
  CControlUI* root = nullptr;
};

TEST_F(LayoutTest, BuildsTheTreeWithClassesAttributesAndWindowSettings) {
  EXPECT_STREQ(L"VerticalLayoutUI", root->GetClass());
  ASSERT_NE(nullptr, Find(L"back_btn"));
  EXPECT_STREQ(L"ButtonUI", Find(L"back_btn")->GetClass());
  EXPECT_EQ(L"后退", Find(L"back_btn")->GetToolTip());
  EXPECT_EQ(L"file='Toolbar\\back.png'", static_cast<CButtonUI*>(Find(L"back_btn"))->GetNormalImage());
  EXPECT_EQ(L"维洛浏览器", Find(L"title")->GetText());
  EXPECT_EQ(1, static_cast<CLabelUI*>(Find(L"title"))->GetFont());
  EXPECT_EQ(0xFF123456u, static_cast<CLabelUI*>(Find(L"closebtn"))->GetTextColor());
  EXPECT_EQ(0xFFF0F0F0u, root->GetBkColor());
  EXPECT_FALSE(Find(L"toolbar")->IsVisible());
  EXPECT_FALSE(Find(L"spacer")->IsEnabled());
  EXPECT_FALSE(Find(L"deaf")->IsMouseEnabled());
  // Custom tags come from the callback; unknown ones are skipped with their children.
  ASSERT_NE(nullptr, Find(L"body_bar"));
  EXPECT_STREQ(L"MarkerUI", Find(L"body_bar")->GetClass());
  EXPECT_EQ(nullptr, Find(L"ignored"));
  EXPECT_EQ(nullptr, Find(L"inside_unknown"));
  EXPECT_EQ(nullptr, Find(L"nothing"));
  // The Window element's caption, sizebox, mininfo and size go to the manager, not to any control.
  EXPECT_EQ(40, pm.GetCaptionRect().bottom);
  EXPECT_EQ(4, pm.GetSizeBox().left);
  EXPECT_EQ(400, pm.GetMinInfo().cx);
  EXPECT_EQ(800, pm.GetInitSize().cx);
  EXPECT_EQ(14, pm.GetFontInfo(1)->iSize);
  EXPECT_TRUE(pm.GetFontInfo(1)->bBold);
  // Font 42 was never defined, so the lookup falls back to the default font.
  EXPECT_EQ(pm.GetDefaultFontInfo(), pm.GetFontInfo(42));
  EXPECT_EQ(root, Find(L"back_btn")->GetParent()->GetParent());
}

TEST_F(LayoutTest, PlacesItemsByFixedSizesPaddingAndFloatPositions) {
  // Inset 10 on each side: content is 780 x 580.
  EXPECT_TRUE(RectIs(Find(L"caption")->GetPos(), {10, 10, 790, 50}));
  EXPECT_TRUE(RectIs(Find(L"back_btn")->GetPos(), {10, 10, 40, 50}));
  // closebtn: width 30, padding left 0 top 5 right 5 bottom 5, at the right end.
  EXPECT_TRUE(RectIs(Find(L"closebtn")->GetPos(), {755, 15, 785, 45}));
  // The label takes what is left between, with child padding 5 on both sides.
  EXPECT_TRUE(RectIs(Find(L"title")->GetPos(), {45, 10, 750, 50}));
  // The hidden toolbar takes no room; the body gets the remaining height.
  EXPECT_TRUE(RectIs(Find(L"body_bar")->GetPos(), {10, 50, 790, 520}));
  // The fixed heights 40, 20 and 50 leave 580 - 110 = 470 for body_bar, from 50 to 520; spacer and
  // overlay stack below it.
  EXPECT_TRUE(RectIs(Find(L"spacer")->GetPos(), {10, 520, 790, 540}));
  EXPECT_TRUE(RectIs(Find(L"overlay")->GetPos(), {10, 540, 790, 590}));
  // Float pos 5,5 is counted from overlay's top left (10, 540), giving {15, 545, 35, 565}.
  EXPECT_TRUE(RectIs(Find(L"float_btn")->GetPos(), {15, 545, 35, 565}));
}

TEST_F(LayoutTest, FloatSetPosIsRelativeToTheParentAndNarrowRectanglesAreEmpty) {
  CControlUI* btn = Find(L"float_btn");
  btn->SetPos(RECT{30, 10, 50, 30});
  // A float's SetPos is relative to its parent too: {30, 10} from (10, 540) gives (40, 550).
  EXPECT_TRUE(RectIs(btn->GetPos(), {40, 550, 60, 570}));
  // A relayout keeps the new place.
  root->SetPos(RECT{0, 0, 800, 600}, false);
  EXPECT_TRUE(RectIs(btn->GetPos(), {40, 550, 60, 570}));
  // Inverted rectangles (a label squeezed by a close button) become empty.
  btn->SetPos(RECT{24, 0, 10, 20});
  // Right 10 lies left of left 24, so the width collapses to zero.
  EXPECT_EQ(btn->GetPos().left, btn->GetPos().right);
  CControlUI* title = Find(L"title");
  title->SetPos(RECT{100, 50, 20, 10});
  EXPECT_EQ(0, title->GetWidth());
  EXPECT_EQ(0, title->GetHeight());
  // A window narrower than its fixed items squeezes the flexible ones to nothing.
  root->SetPos(RECT{0, 0, 60, 600}, false);
  // Only the bounds are checked: inset 20, two 30-pixel buttons and padding 5 already exceed 60,
  // and the title's width must still not go negative.
  EXPECT_GE(Find(L"title")->GetWidth(), 0);
  EXPECT_LE(Find(L"title")->GetPos().left, Find(L"title")->GetPos().right);
}

TEST_F(LayoutTest, HitTestingFindsTheTopmostMouseEnabledControl) {
  struct Case {
    POINT pt;
    const wchar_t* expected;  // null: nothing
  };
  // {770, 12} lies above closebtn's top of 15. {80, 560} falls inside the mouse-disabled label
  // deaf at {10, 540, 110, 590}. {5, 5} is in root's inset, and {900, 5} is outside the window.
  const Case cases[] = {
      {{20, 20}, L"back_btn"},   {{100, 30}, L"title"},   {{770, 30}, L"closebtn"},
      {{770, 12}, L"caption"},    // the close button's top padding belongs to its row
      {{20, 548}, L"float_btn"},  // the float lies on top of the container
      {{80, 560}, L"overlay"},    // mouse="false" lets the click through to the parent
      {{400, 300}, L"body_bar"}, {{400, 530}, L"spacer"}, {{5, 5}, L"root"},
      {{900, 5}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y);
    CControlUI* hit = pm.FindControl(c.pt);
    if (!c.expected) {
      EXPECT_EQ(nullptr, hit);
    } else {
      ASSERT_NE(nullptr, hit);
      EXPECT_EQ(std::wstring(c.expected), hit->GetName());
    }
  }
  // Hidden controls are never hit.
  Find(L"float_btn")->SetVisible(false);
  // With float_btn hidden, the point passes through deaf, which ignores the mouse, to overlay.
  EXPECT_EQ(L"overlay", pm.FindControl(POINT{20, 548})->GetName());
}

TEST(DialogBuilder, RejectsMissingAndMalformedLayouts) {
  CDialogBuilder builder;
  // An unclosed element, a name with no such file, and a Window holding no control all give null.
  EXPECT_EQ(nullptr, builder.Create(L"<Window><VerticalLayout></Window>"));
  EXPECT_EQ(nullptr, builder.Create(L"no_such_layout_file.xml"));
  EXPECT_EQ(nullptr, builder.Create(L"<Window size=\"10,10\"/>"));
  // A layout without a Window element returns its top control. No manager is given, so the test
  // owns it through unique_ptr.
  std::unique_ptr<CControlUI> bare(
      builder.Create(L"<HorizontalLayout><Label text=\"a\"/></HorizontalLayout>"));
  ASSERT_NE(nullptr, bare);
  EXPECT_EQ(1, static_cast<CContainerUI*>(bare.get())->GetCount());
}

TEST(DialogBuilder, AddsBuiltControlsToAGivenParent) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"<VerticalLayout name=\"list\"/>", nullptr, nullptr, &pm);
  pm.AttachDialog(root);
  CContainerUI* list = static_cast<CContainerUI*>(root);
  // The last argument is the parent: the built row is appended to list and takes the manager
  // passed in.
  CControlUI* row = builder.Create(L"<HorizontalLayout name=\"row\"><Button name=\"b\"/></HorizontalLayout>",
                                   nullptr, nullptr, &pm, list);
  ASSERT_NE(nullptr, row);
  EXPECT_EQ(1, list->GetCount());
  EXPECT_EQ(row, list->GetItemAt(0));
  EXPECT_EQ(&pm, pm.FindControl(L"b")->GetManager());
}

TEST(Containers, AddAtRemoveAndIndexes) {
  CPaintManagerUI pm;
  auto* bar = new CHorizontalLayoutUI;
  pm.AttachDialog(bar);
  auto* add = new CButtonUI;
  add->SetName(L"browser_tabadd");
  bar->Add(add);
  auto* t1 = new COptionUI;
  auto* t2 = new COptionUI;
  // AddAt inserts ahead of the existing items, so the order becomes t1, t2, add.
  EXPECT_TRUE(bar->AddAt(t1, 0));
  EXPECT_TRUE(bar->AddAt(t2, 1));
  CControlUI stray;
  // Index 9 is past the count of 3, so the insert fails and the stack object stray never enters
  // the container.
  EXPECT_FALSE(bar->AddAt(&stray, 9));
  EXPECT_EQ(add, bar->GetItemAt(bar->GetCount() - 1));
  EXPECT_EQ(1, bar->GetItemIndex(t2));
  // Moving t2 to index 0 puts it ahead of t1.
  EXPECT_TRUE(bar->SetItemIndex(t2, 0));
  EXPECT_EQ(t2, bar->GetItemAt(0));
  EXPECT_TRUE(bar->Remove(t1));
  EXPECT_EQ(-1, bar->GetItemIndex(t1));
  // A second Remove of the same control finds nothing and returns false.
  EXPECT_FALSE(bar->Remove(t1));
  EXPECT_EQ(nullptr, bar->GetItemAt(-1));
  EXPECT_EQ(nullptr, bar->GetItemAt(99));
}

TEST(TabLayout, ShowsOnlyTheSelectedPage) {
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(
      builder.Create(L"<TabLayout name=\"login_tab\"><Control name=\"p0\"/><Control name=\"p1\"/><Control "
                     L"name=\"p2\"/></TabLayout>"));
  auto* tab = static_cast<CTabLayoutUI*>(root->GetInterface(L"TabLayout"));
  ASSERT_NE(nullptr, tab);
  // A new tab layout starts on page 0 with the other pages hidden.
  EXPECT_EQ(0, tab->GetCurSel());
  EXPECT_TRUE(tab->GetItemAt(0)->IsVisible());
  EXPECT_FALSE(tab->GetItemAt(2)->IsVisible());
  EXPECT_TRUE(tab->SelectItem(2));
  EXPECT_FALSE(tab->GetItemAt(0)->IsVisible());
  EXPECT_TRUE(tab->GetItemAt(2)->IsVisible());
  // Index 3 is past the three pages, so selection fails and stays at 2.
  EXPECT_FALSE(tab->SelectItem(3));
  EXPECT_EQ(2, tab->GetCurSel());
}

}  // namespace

namespace {

TEST(ScrollingList, KeepsItsPositionWithinTheContentAndScrollsByWheel) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root =
      builder.Create(L"<VerticalLayout name=\"download_list\" vscrollbar=\"true\"/>", nullptr, nullptr, &pm);
  pm.AttachDialog(root);
  auto* list = static_cast<CVerticalLayoutUI*>(root);
  for (int i = 0; i < 10; ++i) {
    auto* row = new CControlUI;
    row->SetFixedHeight(40);
    list->Add(row);
  }
  list->SetPos(RECT{0, 0, 200, 100}, false);
  // Ten 40-pixel rows make 400 pixels of content in a 100-pixel view, so the range is 400 - 100 =
  // 300.
  EXPECT_EQ(300, list->GetScrollRange().cy);
  list->SetScrollPos(SIZE{0, 50});
  EXPECT_EQ(50, list->GetScrollPos().cy);
  // Rows move up by the scroll position: row 0 starts at 0 - 50 = -50 and row 1 at 40 - 50 = -10.
  EXPECT_EQ(-50, list->GetItemAt(0)->GetPos().top);
  EXPECT_EQ(-10, list->GetItemAt(1)->GetPos().top);
  list->SetScrollPos(SIZE{0, 5000});
  // Positions beyond the range are clamped to 300, and those below it to 0.
  EXPECT_EQ(300, list->GetScrollPos().cy);
  list->SetScrollPos(SIZE{0, -7});
  EXPECT_EQ(0, list->GetScrollPos().cy);
  // A wheel turn over a row scrolls the list that holds it.
  TEventUI wheel;
  wheel.Type = UIEVENT_SCROLLWHEEL;
  wheel.wParam = MAKELPARAM(SB_LINEDOWN, 0);
  // The event goes to row 0, not to the list; the list's position can only change if the row hands
  // the event to its container.
  list->GetItemAt(0)->Event(wheel);
  EXPECT_GT(list->GetScrollPos().cy, 0);
  // Emptied, the list has nothing to scroll.
  list->RemoveAll();
  list->SetPos(RECT{0, 0, 200, 100}, false);
  // With no rows the range is 0, and the earlier scroll position is brought back to 0 as well.
  EXPECT_EQ(0, list->GetScrollRange().cy);
  EXPECT_EQ(0, list->GetScrollPos().cy);
}

}  // namespace
