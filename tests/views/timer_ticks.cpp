/*
 * Counts timer ticks with a WH_GETMESSAGE hook on the constructing thread. The counter publishes
 * itself in one global that the static hook reads, and it clears that global on destruction.
 */
#include "tests/views/timer_ticks.h"

#include <cwchar>

namespace {

TimerTicks* g_ticks = nullptr;

}  // namespace

TimerTicks::TimerTicks(const wchar_t* windowClass, UINT_PTR id) : m_class(windowClass), m_id(id) {
  g_ticks = this;
  m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, &TimerTicks::Hook, nullptr, ::GetCurrentThreadId());
}

TimerTicks::~TimerTicks() {
  if (m_hook) ::UnhookWindowsHookEx(m_hook);
  g_ticks = nullptr;
}

LRESULT CALLBACK TimerTicks::Hook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  // Only removed messages count, so a peek that leaves a tick queued is not counted twice.
  if (code == HC_ACTION && wParam == PM_REMOVE && g_ticks && msg->message == WM_TIMER &&
      msg->wParam == g_ticks->m_id && msg->hwnd) {
    wchar_t name[64] = {};
    ::GetClassNameW(msg->hwnd, name, 64);
    if (wcscmp(name, g_ticks->m_class) == 0) ++g_ticks->m_count;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
