#pragma once

#include <windows.h>

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

// What the end-to-end tests that start the real program share: a copy of
// the program and what ships beside it, pointed at a web API on this
// machine.

// An HTML page titled |title| for LocalService::Program.
Json::Value HtmlPage(const std::string& title);
// The build's settings with the web API at |apiUrl| (ending with '/').
bool WriteProgramSettings(const std::wstring& path, const std::wstring& apiUrl);
// The program and what ships beside it in |folder|, with those settings.
bool MakeProgramCopy(const std::wstring& folder, const std::wstring& apiUrl);
// Waits (seeing nothing of the program's work) until |done| holds; false
// when it does not within a generous time.
bool WaitFor(const std::function<bool()>& done);
// The `url` column of the open database's history, oldest first.
std::vector<std::wstring> HistoryUrls();

// The text of a window, of this or another process.
std::wstring WindowTextOf(HWND window);
// |text| typed into the program's address bar |edit| over what it shows,
// then Enter.
void TypeAddress(HWND edit, const std::wstring& text);
