/*
 * Tests the ATL control host with the WebBrowser control in real windows. SetUp starts OLE,
 * registers the host window class and notes _Module's lock count; TearDown destroys any window
 * left and checks the count came back, since a live host adds one. MakeHostWindow creates a window
 * of CAxWindow's class whose title names the control to make, and ControlWindow finds the
 * control's child window. The tests cover creation by ProgID and by class id, resizing, the
 * control's end with its window, failed creation, attaching a control made elsewhere, and what
 * CreateControlEx refuses.
 */
#include <windows.h>

#include <exdisp.h>
#include <gtest/gtest.h>

#include "platform/atl/atlhost.h"

// Hosting the real WebBrowser control in real windows under the test
// display: the "AtlAxWin" window class, the host's control creation and its
// end with the window.

namespace {

class AtlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ASSERT_TRUE(AtlAxWinInit());
    objects = _Module.GetLockCount();
  }
  void TearDown() override {
    // Destroys the window even when a test stopped before doing so, so the lock count check sees
    // the host gone.
    if (IsWindow(window)) DestroyWindow(window);
    EXPECT_EQ(objects, _Module.GetLockCount()) << "a host outlived its window";
    OleUninitialize();
  }

  HWND MakeHostWindow(const wchar_t* control) {
    // A 400 by 300 popup has no frame, so the control's client area is expected to match it.
    window = CreateWindowExW(0, CAxWindow::GetWndClassName(), control, WS_POPUP | WS_VISIBLE, 20, 20, 400,
                             300, nullptr, nullptr, _Module.GetModuleInstance(), nullptr);
    return window;
  }

  // The control's own window inside the host window.
  static HWND ControlWindow(HWND host) { return GetWindow(host, GW_CHILD); }

  HWND window = nullptr;
  LONG objects = 0;
};

TEST_F(AtlHostTest, InitialisingTwiceKeepsTheClassAndTheMessages) {
  // Both message ids are kept so that a second initialisation is seen to keep them.
  UINT host = WM_ATLGETHOST, control = WM_ATLGETCONTROL;
  EXPECT_NE(0u, host);
  EXPECT_NE(host, control);
  EXPECT_TRUE(AtlAxWinInit());
  EXPECT_EQ(host, WM_ATLGETHOST);
  EXPECT_EQ(control, WM_ATLGETCONTROL);
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  EXPECT_TRUE(GetClassInfoExW(_Module.GetModuleInstance(), L"AtlAxWin", &info));
}

