/*
 * Runs real windows for tests. LoopWnd and SkinWnd call test hooks on each idle pass and destroy
 * their own window once idleCalls passes kIdleGuard. LoopWnd counts WM_APP + 1 and records
 * WM_COMMAND ids, while SkinWnd logs each notification and turns clicks into button messages at a
 * control's center. PumpUntil drives the message loop in between, giving CPaintManagerUI the first
 * chance at each message.
 */
#include "tests/platform/test_windows.h"

#include <algorithm>

HWND LoopWnd::CreatePopup(HWND owner, int x, int y, int cx, int cy, DWORD style) {
  // Shown without activation: under Wine without a window manager, closing
  // an active window waits for focus events that never come.
  HWND hwnd = Create(owner, L"loop", style & ~WS_VISIBLE, 0, x, y, cx, cy);
  // The window is shown only when the caller asked for WS_VISIBLE.
  if (hwnd && (style & WS_VISIBLE)) ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  return hwnd;
}

int LoopWnd::OnIdle() {
  ++idleCalls;
  // Past the guard, the window is destroyed and the hook no longer runs. guardTripped lets a test
  // tell this apart from a normal end.
  if (idleCalls > kIdleGuard) {
    guardTripped = true;
    ::DestroyWindow(m_hWnd);
    return 0;
  }
  if (onIdle) onIdle(*this);
  return CWindowWnd::OnIdle();
}

LRESULT LoopWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // This message is counted and swallowed, so the base never sees it.
  if (uMsg == WM_APP + 1) {
    ++appMessages;
    return 0;
  }
  if (uMsg == WM_COMMAND) commands.push_back(LOWORD(wParam));
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

HWND SkinWnd::CreateShown(int x, int y) {
  HWND hwnd = Create(nullptr, L"skin", WS_POPUP | WS_CLIPCHILDREN, 0, x, y, 400, 300);
  if (!hwnd) return nullptr;
  ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  ::UpdateWindow(hwnd);
  return hwnd;
}

void SkinWnd::Notify(TNotifyUI& msg) {
  // A null sender is logged as the type followed by a colon and nothing else.
  log.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : CDuiString()));
  if (onNotify) onNotify(msg);
  WindowImplBase::Notify(msg);
}

namespace {
LPARAM CenterOf(CControlUI* control) {
  const RECT& rc = control->GetPos();
  return MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}
}  // namespace

// Sends button down and then up at the same point. Both are sent synchronously, so the click is
// handled before Click returns.
void SkinWnd::Click(CControlUI* control) {
  LPARAM at = CenterOf(control);
  ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(m_hWnd, WM_LBUTTONUP, 0, at);
}

void SkinWnd::RightClick(CControlUI* control) {
  LPARAM at = CenterOf(control);
  ::SendMessageW(m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
  ::SendMessageW(m_hWnd, WM_RBUTTONUP, 0, at);
}

int SkinWnd::OnIdle() {
  ++idleCalls;
  if (idleCalls > kIdleGuard) {
    ::DestroyWindow(m_hWnd);
    return 0;
  }
  if (onIdle) onIdle(*this);
  return WindowImplBase::OnIdle();
}

LRESULT SkinWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // Only WM_APP + 10 to WM_APP + 19, and only when a hook is set; every other message goes to the
  // base.
  if (uMsg >= WM_APP + 10 && uMsg < WM_APP + 20 && onCustomMessage) {
    onCustomMessage(uMsg);
    bHandled = TRUE;
    return 0;
  }
  return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

bool PumpUntil(const std::function<bool()>& pred) {
  DWORD start = ::GetTickCount();
  while (!pred()) {
    // Unsigned subtraction keeps the two-second limit correct even if the tick count wraps.
    if (::GetTickCount() - start > 2000) return false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Messages that CPaintManagerUI::TranslateMessage does not take go through normal
      // translation and dispatch.
      if (!CPaintManagerUI::TranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    if (!pred()) ::Sleep(5);
  }
  return true;
}

int CountOf(const std::vector<std::wstring>& log, const std::wstring& entry) {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}
