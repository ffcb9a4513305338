#pragma once

#include <windows.h>

#include <string>

// The document mode of the IE tabs. Left to itself, the hosted WebBrowser
// control shows every page in IE7's mode; a FEATURE_BROWSER_EMULATION value
// named after the executable's file name, under the current user, makes it
// the system's IE instead, whose standards value lets a page choose its own
// mode through its doctype and X-UA-Compatible.

// The registry key, under HKEY_CURRENT_USER, that holds the value.
extern const wchar_t kBrowserEmulationKey[];

// The standards value of the IE whose version text is |version|: 11000 for
// IE 11, 10000 for IE 10, 9000 and 8000; 0 for an older or unreadable
// version. The version is read as the system writes it: "svcVersion" holds
// the real one ("11.0.9600.16428"), "Version" a compatible one in which IE
// 10 and 11 are "9.10..." and "9.11...".
DWORD BrowserEmulationValue(const std::wstring& version);

// Under |user|, gives the executable |exeName| ("zrbrowser.exe") the
// standards value of the IE that |machine| describes (in its key
// "Software\Microsoft\Internet Explorer", "svcVersion", else "Version"),
// unless a value of that name is there already, which is never
// overwritten. True when a value is there afterwards; false when none could
// be written or the system's IE is not known.
bool EnsureBrowserEmulation(HKEY machine, HKEY user, const std::wstring& exeName);
