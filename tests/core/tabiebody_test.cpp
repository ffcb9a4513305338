#include <gtest/gtest.h>

#include <algorithm>

#include "base/strconv.h"
#include "base/windowmessages.h"
#include "core/browserurl.h"
#include "core/page.h"
#include "tests/core/tabiebody_fixture.h"
#include "tests/support/net/local_service.h"

namespace {

class IeTabLifeTest : public IeTabTest {
 protected:
  static std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
  }
  static std::wstring WindowText(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
  }
  // Starts the service with an HTML page at |path|.
  void Serve(const std::string& path) {
    ASSERT_TRUE(service.Start()) << service.Error();
    Json::Value program;
    program["body"] = "<html><head><title>Bank</title></head><body>bank</body></html>";
    program["content_type"] = "text/html; charset=utf-8";
    ASSERT_TRUE(service.Program(path, program));
  }
  bool Registered(UINT message, TabIeBody* body) const {
    return std::any_of(
        main.registrations.begin(), main.registrations.end(),
        [&](const IeTestMainWindow::Registration& r) { return r.message == message && r.body == body; });
  }

  LocalService service;
};

TEST_F(IeTabLifeTest, ANewTabHoldsItsAddressAtOnceAndTheControlLoadsItFromTheService) {
  Serve("/bank.html");
  if (HasFatalFailure()) return;
  std::wstring url = service.Url(L"bank.html");

  TabIeBody* body = OpenTab(url);
  ASSERT_NE(nullptr, body);
  Page* page = body->GetPage();
  ASSERT_NE(nullptr, page);

  // Before the control has reported anything: the page is the active IE
  // page and its list and the history already hold the address.
  EXPECT_EQ(page, pages.GetActive());
  EXPECT_EQ(ENGINE_IE, page->GetEngineKind());
  EXPECT_EQ(static_cast<IBodyBar*>(body), page->GetBody());
  EXPECT_EQ(url, page->GetDisplayUrl());
  EXPECT_EQ(std::vector<std::wstring>{url + L"|" + url + L"|0"}, HistoryRows());

  HWND window = body->GetHWND();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(main.BodyBar(), GetParent(window));
  EXPECT_EQ(L"IE_browser", WindowText(window));
  EXPECT_EQ(0u, ClassName(window).find(L"ATL:"));
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  for (LONG_PTR bit : {WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS, WS_CLIPCHILDREN}) EXPECT_EQ(bit, style & bit);
  RECT bar = {}, own = {};
  GetClientRect(main.BodyBar(), &bar);
  GetClientRect(window, &own);
  EXPECT_EQ(bar.right - bar.left, own.right - own.left);
  EXPECT_EQ(bar.bottom - bar.top, own.bottom - own.top);

  // The body bar adopts the window and the main window registers the body.
  ASSERT_TRUE(Pump([&] { return !main.attached.empty() && Registered(WM_ADD_IE_ACCELERATOR, body); }));
  EXPECT_EQ(window, main.attached[0].first);
  EXPECT_EQ(reinterpret_cast<LPARAM>(body), main.attached[0].second);

  // The real control asks the service for the page and reports its
  // navigation: loading, then done (without an HTML engine in this prefix
  // it ends in a navigation error, which shows no error page).
  EXPECT_TRUE(Pump([&] { return !service.RequestsTo("/bank.html").empty(); })) << service.Log();
  EXPECT_TRUE(Pump([&] { return strip.toolbar.size() >= 2 && !page->IsLoading(); }));
  EXPECT_TRUE(std::all_of(strip.toolbar.begin(), strip.toolbar.end(), [&](Page* p) { return p == page; }));
  CComBSTR location;
  ASSERT_EQ(S_OK, body->GetWebBrowser()->get_LocationURL(&location));
  EXPECT_EQ(url, std::wstring(location.m_str ? location.m_str : L""));
}

