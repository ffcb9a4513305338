/*
 * Gives the calling thread a new desktop, named after the process id, on the process's current
 * window station.
 */
#include "tests/support/private_desktop.h"

#include <windows.h>

#include <string>

bool UsePrivateDesktop() {
  std::wstring name = L"zrtest-" + std::to_wstring(::GetCurrentProcessId());
  HDESK desktop = ::CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  return desktop && ::SetThreadDesktop(desktop);
}
