/*
 * Puts the process on a new window station named after its process id, then gives the calling
 * thread a fresh desktop on that station.
 */
#include "tests/support/platform/private_desktop.h"

#include <windows.h>

#include <string>

bool UsePrivateDesktop() {
  std::wstring name = L"zrtest-" + std::to_wstring(::GetCurrentProcessId());
  HWINSTA station = ::CreateWindowStationW(name.c_str(), 0, WINSTA_ALL_ACCESS, nullptr);
  if (!station || !::SetProcessWindowStation(station)) return false;
  // CreateDesktopW makes the desktop on the process's current station, so the station has to be
  // set first.
  HDESK desktop = ::CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  return desktop && ::SetThreadDesktop(desktop);
}