TEST_F(IeTabLifeTest, AMirroredAddressShowsTheSourceAndLoadsTheMirror) {
  Serve("/bank/login.html");
  if (HasFatalFailure()) return;
  std::wstring origin = service.Url();
  origin.pop_back();  // a mirror row names scheme, host and port
  AddMirror(1, "http://blocked.example.com", WideToUtf8(origin));
  SetMirrorSwitch(true);

  // As the Chromium engine hands it over: the source address, unmapped.
  const std::wstring source = L"http://blocked.example.com/bank/login.html";
  TabIeBody* body = OpenTab(source);
  ASSERT_NE(nullptr, body);
  EXPECT_EQ(source, body->GetPage()->GetDisplayUrl());
  EXPECT_EQ(service.Url(L"bank/login.html"), body->GetPage()->GetCurrentRealUrl());
  EXPECT_EQ(std::vector<std::wstring>{source + L"|" + service.Url(L"bank/login.html") + L"|1"},
            HistoryRows());
  EXPECT_TRUE(Pump([&] { return !service.RequestsTo("/bank/login.html").empty(); }))
      << "the control did not load the mirror";
}

TEST_F(IeTabLifeTest, ATabForANewWindowStartsWithoutAnAddress) {
  TabIeBody* body = OpenTab(L"");
  ASSERT_NE(nullptr, body);
  Page* page = body->GetPage();
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(page, pages.GetActive());
  EXPECT_EQ(L"", page->GetDisplayUrl());
  EXPECT_FALSE(page->CanGoBack());
  EXPECT_TRUE(HistoryRows().empty());
  PumpPending();
  CComBSTR location;
  body->GetWebBrowser()->get_LocationURL(&location);
  EXPECT_EQ(0u, location.Length()) << "the control was navigated";
  EXPECT_FALSE(page->IsLoading());
}

TEST_F(IeTabLifeTest, NoTabWithoutAWindowToLiveIn) {
  EXPECT_EQ(nullptr, CreateIeTab(nullptr, L"http://bank.example/"));
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  EXPECT_EQ(nullptr, CreateIeTab(gone, L"http://bank.example/"));
  EXPECT_EQ(0, pages.Count());
  EXPECT_TRUE(HistoryRows().empty());
}

TEST_F(IeTabLifeTest, CloseUnregistersTheBodyBeforeItStopsHidesAndDestroysIt) {
  LONG objects = _Module.GetLockCount();
  TabIeBody* body = OpenTab(L"");
  ASSERT_NE(nullptr, body);
  Page* page = body->GetPage();
  HWND window = body->GetHWND();
  CComQIPtr<IOleObject> control(body->GetWebBrowser());
  ASSERT_TRUE(control);
  ASSERT_TRUE(Pump([&] { return !main.registrations.empty(); }));

  // Registered: F5 released in the body reaches it through the main
  // window's paint manager and becomes one reload.
  SetFocus(window);
  ASSERT_TRUE(window == GetFocus() || IsChild(window, GetFocus()));
  EXPECT_TRUE(main.PressThroughManager(WM_KEYUP, VK_F5, GetFocus()));
  ASSERT_TRUE(Pump([&] { return !main.commands.empty(); }));
  EXPECT_EQ(std::vector<UINT>{ID_RELOAD}, main.commands);

  pages.Close(page);
  ASSERT_EQ(2u, main.registrations.size());
  const IeTestMainWindow::Registration& removal = main.registrations[1];
  EXPECT_EQ(static_cast<UINT>(WM_REMOVE_IE_ACCELERATOR), removal.message);
  EXPECT_EQ(body, removal.body);
  EXPECT_TRUE(removal.bodyWindowShown) << "unregistered after the window was hidden or destroyed";
  EXPECT_TRUE(removal.hasControl) << "unregistered after the control was let go";
  EXPECT_FALSE(IsWindow(window));
  // Nothing of the tab stays alive: its host and sink are gone, and the
  // control, closed and without a site, lives on only through this test.
  EXPECT_EQ(objects, _Module.GetLockCount());
  CComPtr<IOleClientSite> site;
  control->GetClientSite(&site);
  EXPECT_FALSE(site);
  EXPECT_EQ(1u, RefCount(control));

  // The same key now reaches no body.
  main.commands.clear();
  EXPECT_FALSE(main.PressThroughManager(WM_KEYUP, VK_F5, main.Handle()));
  PumpPending();
  EXPECT_TRUE(main.commands.empty());
}

