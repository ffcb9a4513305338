/*
 * Stands up a real window as the browser's main window for tests: a file-scope handle feeds the
 * main-window provider, and the static procedure runs browser events through
 * WebClient::HandleBrowserEvent, records other private messages on the instance and runs posted
 * work. The destructor unregisters the provider first, then drains queued events and work before
 * destroying the window.
 */
#include "tests/core/event_window.h"

#include <algorithm>

#include "base/mainwndmsg.h"
#include "base/windowmessages.h"
#include "core/browserevent.h"
#include "core/webclient.h"

namespace {

const wchar_t kClass[] = L"ZRTestEventWindow";
HWND g_window = nullptr;

HWND CurrentWindow() {
  return g_window;
}

}  // namespace

EventWindow::EventWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  m_window = CreateWindowExW(0, kClass, L"main window", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  // The static Proc finds this instance through the user data; until it is set, self is null and
  // messages are not recorded.
  SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  g_window = m_window;
  SetMainWindowProvider(&CurrentWindow);
}

EventWindow::~EventWindow() {
  SetMainWindowProvider(nullptr);
  g_window = nullptr;
  // Events and work still queued are run, so that nothing they carry leaks.
  MSG msg;
  for (UINT carrier : {static_cast<UINT>(WM_CEF_BROWSER_EVENT), static_cast<UINT>(WM_RUN_POSTED_WORK)}) {
    while (PeekMessageW(&msg, m_window, carrier, carrier, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DestroyWindow(m_window);
}

int EventWindow::Count(UINT message) const {
  return static_cast<int>(std::count(m_messages.begin(), m_messages.end(), message));
}

LRESULT CALLBACK EventWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CEF_BROWSER_EVENT) {
    WebClient::HandleBrowserEvent(wParam, lParam);
    return 0;
  }
  // Browser events returned above, so they never enter m_messages; posted work is recorded before
  // it runs.
  if (message >= WM_USER && message < WM_APP) {
    auto* self = reinterpret_cast<EventWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) self->m_messages.push_back(message);
    if (message == WM_RUN_POSTED_WORK) RunPostedWork(lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
