#include <gtest/gtest.h>

#include "components/menuui.h"
#include "tests/components/loop_script.h"

namespace {

class OwnerWnd : public CWindowWnd {
 public:
  HWND CreateForeground() {
    Create(nullptr, L"owner", WS_POPUP, 0, 100, 100, 300, 200);
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::SetForegroundWindow(m_hWnd);
    return m_hWnd;
  }
  std::vector<UINT> mouse;

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRTestMenuOwner"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST && uMsg != WM_MOUSEMOVE) mouse.push_back(uMsg);
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

const wchar_t kMenu[] =
    LR"(<MenuContainer interval="2" keyevent="true">
  <Menu name="main" major="true" width="200" height="90">
    <MenuItem name="open" command="open" height="30"><Label text="Open" mouse="false"/></MenuItem>
    <MenuItem name="more" extendmenu="more" height="30"><Label text="More" mouse="false"/></MenuItem>
    <StaticMenuItem height="4"/>
    <MenuItem name="save" command="save" height="26"><Label text="Save" mouse="false"/></MenuItem>
  </Menu>
  <Menu name="more" width="180" height="60">
    <MenuItem name="about" command="about" height="30"><Label text="About" mouse="false"/></MenuItem>
    <MenuItem name="help" command="help" height="30"><Label text="Help" mouse="false"/></MenuItem>
  </Menu>
</MenuContainer>)";

TEST(MenuProbe, Foreground) {
  OwnerWnd owner;
  HWND hwnd = owner.CreateForeground();
  ASSERT_NE(nullptr, hwnd);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  EXPECT_EQ(hwnd, ::GetForegroundWindow());
  CDuiMenu menu(kMenu);
  ASSERT_TRUE(menu.Init());
  ::PostMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageW(hwnd, WM_KEYDOWN, VK_RIGHT, 0);
  ::PostMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
  std::wstring result = menu.TrackPopupMenu(hwnd, 120, 120);
  EXPECT_EQ(L"help", result);
  ::DestroyWindow(hwnd);
}

}  // namespace
