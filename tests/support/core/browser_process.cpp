/*
 * Starts the browser as a child process with its own APPDATA and on the test's desktop, then waits
 * for it to exit or show a window, and ends it. Start fills m_info, which the other methods read.
 * WaitForWindow, ShownWindowOf and ShownChildOf share FindWindowOf, which reports back through a
 * WindowSearch passed as the enumeration's LPARAM. Terminate, which the destructor also runs,
 * closes the handles and clears m_info.
 */
#include "tests/support/core/browser_process.h"

#include <vector>

namespace {

// The current environment with APPDATA replaced by |appData|.
std::vector<wchar_t> EnvironmentWith(const std::wstring& appData) {
  std::vector<wchar_t> block;
  wchar_t* env = GetEnvironmentStringsW();
  for (const wchar_t* entry = env; entry && *entry; entry += wcslen(entry) + 1) {
    // Environment names are case-insensitive, so every APPDATA entry, whatever its case, is
    // dropped and the new one is the only one.
    if (_wcsnicmp(entry, L"APPDATA=", 8) == 0) continue;
    block.insert(block.end(), entry, entry + wcslen(entry) + 1);
  }
  if (env) FreeEnvironmentStringsW(env);
  std::wstring own = L"APPDATA=" + appData;
  // The copy includes its NUL, and the extra NUL after it ends the block, as a
  // CREATE_UNICODE_ENVIRONMENT block needs.
  block.insert(block.end(), own.c_str(), own.c_str() + own.size() + 1);
  block.push_back(L'\0');
  return block;
}

// The calling thread's window station and desktop as "station\\desktop";
// empty when either has no name.
std::wstring CurrentDesktopName() {
  auto nameOf = [](HANDLE object) {
    wchar_t name[256] = {};
    DWORD needed = 0;
    if (!object ||
        !GetUserObjectInformationW(object, UOI_NAME, name, sizeof(name) - sizeof(wchar_t), &needed))
      return std::wstring();
    return std::wstring(name);
  };
  std::wstring station = nameOf(GetProcessWindowStation());
  std::wstring desktop = nameOf(GetThreadDesktop(GetCurrentThreadId()));
  // When either name is unknown, lpDesktop stays unset and the child gets the default desktop.
  if (station.empty() || desktop.empty()) return std::wstring();
  return station + L"\\" + desktop;
}

// A shown window of the class |className|; of the process |pid| unless 0.
struct WindowSearch {
  DWORD pid;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  // A pid of 0 matches windows of any process.
  if ((!search->pid || pid == search->pid) && wcscmp(name, search->className) == 0 &&
      IsWindowVisible(window)) {
    search->found = window;
    // Returning FALSE stops the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BrowserProcess::~BrowserProcess() {
  Terminate();
}

bool BrowserProcess::Start(const std::wstring& exePath, const std::wstring& arguments,
                           const std::wstring& appData) {
  // Keeps everything up to and including the last backslash; C:\b\x.exe gives C:\b\.
  std::wstring folder = exePath.substr(0, exePath.rfind(L'\\') + 1);
  std::wstring commandLine = L"\"" + exePath + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  // CreateProcessW may write into its command line, so it gets a writable copy ending in NUL.
  std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back(L'\0');
  std::vector<wchar_t> env = EnvironmentWith(appData);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  std::wstring desktop = CurrentDesktopName();
  // Naming the station and desktop makes the child's windows appear where the test's thread is.
  if (!desktop.empty()) si.lpDesktop = &desktop[0];
  return CreateProcessW(exePath.c_str(), mutableLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, env.data(), folder.c_str(), &si, &m_info) != FALSE;
}

bool BrowserProcess::WaitForExit(DWORD ms, DWORD* exitCode) {
  if (!m_info.hProcess) return false;
  // Both a timeout and a failed wait give false.
  if (WaitForSingleObject(m_info.hProcess, ms) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(m_info.hProcess, exitCode);
  return true;
}

HWND BrowserProcess::WaitForWindow(const wchar_t* className, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    WindowSearch search = {m_info.dwProcessId, className, nullptr};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    // Unsigned subtraction keeps the elapsed time correct when the tick counter wraps.
    if (GetTickCount() - start > ms) return nullptr;
    // The wait on the process is also the 100 ms pause between polls; a process that exits ends
    // the search with null.
    if (m_info.hProcess && WaitForSingleObject(m_info.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
  }
}

void BrowserProcess::Terminate() {
  if (!m_info.hProcess) return;
  // Only a process that still runs is killed, with exit code 1, then given up to 10 seconds to
  // end.
  if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(m_info.hProcess, 1);
    WaitForSingleObject(m_info.hProcess, 10000);
  }
  CloseHandle(m_info.hProcess);
  CloseHandle(m_info.hThread);
  // After clearing, later calls, including the destructor's, return at once.
  m_info = {};
}

std::wstring TestProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.rfind(L'\\') + 1);
}

HWND ShownWindowOf(DWORD pid, const wchar_t* className) {
  WindowSearch search = {pid, className, nullptr};
  EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ShownChildOf(HWND parent, const wchar_t* className) {
  WindowSearch search = {0, className, nullptr};
  // EnumChildWindows visits all descendants, not only direct children, of any process.
  EnumChildWindows(parent, FindWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