TEST_F(IeTabLifeTest, CloseDisconnectsTheEventSinkFromTheControl) {
  TabIeBody* body = OpenTab(L"");
  ASSERT_NE(nullptr, body);
  Page* page = body->GetPage();
  CComPtr<IWebBrowser2> control(body->GetWebBrowser());
  ASSERT_TRUE(control);
  EXPECT_TRUE(body->IsAdvised());

  // Closed but not yet deleted, as a page closes its body: the control,
  // which lives on here, has no way left to reach the body.
  body->Close();
  EXPECT_FALSE(body->IsAdvised());
  EXPECT_EQ(nullptr, body->GetWebBrowser());
  EXPECT_EQ(1u, RefCount(control));
  // The page's own close finds nothing more to let go.
  pages.Close(page);
  EXPECT_EQ(0, pages.Count());
}

TEST_F(IeTabLifeTest, ATabDeletedWithoutClosingIsUnregisteredToo) {
  LONG objects = _Module.GetLockCount();
  TabIeBody* body = nullptr;
  {
    // The pages of a window that goes without closing them first.
    Pages gone;
    gone.SetTabWnd(&strip);
    body = OpenTab(L"");
    ASSERT_NE(nullptr, body);
    ASSERT_TRUE(Pump([&] { return Registered(WM_ADD_IE_ACCELERATOR, body); }));
  }
  EXPECT_TRUE(Registered(WM_REMOVE_IE_ACCELERATOR, body));
  EXPECT_EQ(objects, _Module.GetLockCount());
  EXPECT_FALSE(main.PressThroughManager(WM_KEYUP, VK_F5, main.Handle()));
}

TEST_F(IeTabLifeTest, ReloadStopAndActivityWorkOnTheControlAndRefuseWithoutIt) {
  TabIeBody* body = OpenTab(L"");
  ASSERT_NE(nullptr, body);
  HWND window = body->GetHWND();
  EXPECT_EQ(0, body->Reload());
  EXPECT_EQ(0, body->Stop());
  EXPECT_EQ(0, body->ZoomIn());
  EXPECT_EQ(0, body->ZoomOut());
  EXPECT_EQ(0, body->Find(L"bank"));
  body->SetActive(false);
  EXPECT_FALSE(IsWindowVisible(window));
  body->SetActive(true);
  EXPECT_TRUE(IsWindowVisible(window));
  body->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(window));

  // A body whose window is gone has no control to drive.
  DestroyWindow(window);
  EXPECT_EQ(nullptr, body->GetWebBrowser());
  EXPECT_EQ(nullptr, body->GetHWND());
  EXPECT_EQ(-1, body->Navigate(L"http://bank.example/", L"", L""));
  EXPECT_EQ(-1, body->Reload());
  EXPECT_EQ(0, body->Stop());
  body->SetActive(true);
}

TEST_F(IeTabLifeTest, TabsOpenedAndClosedInALoopLeaveTheCountsFlat) {
  struct Counts {
    LONG objects;
    int windows;
    DWORD gdi;
    DWORD user;
    DWORD handles;
  };
  auto count = [] {
    Counts c = {_Module.GetLockCount(), ThreadWindowCount(),
                GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
                GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), 0};
    GetProcessHandleCount(GetCurrentProcess(), &c.handles);
    return c;
  };
  auto cycle = [&](int times) {
    for (int i = 0; i < times; ++i) {
      TabIeBody* body = OpenTab(L"");
      ASSERT_NE(nullptr, body);
      PumpPending();
      pages.Close(body->GetPage());
      PumpPending();
    }
  };
  // The first tabs load the control's libraries and caches once.
  cycle(3);
  Counts before = count();
  size_t registrations = main.registrations.size();
  const int kTabs = 12;
  cycle(kTabs);
  Counts after = count();

  EXPECT_EQ(before.objects, after.objects);
  EXPECT_EQ(before.windows, after.windows);
  // A leak per tab would add at least kTabs; caches may settle by a few.
  // (Wine answers 0 for these counts; Windows counts them.)
  EXPECT_LT(static_cast<long>(after.gdi) - static_cast<long>(before.gdi), kTabs / 2);
  EXPECT_LT(static_cast<long>(after.user) - static_cast<long>(before.user), kTabs / 2);
  EXPECT_LT(static_cast<long>(after.handles) - static_cast<long>(before.handles), kTabs / 2);
  // Every tab was registered and unregistered once.
  EXPECT_EQ(registrations + 2 * kTabs, main.registrations.size());
  EXPECT_EQ(0, pages.Count());
}

}  // namespace
