#include "core/browseremulation.h"

#include <cwchar>

const wchar_t kBrowserEmulationKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

namespace {

const wchar_t kInternetExplorerKey[] = L"Software\\Microsoft\\Internet Explorer";

// The number |text| starts with at |*pos|, moving past it and one dot; -1
// when no digit stands there.
long NextNumber(const std::wstring& text, size_t* pos) {
  size_t start = *pos;
  long value = 0;
  while (*pos < text.size() && text[*pos] >= L'0' && text[*pos] <= L'9' && value < 100000)
    value = value * 10 + (text[(*pos)++] - L'0');
  if (*pos == start) return -1;
  if (*pos < text.size() && text[*pos] == L'.') ++*pos;
  return value;
}

// A text value of |key|; empty when it is missing or not text.
std::wstring ReadText(HKEY key, const wchar_t* name) {
  wchar_t buffer[64] = {};
  DWORD type = 0, bytes = sizeof(buffer) - sizeof(wchar_t);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::wstring();
  return std::wstring(buffer, wcsnlen(buffer, bytes / sizeof(wchar_t)));
}

// The system's IE version: its real version, else its compatible one.
std::wstring SystemIeVersion(HKEY machine) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(machine, kInternetExplorerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::wstring();
  std::wstring version = ReadText(key, L"svcVersion");
  if (BrowserEmulationValue(version) == 0) version = ReadText(key, L"Version");
  RegCloseKey(key);
  return version;
}

}  // namespace

DWORD BrowserEmulationValue(const std::wstring& version) {
  size_t pos = 0;
  long major = NextNumber(version, &pos);
  long minor = NextNumber(version, &pos);
  // IE 10 and 11 write "9.10..." and "9.11..." as their compatible version.
  if (major == 9 && minor >= 10) major = minor;
  if (major >= 11) return 11000;
  if (major >= 8) return static_cast<DWORD>(major) * 1000;
  return 0;
}

bool EnsureBrowserEmulation(HKEY machine, HKEY user, const std::wstring& exeName) {
  if (exeName.empty()) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExW(user, kBrowserEmulationKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return false;
  bool present = RegQueryValueExW(key, exeName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  if (!present) {
    DWORD value = BrowserEmulationValue(SystemIeVersion(machine));
    present =
        value != 0 && RegSetValueExW(key, exeName.c_str(), 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&value), sizeof(value)) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return present;
}
