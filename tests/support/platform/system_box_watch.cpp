/*
 * Installs a thread-local hook that sees each window procedure return. When a standard
 * dialog-class window returns from WM_INITDIALOG and has the message-text control, the hook
 * reports the box's text, caption, owner, rectangle and owner state through the registered watch,
 * then posts IDOK to close it. A global pointer holds the one active watch so that the static hook
 * can reach its callback, and a second watch made while one is active installs no hook.
 */
#include "tests/support/platform/system_box_watch.h"

namespace {

// The watch the hook reports to; null while none is in place.
SystemBoxWatch* g_watch = nullptr;

}  // namespace

SystemBoxWatch::SystemBoxWatch(std::function<void(const SystemBoxSeen&)> seen) : m_seen(std::move(seen)) {
  if (g_watch) return;
  m_hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &SystemBoxWatch::Hook, nullptr, GetCurrentThreadId());
  if (m_hook) g_watch = this;
}

SystemBoxWatch::~SystemBoxWatch() {
  if (!m_hook) return;
  UnhookWindowsHookEx(m_hook);
  g_watch = nullptr;
}

LRESULT CALLBACK SystemBoxWatch::Hook(int code, WPARAM wParam, LPARAM lParam) {
  auto* call = reinterpret_cast<CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_INITDIALOG && g_watch) {
    wchar_t className[16] = {};
    GetClassNameW(call->hwnd, className, 16);
    // The system's message box shows its text in the static control
    // 0xFFFF; the system's other dialogs (the Save dialog) have none.
    if (wcscmp(className, L"#32770") == 0 && GetDlgItem(call->hwnd, 0xFFFF)) {
      SystemBoxSeen seen;
      wchar_t text[512] = {};
      GetDlgItemTextW(call->hwnd, 0xFFFF, text, 512);
      seen.text = text;
      GetWindowTextW(call->hwnd, text, 512);
      seen.caption = text;
      seen.owner = GetWindow(call->hwnd, GW_OWNER);
      GetWindowRect(call->hwnd, &seen.rect);
      seen.ownerEnabled = seen.owner && IsWindowEnabled(seen.owner);
      if (g_watch->m_seen) g_watch->m_seen(seen);
      // Posted rather than sent, so the box handles it from its own loop after initialisation has
      // finished.
      PostMessageW(call->hwnd, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
