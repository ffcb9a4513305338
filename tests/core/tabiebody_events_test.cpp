/*
 * Drives the IE body's event sink with hand-built DISPPARAMS and checks what each event does to
 * the tab's Page, the strip's toolbar log, the history rows and the number of open tabs. Every
 * test starts from a fresh empty IE tab opened by the fixture, plus a second in-process WebBrowser
 * whose dispatch plays a frame of the page. The helpers below wrap the fixture's Fire,
 * FireBeforeNavigate2 and FireNewWindow3, so arguments are listed in declared order and reversed
 * on the way in. Most cases compare an event from the top frame with one from another frame or
 * from none.
 */
#include <exdisp.h>
#include <exdispid.h>
#include <gtest/gtest.h>
#include <shobjidl.h>

#include "core/browserurl.h"
#include "core/page.h"
#include "tests/core/tabiebody_fixture.h"

// The IE body's event sink through IDispatch::Invoke with the control's own
// dispatch ids and argument shapes (by-reference VARIANTs, VARIANT_BOOL and
// IDispatch out-parameters), on bodies that host the real control.

namespace {

class IeTabEventsTest : public IeTabTest {
 protected:
  // The toolbar log is cleared after the tab is opened, so each test counts only the refreshes its
  // own events cause.
  void SetUp() override {
    IeTabTest::SetUp();
    body = OpenTab(L"");
    ASSERT_NE(nullptr, body);
    page = body->GetPage();
    ASSERT_NE(nullptr, page);
    // A second WebBrowser whose dispatch differs from the tab's control, so the sink sees a frame
    // that is not its top level.
    ASSERT_EQ(S_OK, other.CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER));
    strip.toolbar.clear();
  }

  // The control's dispatch (the top-level frame), another WebBrowser's (a
  // frame of the page), or none.
  IDispatch* Frame(int which) {
    // kNoFrame gives a null dispatch, which the cases use to check that an event carrying no frame
    // is handled like a sub-frame's.
    if (which == kTop) return body->GetDispatch();
    if (which == kSubFrame) return other;
    return nullptr;
  }

  HRESULT BeforeNavigate2(IDispatch* frame, const wchar_t* url, const wchar_t* target, VARIANT_BOOL* cancel) {
    return FireBeforeNavigate2(body, frame, url, target, cancel);
  }
  // The argument shape DocumentComplete and NavigateComplete2 share: the frame's dispatch, then
  // the address as a by-reference VARIANT that lives only for this call.
  HRESULT WithUrl(DISPID dispid, IDispatch* frame, const wchar_t* url) {
    CComVariant address(url);
    return Fire(body, dispid, {DispatchArg(frame), VariantRefArg(&address)});
  }
  HRESULT NavigateError(IDispatch* frame, VARIANT_BOOL* cancel) {
    // A 404 for a missing page with an empty target frame name; cancel is the last argument, a
    // by-reference VARIANT_BOOL the sink may set.
    CComVariant address(L"http://bank.example/missing"), name(L""), status(404L);
    return Fire(body, DISPID_NAVIGATEERROR,
                {DispatchArg(frame), VariantRefArg(&address), VariantRefArg(&name), VariantRefArg(&status),
                 BoolRefArg(cancel)});
  }
  HRESULT TitleChange(const wchar_t* text) {
    // The title is a BSTR that the list owns, so it is freed after Fire whatever Fire returned.
    std::vector<VARIANT> args = {TextArg(text)};
    HRESULT hr = Fire(body, DISPID_TITLECHANGE, args);
    ClearArgs(&args);
    return hr;
  }
  HRESULT NewWindow3(IDispatch** result, VARIANT_BOOL* cancel, DWORD flags,
                     const wchar_t* url = L"http://bank.example/popup") {
    return FireNewWindow3(body, result, cancel, flags, url);
  }

  // Selectors for Frame.
  static const int kTop = 0;
  static const int kSubFrame = 1;
  static const int kNoFrame = 2;

  TabIeBody* body = nullptr;
  Page* page = nullptr;
  CComPtr<IDispatch> other;
};

