/*
 * Tests CWindowImpl, where each object owns one window and its messages run through the object's
 * message map. MapWindow handles WM_CREATE, WM_SETTEXT and two private messages, logs what runs,
 * and lets tests choose creation's result and whether text reaches default processing; NamedWindow
 * declares a class name of its own. Create binds the new window to the object, and OnFinalMessage
 * logs "final" after the window is gone. The tests cover creation, refusal and failure,
 * destruction from inside a handler, class registration, and a window that outlives its object.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/atl/atlwin.h"

// Windows as objects: a window of the object's own class whose messages go
// through the object's message map.

namespace {

// Private message ids above WM_USER, handled only by MapWindow.
const UINT kDestroyYourself = WM_USER + 101;
const UINT kWhatIsCurrent = WM_USER + 102;

class MapWindow : public CWindowImpl<MapWindow> {
 public:
  BEGIN_MSG_MAP(MapWindow)
  MESSAGE_HANDLER(WM_CREATE, OnCreate)
  MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
  MESSAGE_HANDLER(kDestroyYourself, OnDestroyYourself)
  MESSAGE_HANDLER(kWhatIsCurrent, OnWhatIsCurrent)
  END_MSG_MAP()

  void OnFinalMessage(HWND window) override { log.push_back(L"final"); }

  // Returned from WM_CREATE; -1 makes creation fail.
  int createResult = 0;
  bool letTextThrough = true;
  std::vector<std::wstring> log;

 private:
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    log.push_back(L"create");
    return createResult;
  }
  // lParam of WM_SETTEXT is the new text.
  LRESULT OnSetText(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    log.push_back(std::wstring(L"text ") + reinterpret_cast<const wchar_t*>(lParam));
    // Handled here, or passed on to default processing, which stores it.
    bHandled = letTextThrough ? FALSE : TRUE;
    return TRUE;
  }
  // Destroys the window while its own message is being handled; the log shows the handler finishes
  // before "final".
  LRESULT OnDestroyYourself(UINT, WPARAM, LPARAM, BOOL&) {
    DestroyWindow();
    log.push_back(L"handler done");
    return 0;
  }
  // Returns 1 only when GetCurrentMessage reports this very message, with the same id and wParam.
  LRESULT OnWhatIsCurrent(UINT uMsg, WPARAM wParam, LPARAM, BOOL&) {
    const MSG* current = GetCurrentMessage();
    return current && current->message == uMsg && current->wParam == wParam ? 1 : 0;
  }
};

class NamedWindow : public CWindowImpl<NamedWindow> {
 public:
  // A fixed class name, shared by every NamedWindow's window.
  DECLARE_WND_CLASS(L"ZRTestNamedAtlWindow")
  BEGIN_MSG_MAP(NamedWindow)
  END_MSG_MAP()
};

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  // 64 characters hold the names used here; longer ones are cut.
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[64] = {};
  GetWindowTextW(window, text, 64);
  return text;
}

TEST(AtlWindowTest, MessagesGoThroughTheMapAndOnToDefaultProcessingWhenLetThrough) {
  MapWindow window;
  RECT place = {10, 20, 110, 70};
  // {10, 20, 110, 70} gives a window 100 wide and 50 high.
  HWND handle = window.Create(nullptr, &place, L"first", WS_POPUP);
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(handle, window.m_hWnd);
  // Without a declared class name the generated class name starts with "ATL:".
  EXPECT_EQ(0u, ClassOf(handle).find(L"ATL:"));
  RECT rect = {};
  GetWindowRect(handle, &rect);
  EXPECT_EQ(100, rect.right - rect.left);
  EXPECT_EQ(50, rect.bottom - rect.top);
  EXPECT_EQ(std::vector<std::wstring>{L"create"}, window.log);
  EXPECT_EQ(L"first", TextOf(handle));

  struct Case {
    bool letThrough;
    const wchar_t* text;
    const wchar_t* shown;
  };
  // "second" is stored; "third" is handled in the map, so the text stays "second"; "fourth" is
  // stored.
  const Case cases[] = {
      {true, L"second", L"second"}, {false, L"third", L"second"}, {true, L"fourth", L"fourth"}};
  for (const Case& c : cases) {
    window.letTextThrough = c.letThrough;
    SetWindowTextW(handle, c.text);
    EXPECT_EQ(c.shown, TextOf(handle));
  }
  EXPECT_EQ(1, SendMessageW(handle, kWhatIsCurrent, 7, 0));
  // Outside message handling there is no current message.
  EXPECT_EQ(nullptr, window.GetCurrentMessage());

  // The window's user data is the window's own: the object is found without it.
  SetWindowLongPtrW(handle, GWLP_USERDATA, 0x1234);
  window.letTextThrough = true;
  SetWindowTextW(handle, L"fifth");
  EXPECT_EQ(L"fifth", TextOf(handle));

  // Destroying clears m_hWnd and ends with "final".
  EXPECT_TRUE(window.DestroyWindow());
  EXPECT_EQ(nullptr, window.m_hWnd);
  EXPECT_EQ(L"final", window.log.back());
}

TEST(AtlWindowTest, AWindowThatRefusesItsCreationLeavesNoWindow) {
  MapWindow window;
  window.createResult = -1;
  // -1 from OnCreate fails creation; m_hWnd stays null and "final" is still logged.
  EXPECT_EQ(nullptr, window.Create(nullptr, nullptr, L"refused", WS_POPUP));
  EXPECT_EQ(nullptr, window.m_hWnd);
  EXPECT_EQ(L"final", window.log.back());
  // The object can make its window afterwards.
  window.createResult = 0;
  window.log.clear();
  ASSERT_NE(nullptr, window.Create(nullptr, nullptr, L"accepted", WS_POPUP));
  EXPECT_EQ(L"create", window.log.front());
  window.DestroyWindow();
}

TEST(AtlWindowTest, AWindowMadeWithoutAParentItNeedsLeavesNothingWaiting) {
  MapWindow orphan;
  // A child style with no parent fails before WM_CREATE, so nothing is logged.
  EXPECT_EQ(nullptr, orphan.Create(nullptr, nullptr, L"child", WS_CHILD));
  EXPECT_TRUE(orphan.log.empty());
  // The next window gets its own object, not the orphan's.
  MapWindow next;
  // The next window's WM_CREATE reaches next and not the orphan.
  ASSERT_NE(nullptr, next.Create(nullptr, nullptr, L"next", WS_POPUP));
  EXPECT_EQ(L"create", next.log.front());
  EXPECT_TRUE(orphan.log.empty());
  next.DestroyWindow();
}

TEST(AtlWindowTest, AWindowDestroyedInItsOwnHandlerFinishesAfterTheHandler) {
  MapWindow window;
  ASSERT_NE(nullptr, window.Create(nullptr, nullptr, L"", WS_POPUP));
  HWND handle = window.m_hWnd;
  window.log.clear();
  // SendMessage returns only after the handler and the window's end have run.
  SendMessageW(handle, kDestroyYourself, 0, 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ((std::vector<std::wstring>{L"handler done", L"final"}), window.log);
  EXPECT_EQ(nullptr, window.m_hWnd);
}

TEST(AtlWindowTest, ANamedClassIsRegisteredOnceForAllItsWindows) {
  NamedWindow a, b;
  ASSERT_NE(nullptr, a.Create(nullptr, nullptr, L"a", WS_POPUP));
  ASSERT_NE(nullptr, b.Create(nullptr, nullptr, L"b", WS_POPUP));
  EXPECT_EQ(L"ZRTestNamedAtlWindow", ClassOf(a));
  EXPECT_EQ(L"ZRTestNamedAtlWindow", ClassOf(b));
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetClassInfoExW(_Module.GetModuleInstance(), L"ZRTestNamedAtlWindow", &info));
  // The style the named class is registered with.
  EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS), info.style);
  a.DestroyWindow();
  b.DestroyWindow();
  // A live object makes no second window.
  MapWindow once;
  ASSERT_NE(nullptr, once.Create(nullptr, nullptr, L"", WS_POPUP));
  // A second Create on an object with a live window returns null.
  EXPECT_EQ(nullptr, once.Create(nullptr, nullptr, L"", WS_POPUP));
  once.DestroyWindow();
  // An object that goes before its window leaves the window to itself.
  HWND left = nullptr;
  {
    // gone is destroyed at the end of the block while its window stays.
    MapWindow gone;
    ASSERT_NE(nullptr, gone.Create(nullptr, nullptr, L"", WS_POPUP));
    left = gone.m_hWnd;
  }
  // The window still handles messages with its object gone.
  SetWindowTextW(left, L"still answers");
  EXPECT_EQ(L"still answers", TextOf(left));
  ::DestroyWindow(left);
}

}  // namespace