TEST_F(AtlHostTest, AHostWindowRunsTheControlItsNameGivesAndEndsItWithTheWindow) {
  // A ProgID and a class id for the same control; each round makes its own window, since the
  // previous one is destroyed at 659.
  for (const wchar_t* name : {L"Shell.Explorer.2", L"{8856F961-340A-11D0-A96B-00C04FD705A2}"}) {
    SCOPED_TRACE(testing::Message() << (name[0] == L'{' ? "by class id" : "by name"));
    ASSERT_NE(nullptr, MakeHostWindow(name));
    CAxWindow host(window);
    CComPtr<IWebBrowser2> browser;
    ASSERT_EQ(S_OK, host.QueryControl(&browser));
    CComPtr<IAxWinHostWindow> site;
    ASSERT_EQ(S_OK, host.QueryHost(&site));
    // The one live host adds one to the lock count.
    EXPECT_EQ(objects + 1, _Module.GetLockCount());

    // The control runs in place in the window, sited on the host.
    CComQIPtr<IOleObject> ole(browser);
    ASSERT_TRUE(ole);
    CComPtr<IOleClientSite> client;
    ASSERT_EQ(S_OK, ole->GetClientSite(&client));
    // The control's client site is the host that made it.
    EXPECT_TRUE(client.IsEqualObject(site));
    HWND inner = ControlWindow(window);
    ASSERT_NE(nullptr, inner);
    RECT rect = {};
    GetClientRect(inner, &rect);
    EXPECT_EQ(400, rect.right);
    EXPECT_EQ(300, rect.bottom);

    // It follows the window's size.
    SetWindowPos(window, nullptr, 0, 0, 250, 120, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(ControlWindow(window), &rect);
    EXPECT_EQ(250, rect.right);
    EXPECT_EQ(120, rect.bottom);

    // The window's end closes the control and lets the host go; only this
    // test's references keep the control now.
    site.Release();
    client.Release();
    DestroyWindow(window);
    EXPECT_EQ(objects, _Module.GetLockCount());
    // After the window's end the control has no client site.
    ole->GetClientSite(&client);
    EXPECT_FALSE(client);
    ole.Release();
    // Release returning 1 shows browser holds the last reference.
    browser.p->AddRef();
    EXPECT_EQ(1u, browser.p->Release());
  }
}

TEST_F(AtlHostTest, AControlThatCannotBeMadeMakesNoWindow) {
  for (const wchar_t* name :
       {L"No.Such.Control", L"{00000000-0000-0000-0000-000000000001}", L"{not a class id"}) {
    // The second character tells the three names apart: 'o', '0' and 'n'.
    SCOPED_TRACE(testing::Message() << name[1]);
    EXPECT_EQ(nullptr, MakeHostWindow(name));
    // A failed creation leaves no host alive.
    EXPECT_EQ(objects, _Module.GetLockCount());
  }
}

TEST_F(AtlHostTest, AWindowWithoutANameHostsAControlMadeElsewhere) {
  // An empty title makes a host with no control.
  ASSERT_NE(nullptr, MakeHostWindow(L""));
  CAxWindow host(window);
  CComPtr<IUnknown> none;
  EXPECT_EQ(E_NOINTERFACE, host.QueryControl(&none));
  CComPtr<IAxWinHostWindow> site;
  ASSERT_EQ(S_OK, host.QueryHost(&site));

  CComPtr<IWebBrowser2> made;
  ASSERT_EQ(S_OK, made.CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER));
  // Puts a control created outside the host into the host window.
  ASSERT_EQ(S_OK, site->AttachControl(made, window));
  CComPtr<IWebBrowser2> hosted;
  ASSERT_EQ(S_OK, host.QueryControl(&hosted));
  EXPECT_TRUE(hosted.IsEqualObject(made));
  // One control per host.
  EXPECT_EQ(E_UNEXPECTED, site->AttachControl(made, window));
  EXPECT_EQ(E_UNEXPECTED, site->CreateControl(L"Shell.Explorer.2", window, nullptr));
}

TEST_F(AtlHostTest, CreateControlRefusesWhatItCannotDo) {
  ASSERT_NE(nullptr, MakeHostWindow(L""));
  CComPtr<IAxWinHostWindow> site;
  ASSERT_EQ(S_OK, CAxWindow(window).QueryHost(&site));
  // The handle of a destroyed window, used as a window that no longer exists.
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  CComPtr<IUnknown> sink(site);
  // Preset to a non-null value so each case shows it cleared; it is set again at 725.
  IUnknown* out = reinterpret_cast<IUnknown*>(1);
  struct Case {
    const char* name;
    const wchar_t* control;
    HWND window;
    const IID* advise;
    IUnknown* sink;
    HRESULT result;
  };
  // clang-format off
  const Case cases[] = {
      {"no name",        nullptr,            window, &IID_NULL,                nullptr, E_INVALIDARG},
      {"empty name",     L"",                window, &IID_NULL,                nullptr, E_INVALIDARG},
      {"no window",      L"Shell.Explorer.2", gone,  &IID_NULL,                nullptr, E_INVALIDARG},
      {"a sink to advise", L"Shell.Explorer.2", window, &DIID_DWebBrowserEvents2, sink,  E_NOTIMPL},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every refused call, including the E_NOTIMPL one for a sink to advise, leaves out null.
    EXPECT_EQ(c.result, site->CreateControlEx(c.control, c.window, nullptr, &out, *c.advise, c.sink));
    EXPECT_EQ(nullptr, out);
    out = reinterpret_cast<IUnknown*>(1);
  }
  CComPtr<IUnknown> none;
  // After all the refusals the host still has no control.
  EXPECT_EQ(E_NOINTERFACE, site->QueryControl(IID_IUnknown, reinterpret_cast<void**>(&none)));
  EXPECT_EQ(E_POINTER, site->QueryControl(IID_IUnknown, nullptr));
}

}  // namespace