TEST_F(IeTabEventsTest, OnlyTheTopFramesOwnNavigationsChangeTheLoadingState) {
  struct Case {
    const char* name;
    int frame;
    const wchar_t* target;
    bool loadingAfter;
  };
  // clang-format off
  const Case cases[] = {
      {"top frame",              kTop,      L"",       true},
      {"top frame, named frame", kTop,      L"frame1", false},
      {"sub-frame",              kSubFrame, L"",       false},
      {"no frame",               kNoFrame,  L"",       false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an idle page and an empty log, so loadingAfter and the refresh count
    // reflect only this one BeforeNavigate2.
    page->SetLoading(false);
    strip.toolbar.clear();
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // A non-empty target names a frame, so the top control aimed at frame1 leaves the page idle;
    // in all four cases the navigation itself goes on.
    EXPECT_EQ(S_OK, BeforeNavigate2(Frame(c.frame), L"http://bank.example/a", c.target, &cancel));
    EXPECT_EQ(c.loadingAfter, page->IsLoading());
    EXPECT_EQ(c.loadingAfter ? 1u : 0u, strip.toolbar.size());
    EXPECT_EQ(VARIANT_FALSE, cancel) << "a navigation was cancelled";
  }
}

TEST_F(IeTabEventsTest, OnlyTheTopFramesCompletionsReachThePage) {
  struct Case {
    const char* name;
    DISPID event;
    int frame;
    bool reachesPage;
  };
  // clang-format off
  const Case cases[] = {
      {"document, top frame",   DISPID_DOCUMENTCOMPLETE,  kTop,      true},
      {"document, sub-frame",   DISPID_DOCUMENTCOMPLETE,  kSubFrame, false},
      {"document, no frame",    DISPID_DOCUMENTCOMPLETE,  kNoFrame,  false},
      {"navigation, top frame", DISPID_NAVIGATECOMPLETE2, kTop,      true},
      {"navigation, sub-frame", DISPID_NAVIGATECOMPLETE2, kSubFrame, false},
      {"navigation, no frame",  DISPID_NAVIGATECOMPLETE2, kNoFrame,  false},
  };
  // clang-format on
  int addresses = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading is switched on before each case so that a top-frame DocumentComplete can be seen to
    // end it.
    page->SetLoading(true);
    strip.toolbar.clear();
    std::wstring before = page->GetDisplayUrl();
    // addresses numbers the URLs, so each top-frame NavigateComplete2 commits a new one, page0 and
    // then page1; the mixed-case host and the port feed the favicon check.
    std::wstring url = L"http://Bank.Example:8080/page" + std::to_wstring(addresses);
    EXPECT_EQ(S_OK, WithUrl(c.event, Frame(c.frame), url.c_str()));
    if (c.event == DISPID_DOCUMENTCOMPLETE) {
      EXPECT_EQ(!c.reachesPage, page->IsLoading());
      EXPECT_EQ(c.reachesPage ? 1u : 0u, strip.toolbar.size());
      // DocumentComplete ends loading and refreshes the toolbar but leaves the display address
      // alone.
      EXPECT_EQ(before, page->GetDisplayUrl());
    } else {
      EXPECT_TRUE(page->IsLoading()) << "a committed address ended the loading";
      if (c.reachesPage) {
        ++addresses;
        EXPECT_EQ(url, page->GetDisplayUrl());
        EXPECT_EQ(L"http://bank.example:8080/favicon.ico", page->GetFaviconUrl());
      } else {
        EXPECT_EQ(before, page->GetDisplayUrl());
      }
    }
  }
  // Only the two top-frame NavigateComplete2 cases add a history row; document completions and
  // other frames' completions add none.
  EXPECT_EQ(static_cast<size_t>(addresses), HistoryRows().size());
}

TEST_F(IeTabEventsTest, ANavigationErrorInAnyFrameShowsNoErrorPageAndEndsLoading) {
  for (int frame : {kTop, kSubFrame}) {
    SCOPED_TRACE(frame == kTop ? "top frame" : "sub-frame");
    page->SetLoading(true);
    strip.toolbar.clear();
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(S_OK, NavigateError(Frame(frame), &cancel));
    // The sink sets cancel, so the control shows no error page of its own, in a sub-frame just as
    // at the top.
    EXPECT_EQ(VARIANT_TRUE, cancel);
    EXPECT_FALSE(page->IsLoading());
    // Exactly one toolbar refresh per error, for this page.
    EXPECT_EQ(std::vector<Page*>{page}, strip.toolbar);
  }
}

TEST_F(IeTabEventsTest, TitlesThatAreOnlyAnAddressAreNotShown) {
  struct Case {
    const wchar_t* text;
    bool shown;
  };
  // clang-format off
  const Case cases[] = {
      {L"http://x.com",     false},
      {L"https://bank.cn/", false},
      {L"https",            false},
      {L"http",             true},   // four bytes: not longer than four
      {L"",                 false},
      {L"中国银行网上银行", true},
      {L"HTTP://X.COM",     true},   // the test is case-sensitive
      {L"Online banking",   true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "title \"" << std::string(c.text, c.text + wcslen(c.text)) << "\"");
    // Resetting the title first makes a refused title show as previous rather than as the last
    // case's text.
    page->SetTitle(L"previous");
    EXPECT_EQ(S_OK, TitleChange(c.text));
    EXPECT_EQ(c.shown ? std::wstring(c.text) : L"previous", page->GetTitle());
  }
}

