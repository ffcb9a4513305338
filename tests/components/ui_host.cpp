/*
 * Builds the test host window from its inline layout and drives it with SendMessageW, so each
 * mouse call returns after the kit has handled it. Notifications go into log, and private messages
 * and commands into posted. Posted messages reach HandleCustomMessage only when a loop dispatches
 * them, which the two pump functions provide; the free helpers then filter and count what was
 * recorded.
 */
#include "tests/components/ui_host.h"

#include <algorithm>

#include "base/config.h"

// Destroy checks IsWindow, so a window already destroyed or never created is left alone.
UiHostWnd::~UiHostWnd() {
  Destroy();
}

HWND UiHostWnd::CreateShown(int width, int height) {
  HWND hwnd = Create(nullptr, L"host", WS_POPUP | WS_CLIPCHILDREN, 0, 40, 40, width, height);
  if (!hwnd) return nullptr;
  // Shown without activation: under Wine without a window manager, closing
  // an active window waits for focus events that never come.
  ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  ::UpdateWindow(hwnd);
  return hwnd;
}

void UiHostWnd::Destroy() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// UpdateWindow sends WM_PAINT at once instead of waiting for the queue, so the layout happens
// before this returns.
void UiHostWnd::Layout() {
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

void UiHostWnd::Press(POINT pt) {
  ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
}

void UiHostWnd::MoveTo(POINT pt) {
  ::SendMessageW(m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
}

// wParam 0: no button is held any longer.
void UiHostWnd::Release(POINT pt) {
  ::SendMessageW(m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

void UiHostWnd::Notify(TNotifyUI& msg) {
  // A notification without a sender logs its type and a bare colon.
  log.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : CDuiString()));
  if (onNotify) onNotify(msg);
  WindowImplBase::Notify(msg);
}

CControlUI* UiHostWnd::CreateControl(LPCTSTR pstrClass) {
  return createControl ? createControl(pstrClass) : nullptr;
}

LRESULT UiHostWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // Messages from WM_USER up to just below WM_APP, and every WM_COMMAND, are recorded unless
  // onPosted takes them; the private ones are marked handled with 0, while WM_COMMAND still goes
  // on to the base class.
  if ((uMsg >= WM_USER && uMsg < WM_APP) || uMsg == WM_COMMAND) {
    PostedMessage m{uMsg, wParam, lParam};
    if (!onPosted || !onPosted(m)) posted.push_back(m);
    if (uMsg != WM_COMMAND) {
      bHandled = TRUE;
      return 0;
    }
  }
  return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

bool PumpMessagesUntil(const std::function<bool()>& pred) {
  DWORD start = ::GetTickCount();
  while (!pred()) {
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap; pred is checked
    // again after pumping, so a wait that is already met does not sleep.
    if (::GetTickCount() - start > 3000) return false;
    PumpPendingMessages();
    if (!pred()) ::Sleep(5);
  }
  return true;
}

void PumpPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The kit sees each message first; only those it does not take are translated and dispatched
    // normally.
    if (!CPaintManagerUI::TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

std::vector<PostedMessage> MessagesOf(const std::vector<PostedMessage>& posted, UINT message) {
  std::vector<PostedMessage> out;
  for (const PostedMessage& m : posted) {
    if (m.message == message) out.push_back(m);
  }
  return out;
}

int CountLog(const std::vector<std::wstring>& log, const std::wstring& entry) {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

void UseShippedLanguages() {
  // Read once, by the first user of the language texts.
  if (Config::Instance()->Get(L"app/lang").empty()) Config::Instance()->Set(L"app/lang", L".\\lang\\");
}
