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
// Does |act|, and again every few seconds while |done| does not hold: a
// click may come before the page view is laid out. False when |done| never
// holds.
bool RepeatUntil(const std::function<void()>& act, const std::function<bool()>& done);
// Clicks the client point |at| of the page view |mainWindow| shows, and
// again every few seconds while |done| does not hold; false when there is
// no page view or |done| never holds.
bool ClickPageUntil(HWND mainWindow, POINT at, const std::function<bool()>& done);
// The rows |sql| selects from the open database, each row's columns joined
// by '|' (NULL as empty text).
std::vector<std::wstring> StoredRows(const char* sql);
// The `url` column of the open database's history, oldest first.
std::vector<std::wstring> HistoryUrls();

// The text of a window, of this or another process.
std::wstring WindowTextOf(HWND window);
// Waits until the process |pid| shows a top-level window of the class
// |className|; null when none shows within a generous time.
HWND AwaitShownWindowOf(DWORD pid, const wchar_t* className);
// The edit of the system save dialog's file-name box (cmb13: an edit inside
// a combo box, or inside the combo box of an extended one); null when there
// is none yet.
HWND FileNameEdit(HWND dialog);
// |text| typed into the program's address bar |edit| over what it shows,
// then Enter.
void TypeAddress(HWND edit, const std::wstring& text);