TEST_F(IeTabEventsTest, ANewWindowTheUserAskedForIsANewTabWhoseControlIsHandedBack) {
  // The reference count a fresh IE tab's control has, for comparison.
  ULONG fresh = RefCount(OpenTab(L"")->GetDispatch());
  int tabs = pages.Count();

  IDispatch* result = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // NWMF_USERINITED marks the window as one the user asked for; the sink answers with a new,
  // active IE tab.
  ASSERT_EQ(S_OK, NewWindow3(&result, &cancel, NWMF_USERINITED | NWMF_FIRST));
  ASSERT_EQ(tabs + 1, pages.Count());
  Page* opened = pages.GetActive();
  ASSERT_NE(page, opened);
  ASSERT_EQ(ENGINE_IE, opened->GetEngineKind());
  // The page stores its body as IBodyBar, so the cast goes through that interface to reach
  // TabIeBody.
  TabIeBody* created = static_cast<TabIeBody*>(static_cast<IBodyBar*>(opened->GetBody()));
  EXPECT_EQ(created->GetDispatch(), result);
  EXPECT_EQ(VARIANT_FALSE, cancel);
  // One reference more than a fresh tab's: the caller's own.
  ASSERT_NE(nullptr, result);
  EXPECT_EQ(fresh + 1, RefCount(result));
  // Drops the reference handed back through result, as a caller of NewWindow3 would.
  result->Release();
  // The control loads the requested page itself: nothing recorded before.
  EXPECT_EQ(L"", opened->GetDisplayUrl());
  EXPECT_TRUE(HistoryRows().empty());
}

TEST_F(IeTabEventsTest, ANewWindowTheUserDidNotAskForIsCancelled) {
  // None of these carries NWMF_USERINITED: no flags, NWMF_FIRST alone, and an unload-time HTML
  // dialog; each is cancelled and the tab count stays at SetUp's one.
  for (DWORD flags : {DWORD{0}, DWORD{NWMF_FIRST}, DWORD{NWMF_UNLOADING | NWMF_HTMLDIALOG}}) {
    SCOPED_TRACE(flags);
    IDispatch* result = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(S_OK, NewWindow3(&result, &cancel, flags));
    EXPECT_EQ(VARIANT_TRUE, cancel);
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(1, pages.Count());
  }
}

TEST_F(IeTabEventsTest, MalformedEventsAreRefusedAndChangeNothing) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  CComVariant address(L"http://bank.example/");
  struct Case {
    const char* name;
    DISPID event;
    std::vector<VARIANT> args;
    HRESULT result;
  };
  // Each list is wrong in one way: too few or no arguments, a title or frame of the wrong type, a
  // cancel flag passed by value, or 9999, an id no handler takes.
  const Case cases[] = {
      {"too few arguments", DISPID_BEFORENAVIGATE2, {DispatchArg(body->GetDispatch())}, DISP_E_BADPARAMCOUNT},
      {"no arguments", DISPID_NAVIGATECOMPLETE2, {}, DISP_E_BADPARAMCOUNT},
      {"a title that is not text",
       DISPID_TITLECHANGE,
       {DispatchArg(body->GetDispatch())},
       DISP_E_TYPEMISMATCH},
      {"a frame that is not a dispatch",
       DISPID_NAVIGATECOMPLETE2,
       {LongArg(7), VariantRefArg(&address)},
       DISP_E_TYPEMISMATCH},
      {"a cancel flag by value",
       DISPID_NAVIGATEERROR,
       {DispatchArg(body->GetDispatch()), VariantRefArg(&address), VariantRefArg(&address), LongArg(404),
        LongArg(0)},
       DISP_E_TYPEMISMATCH},
      {"an event no handler knows", 9999, {BoolRefArg(&cancel)}, DISP_E_MEMBERNOTFOUND},
  };
  page->SetLoading(true);
  page->SetTitle(L"previous");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fire takes the list by value, so each call gets its own copy; none of these lists owns a
    // BSTR.
    EXPECT_EQ(c.result, Fire(body, c.event, c.args));
  }
  // After all six refusals nothing has moved: loading still on, title and address unchanged, no
  // refresh, and the cancel flag handed to the unknown event untouched.
  EXPECT_TRUE(page->IsLoading());
  EXPECT_EQ(L"previous", page->GetTitle());
  EXPECT_EQ(L"", page->GetDisplayUrl());
  EXPECT_TRUE(strip.toolbar.empty());
  EXPECT_EQ(VARIANT_FALSE, cancel);
}

