/*
 * Drives the tab strip controller through the fixture's real neighbours. Navigation notifications
 * (OnListen) and UpdateToolbar set the back, forward, https, protect, refresh and stop controls,
 * the address text and the favourite button, and they post favourites-bar commands to the main
 * window. The page collection inserts, activates and closes pages, and the strip places their tabs
 * in front of the add button and shows only the active page's body window.
 */
#include <gtest/gtest.h>

#include "base/windowmessages.h"
#include "components/cautocompleditui.h"
#include "components/tabcontrols.h"
#include "core/page.h"
#include "core/pages.h"
#include "tests/views/tabwnd_fixture.h"

namespace {

// Midpoint of the control's laid-out rectangle, used as the mouse position for the host's press
// and move.
POINT CenterOf(CControlUI* control) {
  const RECT& rc = control->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Reaches the Tab interface of a page's tab control so that its option, icon, label and close
// button can be checked.
Tab* TabOf(Page* page) {
  return static_cast<Tab*>(page->GetTab()->GetControl()->GetInterface(L"Tab"));
}

// ---- What a navigation notification shows ----

TEST_F(TabWndTest, EachNotificationSetsTheToolbar) {
  // One mirror maps blocked.example.com to m1.mirror.net, and one favourite is added, so the cases
  // below can hit both.
  AddMirror(1, "http://blocked.example.com", "http://m1.mirror.net");
  AddFavorite(L"http://fav.example.com/");
  // Each case is one notification and the toolbar it must give. For example, an upper-case HTTPS
  // scheme still lights the https icon, but FAV.example.com does not select the favourite button.
  // A mirrored load shows the protect icon only while the switch is on.
  struct Case {
    const char* what;
    TabWndListenData data;
    bool mirrorSwitch;
    bool https, protect, favourite;
    UINT favorBar;
  } cases[] = {
      {"https page, back only",
       {L"https://a.example.com/", L"https://a.example.com/", true, false},
       false,
       true,
       false,
       false,
       ID_HIDE_FAVOR_BAR},
      {"upper-case scheme",
       {L"HTTPS://A.EXAMPLE.COM/", L"HTTPS://A.EXAMPLE.COM/", false, true},
       false,
       true,
       false,
       false,
       ID_HIDE_FAVOR_BAR},
      {"http page",
       {L"http://a.example.com/", L"http://a.example.com/", true, true},
       true,
       false,
       false,
       false,
       ID_HIDE_FAVOR_BAR},
      {"mirrored, switch on",
       {L"http://blocked.example.com/x", L"http://m1.mirror.net/x", true, false},
       true,
       false,
       true,
       false,
       ID_HIDE_FAVOR_BAR},
      {"mirrored, switch off",
       {L"http://blocked.example.com/x", L"http://m1.mirror.net/x", true, false},
       false,
       false,
       false,
       false,
       ID_HIDE_FAVOR_BAR},
      {"a favourite",
       {L"http://fav.example.com/", L"http://fav.example.com/", false, false},
       false,
       false,
       false,
       true,
       ID_HIDE_FAVOR_BAR},
      {"a favourite spelt otherwise",
       {L"http://FAV.example.com/", L"http://FAV.example.com/", false, false},
       false,
       false,
       false,
       false,
       ID_HIDE_FAVOR_BAR},
      // The new-tab page: no address shown, the home page loaded; with
      // top-level favourites the favourites bar shows.
      {"new-tab page", {L"", kTabWndNewPage, true, false}, true, false, true, false, ID_SHOW_FAVOR_BAR},
  };
  // The cases run on the same strip in order. posted is cleared for each case, so only the command
  // of this notification is counted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetMirrorSwitch(c.mirrorSwitch);
    host.posted.clear();
    strip.OnListen(c.data);
    EXPECT_EQ(c.data.canGoBack, Enabled(L"back_btn"));
    EXPECT_EQ(c.data.canGoForward, Enabled(L"forward_btn"));
    EXPECT_EQ(c.https, Visible(L"https_icon"));
    EXPECT_EQ(c.protect, Visible(L"protect_icon"));
    EXPECT_EQ(c.data.url, AddressText());
    EXPECT_EQ(c.favourite, strip.GetFavorBtn()->IsSelected());
    // Exactly one favourites-bar command per notification: hide for all but the new-tab page,
    // which shows the bar because a favourite was added above.
    EXPECT_EQ(std::vector<UINT>{c.favorBar}, FavorBarCommands());
  }
}

// Without AddFavorite, the same new-tab notification posts hide instead of show.
TEST_F(TabWndTest, TheNewTabPageHidesTheFavouritesBarWithoutTopLevelFavourites) {
  strip.OnListen(TabWndListenData{L"", kTabWndNewPage, false, false});
  EXPECT_EQ(std::vector<UINT>{ID_HIDE_FAVOR_BAR}, FavorBarCommands());
}

// A mirror shows its source's address while it loads its own: the https
// icon is lit only when both are https, whether the toolbar follows a
// navigation notification or refreshes from the page.
TEST_F(TabWndTest, TheHttpsIconNeedsTheShownAndTheLoadedAddressBothHttps) {
  // shown is the address the box displays and loaded is the one the engine loaded. For example,
  // https shop over an http mirror stays unlit, and a file address fails as well.
  struct Case {
    const wchar_t* shown;
    const wchar_t* loaded;
    bool https;
  } cases[] = {
      {L"https://a.example.com/", L"https://a.example.com/", true},
      {L"https://shop.example.com/", L"http://m2.mirror.net/", false},
      {L"http://blocked.example.com/", L"https://m1.mirror.net/", false},
      {L"HTTPS://secure.example.com/", L"https://m3.mirror.net/", true},
      {L"https://shop.example.com/a", L"file:///C:/page.html", false},
  };
  Page* page = OpenPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown << " loading " << c.loaded);
    strip.OnListen(TabWndListenData{c.shown, c.loaded, false, false});
    EXPECT_EQ(c.https, Visible(L"https_icon"));
    // The new-tab notification clears the icon between the two checks, so the UpdateToolbar check
    // cannot pass on the state the notification left.
    strip.OnListen(TabWndListenData{L"", kTabWndNewPage, false, false});
    ASSERT_FALSE(Visible(L"https_icon"));
    // Gives the page a history entry with the same pair, so UpdateToolbar derives the icon from
    // the page rather than from a notification.
    ASSERT_EQ(0, page->GetNavigationList()->Add(CHistoryItem(c.shown, c.loaded, true)));
    strip.UpdateToolbar(page);
    EXPECT_EQ(c.https, Visible(L"https_icon"));
  }
}

