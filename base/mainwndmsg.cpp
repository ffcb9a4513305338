#include "base/mainwndmsg.h"

#include <commctrl.h>

#include <atomic>
#include <utility>

#include "base/windowmessages.h"

namespace {

std::atomic<MainWindowProvider> g_provider{nullptr};

bool IsKeyDown(int key) {
  return (GetKeyState(key) & 0x8000) != 0;
}

bool CtrlHeld() {
  return IsKeyDown(VK_LCONTROL) || IsKeyDown(VK_RCONTROL);
}

bool AltHeld() {
  return IsKeyDown(VK_LMENU) || IsKeyDown(VK_RMENU);
}

WPARAM CommandWParam(UINT id) {
  return MAKEWPARAM(LOWORD(id), COMMAND_NOTIFY_CODE);
}

// The command a released key stands for, 0 for none.
UINT CommandForKeyUp(WPARAM key) {
  switch (key) {
    case 'W':
      return CtrlHeld() ? ID_CLOSE_TAB : 0;
    case 'H':
      if (CtrlHeld()) return ID_HIDE_FAVOR_BAR;
      return AltHeld() ? ID_SHOW_FAVOR_BAR : 0;
    case VK_F11:
      return ID_TOGGLE_FULLSCREEN;
    case VK_F5:
      return ID_RELOAD;
    default:
      return 0;
  }
}

bool IsCtrlWheel(UINT message, WPARAM wParam) {
  return message == WM_MOUSEWHEEL && (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0;
}

// A message already on its way to the main window is left alone: forwarding
// it would post it to the main window again, and again.
bool IsForMainWindow(HWND window) {
  return window && window == GetMainWindowHandle();
}

}  // namespace

void SetMainWindowProvider(MainWindowProvider provider) {
  g_provider.store(provider);
}

HWND GetMainWindowHandle() {
  MainWindowProvider provider = g_provider.load();
  return provider ? provider() : nullptr;
}

BOOL PostCommandToWindow(HWND window, UINT id) {
  // PostMessageW with a null window would post to the calling thread instead.
  if (!window) return FALSE;
  return PostMessageW(window, WM_COMMAND, CommandWParam(id), 0);
}

BOOL PostCommandToMainWindow(UINT id) {
  return PostCommandToWindow(GetMainWindowHandle(), id);
}

bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = GetMainWindowHandle();
  return window && PostMessageW(window, message, wParam, lParam);
}

LRESULT SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = GetMainWindowHandle();
  return window ? SendMessageW(window, message, wParam, lParam) : 0;
}

bool PostToMainThread(std::function<void()> work) {
  return PostObjectInLParamToMainWindow(WM_RUN_POSTED_WORK, 0,
                                        std::make_unique<std::function<void()>>(std::move(work)));
}

void RunPostedWork(LPARAM lParam) {
  std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
  if (work && *work) (*work)();
}

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  // A message that is only being looked at (PM_NOREMOVE) comes back later for
  // removal; acting on both would close two tabs for one Ctrl+W.
  if (code == HC_ACTION && msg && wParam == PM_REMOVE && !IsForMainWindow(msg->hwnd)) {
    bool posted = false;
    // With Alt held a released key arrives as WM_SYSKEYUP.
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) {
      UINT id = CommandForKeyUp(msg->wParam);
      if (id) posted = PostToMainWindow(WM_COMMAND, CommandWParam(id), reinterpret_cast<LPARAM>(msg->hwnd));
    } else if (IsCtrlWheel(msg->message, msg->wParam)) {
      posted = PostToMainWindow(WM_MOUSEWHEEL, msg->wParam, msg->lParam);
    }
    if (posted) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK WheelSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data) {
  if (IsCtrlWheel(message, wParam) && !IsForMainWindow(window) &&
      PostToMainWindow(WM_MOUSEWHEEL, wParam, lParam))
    return 1;
  return DefSubclassProc(window, message, wParam, lParam);
}
