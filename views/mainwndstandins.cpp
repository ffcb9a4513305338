#include "views/mainwndstandins.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "components/cautocompleditui.h"
#include "components/cbodybarui.h"
#include "platform/duilib/UIlib.h"

// The layout's own controls: the address bar and the body bar.
CControlUI* StandInWindows::CreateAddressEdit() {
  return new CAddressEditUI();
}

CControlUI* StandInWindows::CreateBodyBar() {
  return new CBodyBarUI();
}

CControlUI* StandInWindows::CreateFavorBar(CPaintManagerUI*) {
  return new CHorizontalLayoutUI();
}

bool StandInWindows::ShowMessageBox(HWND parent, const std::wstring& text, bool showCancel) {
  return MessageBoxW(parent, text.c_str(), L"", showCancel ? MB_OKCANCEL : MB_OK) == IDOK;
}

void StandInWindows::StartNewInstance(const std::wstring& parameters) {
  wchar_t path[MAX_PATH] = {};
  if (!GetModuleFileNameW(nullptr, path, MAX_PATH)) return;
  // The executable itself: the addresses are its arguments, never a command.
  ShellExecuteW(nullptr, L"open", path, parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOW);
}