// ---- The toolbar follows the active page ----

TEST_F(TabWndTest, TheToolbarShowsTheActivePageOnly) {
  // a has two visits and b has one. So back is disabled while b is active and enabled once a is
  // active again.
  Page* a = OpenPage();
  Visit(a, L"https://a.example.com/");
  Visit(a, L"https://a.example.com/next");
  Page* b = OpenPage();
  Visit(b, L"http://b.example.com/");
  ASSERT_EQ(b, pages->GetActive());
  EXPECT_EQ(L"http://b.example.com/", AddressText());
  EXPECT_FALSE(Enabled(L"back_btn"));
  EXPECT_FALSE(Visible(L"https_icon"));
  EXPECT_TRUE(Enabled(L"home_go"));

  // A report about the page in the background changes nothing.
  a->SetLoading(true);
  // a is in the background, so its loading flag must neither replace b's address nor swap refresh
  // for stop.
  strip.UpdateToolbar(a);
  EXPECT_EQ(L"http://b.example.com/", AddressText());
  EXPECT_TRUE(Visible(L"refresh_btn"));
  EXPECT_FALSE(Visible(L"stop_btn"));

  // The active page loading: stop instead of refresh.
  b->SetLoading(true);
  strip.UpdateToolbar(b);
  EXPECT_FALSE(Visible(L"refresh_btn"));
  EXPECT_TRUE(Visible(L"stop_btn"));

  // Back to the first page (a click on its tab: the main window activates
  // it and then refreshes the toolbar): its address, its back button, its
  // scheme.
  pages->Activate(a);
  strip.UpdateToolbar(pages->GetActive());
  // a's second visit is the current one, so back is enabled, forward is disabled and the https
  // scheme lights the icon.
  EXPECT_EQ(L"https://a.example.com/next", AddressText());
  EXPECT_TRUE(Enabled(L"back_btn"));
  EXPECT_FALSE(Enabled(L"forward_btn"));
  EXPECT_TRUE(Visible(L"https_icon"));
  EXPECT_TRUE(Visible(L"stop_btn"));  // it was loading all along
  a->SetLoading(false);
  // Going back and reporting the first address turns this around: forward is enabled and back is
  // disabled. Loading was cleared first, so refresh returns.
  a->GoBack();
  Visit(a, L"https://a.example.com/");
  EXPECT_FALSE(Enabled(L"back_btn"));
  EXPECT_TRUE(Enabled(L"forward_btn"));
  EXPECT_TRUE(Visible(L"refresh_btn"));
  EXPECT_FALSE(Visible(L"stop_btn"));
}