TEST_F(IeTabEventsTest, EveryEventIsSafeOnABodyWithoutAPage) {
  // With the page detached every handler must take its no-page path, and each still answers S_OK.
  body->SetPage(nullptr);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  EXPECT_EQ(S_OK, BeforeNavigate2(Frame(kTop), L"http://bank.example/", L"", &cancel));
  EXPECT_EQ(S_OK, WithUrl(DISPID_NAVIGATECOMPLETE2, Frame(kTop), L"http://bank.example/"));
  EXPECT_EQ(S_OK, WithUrl(DISPID_DOCUMENTCOMPLETE, Frame(kTop), L"http://bank.example/"));
  EXPECT_EQ(S_OK, TitleChange(L"Bank"));
  EXPECT_EQ(S_OK, NavigateError(Frame(kTop), &cancel));
  // NavigateError sets cancel even without a page.
  EXPECT_EQ(VARIANT_TRUE, cancel);
  // The empty handlers of the other events.
  for (DISPID id : {DISPID_STATUSTEXTCHANGE, DISPID_COMMANDSTATECHANGE, DISPID_NEWWINDOW2}) {
    CComVariant a(L"x"), b(true);
    IDispatch* none = nullptr;
    std::vector<VARIANT> args;
    if (id == DISPID_STATUSTEXTCHANGE) args = {a};
    if (id == DISPID_COMMANDSTATECHANGE) args = {LongArg(1), b};
    if (id == DISPID_NEWWINDOW2) args = {DispatchRefArg(&none), BoolRefArg(&cancel)};
    EXPECT_EQ(S_OK, Fire(body, id, args)) << id;
  }
  // NavigateComplete with no arguments at all is accepted as well.
  EXPECT_EQ(S_OK, Fire(body, DISPID_NAVIGATECOMPLETE, {}));
  // page still points to the Page from SetUp, now unlinked from the body, and none of the events
  // above reached it.
  EXPECT_EQ(L"", page->GetDisplayUrl());
  EXPECT_TRUE(strip.toolbar.empty());
  EXPECT_TRUE(HistoryRows().empty());
}

TEST_F(IeTabEventsTest, NoFrameReachesAnotherMachinesFileAndNoWindowOpensForOne) {
  // However the page writes it, in the page or in one of its frames.
  const wchar_t* networkPaths[] = {
      L"file://share-host/share/x.html",   L"FILE://SHARE-HOST/share",
      L"file:////share-host/share/x.html", L"file:\\\\share-host\\share\\x.html",
      L"file://%5C%5Cshare-host/share",    L"file:///%5C%5Cshare-host/share",
      L"file://localhost//share-host/x",   L"\\\\share-host\\share\\x.html",
  };
  // Each spelling of a share on another machine is tried as a top-frame and a sub-frame
  // BeforeNavigate2, then as a window the user asked for.
  for (const wchar_t* url : networkPaths) {
    for (int frame : {kTop, kSubFrame}) {
      SCOPED_TRACE(testing::Message()
                   << (frame == kTop ? "top " : "sub-frame ") << std::string(url, url + wcslen(url)));
      page->SetLoading(false);
      strip.toolbar.clear();
      VARIANT_BOOL cancel = VARIANT_FALSE;
      EXPECT_EQ(S_OK, BeforeNavigate2(Frame(frame), url, L"", &cancel));
      // Cancelled without starting a load or refreshing the toolbar, whichever frame asked.
      EXPECT_EQ(VARIANT_TRUE, cancel);
      EXPECT_FALSE(page->IsLoading());
      EXPECT_TRUE(strip.toolbar.empty());
    }
    IDispatch* result = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // Even with NWMF_USERINITED a window for a share address is cancelled, so no tab opens.
    EXPECT_EQ(S_OK, NewWindow3(&result, &cancel, NWMF_USERINITED, url));
    EXPECT_EQ(VARIANT_TRUE, cancel);
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(1, pages.Count());
  }
  // A file of this machine goes the control's own way, which keeps it from
  // pages of the Internet.
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // A local drive path is not cancelled and starts loading like any top-frame navigation.
  EXPECT_EQ(S_OK, BeforeNavigate2(Frame(kTop), L"file:///C:/users/page.html", L"", &cancel));
  EXPECT_EQ(VARIANT_FALSE, cancel);
  EXPECT_TRUE(page->IsLoading());
}

}  // namespace