TEST_F(TabWndTest, TheProtectIconShowsForAMirroredPageWhileTheSwitchIsOn) {
  AddMirror(1, "http://blocked.example.com", "http://m1.mirror.net");
  SetMirrorSwitch(true);
  Page* page = OpenPage();
  // Navigate records the source address. The later report of the mirror address keeps the source
  // in the box and lights the protect icon.
  page->Navigate(L"http://blocked.example.com/a");
  // The engine reports the mirror it loaded.
  Visit(page, L"http://m1.mirror.net/a");
  EXPECT_TRUE(Visible(L"protect_icon"));
  EXPECT_EQ(L"http://blocked.example.com/a", AddressText());
  SetMirrorSwitch(false);
  // The switch is read when the toolbar refreshes, so UpdateToolbar after turning it off clears
  // the icon.
  strip.UpdateToolbar(page);
  EXPECT_FALSE(Visible(L"protect_icon"));
}

// ---- Tabs ----

TEST_F(TabWndTest, TabsAreInsertedSelectedAndRemovedWithTheirBodies) {
  Page* a = OpenPage();
  Visit(a, L"http://a.example.com/");
  Page* b = OpenPage();
  Visit(b, L"http://b.example.com/");
  Page* c = OpenPage();
  EXPECT_EQ((std::vector<Page*>{a, b, c}), BarPages());
  // The add button is always the bar's last item, after the tabs in opening order.
  EXPECT_EQ(strip.GetAddBtn(), bar->GetItemAt(bar->GetCount() - 1));
  // Selection covers all four parts of the active tab, not only its option.
  EXPECT_TRUE(TabOf(c)->GetOption()->IsSelected());
  EXPECT_TRUE(TabOf(c)->GetIcon()->IsSelected());
  EXPECT_TRUE(TabOf(c)->GetLabel()->IsSelected());
  EXPECT_TRUE(TabOf(c)->GetCloseBtn()->IsSelected());
  EXPECT_EQ(std::vector<HWND>{BodyWindow(c)}, ShownBodies());

  pages->Activate(a);
  strip.UpdateToolbar(pages->GetActive());
  EXPECT_TRUE(TabOf(a)->GetOption()->IsSelected());
  EXPECT_FALSE(TabOf(c)->GetOption()->IsSelected());
  EXPECT_FALSE(TabOf(c)->GetCloseBtn()->IsSelected());
  EXPECT_EQ(std::vector<HWND>{BodyWindow(a)}, ShownBodies());
  EXPECT_EQ(L"http://a.example.com/", AddressText());

  // The page active before comes back when the active one closes.
  pages->Close(a);
  // Closing a removes its tab, leaving b, c and the add button: three items.
  EXPECT_EQ((std::vector<Page*>{b, c}), BarPages());
  EXPECT_EQ(3, bar->GetCount());
  EXPECT_TRUE(TabOf(c)->GetOption()->IsSelected());
  EXPECT_EQ(std::vector<HWND>{BodyWindow(c)}, ShownBodies());

  // DeselectTab clears the selected look of c's parts without activating another page.
  strip.DeselectTab(c);
  EXPECT_FALSE(TabOf(c)->GetOption()->IsSelected());
  EXPECT_FALSE(TabOf(c)->GetLabel()->IsSelected());
}

TEST_F(TabWndTest, TabsShareTheStripAsTheyAreAdded) {
  // room is the bar minus the add button. Each tab gets room/n, capped at 240, within one pixel of
  // rounding. For example, with room 1000, one to four tabs get 240 each, five get 200 and six get
  // 166.
  const int room = bar->GetWidth() - strip.GetAddBtn()->GetFixedWidth();
  std::vector<Page*> all;
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    all.push_back(OpenPage());
    host.Layout();
    for (Page* page : all) {
      const RECT& rc = page->GetTab()->GetControl()->GetPos();
      EXPECT_NEAR(std::min(240, room / n), rc.right - rc.left, 1);
    }
    // The add button starts exactly where the last tab ends, with no gap.
    EXPECT_EQ(all.back()->GetTab()->GetControl()->GetPos().right, strip.GetAddBtn()->GetX());
  }
}

TEST_F(TabWndTest, ANewTabGoesInFrontOfTheAddButtonWhereverItStands) {
  Page* first = OpenPage();
  // Something else after the add button (as a dragged tab's floating copy is).
  CControlUI* extra = new CControlUI();
  extra->SetFloat(true);
  bar->Add(extra);
  struct Case {
    int index;
    int expected;
  } cases[] = {{-1, 1}, {99, 1}, {2, 1}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // A page on the stack with a fresh tab and no body. It is outside the page collection, and its
    // tab is removed within the same iteration.
    Page page(strip.CreateTab(), static_cast<TabIeBody*>(nullptr));
    strip.InsertTab(&page, c.index);
    EXPECT_EQ(c.expected, bar->GetItemIndex(page.GetTab()->GetControl()));
    EXPECT_EQ(extra, bar->GetItemAt(bar->GetCount() - 1));
    strip.RemoveTab(&page);
    EXPECT_EQ(3, bar->GetCount());
  }
  EXPECT_EQ(0, bar->GetItemIndex(first->GetTab()->GetControl()));
}

TEST_F(TabWndTest, ATabOpenedDuringADragEndsTheDragAndGoesInFrontOfTheAddButton) {
  Page* a = OpenPage();
  Page* b = OpenPage();
  host.Layout();
  RECT aStart = a->GetTab()->GetControl()->GetPos();
  RECT bStart = b->GetTab()->GetControl()->GetPos();
  // Presses on b's option and moves left by one tab width, which is enough to start a drag.
  POINT press = CenterOf(TabOf(b)->GetOption());
  host.Press(press);
  host.MoveTo(POINT{press.x - (bStart.right - bStart.left), press.y});
  ASSERT_TRUE(TabOf(b)->GetOption()->IsDragging());

  // Opening c mid-drag ends the drag. a and b return to their starting rectangles, and c lands at
  // index 2, before the add button.
  Page* c = OpenPage();
  EXPECT_FALSE(TabOf(b)->GetOption()->IsDragging());
  EXPECT_EQ((std::vector<Page*>{a, b, c}), BarPages());
  EXPECT_EQ(2, bar->GetItemIndex(c->GetTab()->GetControl()));
  EXPECT_EQ(strip.GetAddBtn(), bar->GetItemAt(3));
  EXPECT_EQ(4, bar->GetCount());
  EXPECT_TRUE(EqualRect(&aStart, &a->GetTab()->GetControl()->GetPos()));
  EXPECT_TRUE(EqualRect(&bStart, &b->GetTab()->GetControl()->GetPos()));
  host.Release(press);
  // The release comes after the drag has ended, so no WM_MOVE_TAB is posted and c stays the active
  // page.
  PumpPendingMessages();
  EXPECT_TRUE(MessagesOf(host.posted, WM_MOVE_TAB).empty());
  EXPECT_EQ(c, pages->GetActive());
}

TEST_F(TabWndTest, AClosingPageTakesItsWaitingBodyWithIt) {
  Page* shown = OpenPage();
  HWND shownWindow = BodyWindow(shown);
  // A Chromium page whose browser window is not there yet.
  std::unique_ptr<TabWndTestCefBody> body(new TabWndTestCefBody());
  // The body has no window yet, so the body bar holds it as pending while the IE page's window
  // stays shown.
  Page* waiting = pages->CreateCefPage(body.get());
  EXPECT_EQ(body.get(), bodyBar.GetPendingBody());
  EXPECT_TRUE(Shown(shownWindow));
  // The engine closes the browser by itself: the page lets go of the body
  // and closes, and the body goes.
  waiting->ClearCefBody();
  pages->Close(waiting);
  EXPECT_EQ(nullptr, bodyBar.GetPendingBody());
  body.reset();
  EXPECT_EQ(shown, pages->GetActive());
  EXPECT_TRUE(Shown(shownWindow));
}

}  // namespace
