/*
 * Wraps the Win32 calls the program makes (message boxes, the Save dialog, starting programs,
 * listing processes, ending the process) in SystemCalls, and System() hands out either the
 * instance stored by SetSystemForTesting or a function-local static real one. The replacement
 * pointer is atomic, so it can be set and read from any thread; it is stored as given and never
 * deleted here.
 */
#include "base/systemcalls.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <atomic>

namespace {

SystemCalls& RealSystem() {
  static SystemCalls real;
  return real;
}

std::atomic<SystemCalls*> g_replacement{nullptr};

// The failed call's error, never 0.
DWORD LastError() {
  DWORD error = ::GetLastError();
  return error != 0 ? error : ERROR_GEN_FAILURE;
}

}  // namespace

int SystemCalls::ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
  return ::MessageBoxW(owner, text.c_str(), caption.c_str(), style);
}

bool SystemCalls::ShowSaveDialog(OPENFILENAMEW* request) {
  return request && ::GetSaveFileNameW(request) != FALSE;
}

bool SystemCalls::OpenWithShell(HWND owner, const std::wstring& verb, const std::wstring& file,
                                const std::wstring& parameters, int show) {
  // An empty verb or parameter string goes as null, so the shell uses the file's default verb.
  HINSTANCE result = ::ShellExecuteW(owner, verb.empty() ? nullptr : verb.c_str(), file.c_str(),
                                     parameters.empty() ? nullptr : parameters.c_str(), nullptr, show);
  // Values above 32 mean success.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

DWORD SystemCalls::StartProgram(const std::wstring& program, const std::wstring& commandLine) {
  std::wstring line = commandLine;  // CreateProcessW may write into it
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
    return LastError();
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // Both handles are closed at once: the program runs on and is not waited for.
  return 0;
}

DWORD SystemCalls::StartProgramWithShell(const std::wstring& verb, const std::wstring& file) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // The caller may end the process as soon as this returns.
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = verb.empty() ? nullptr : verb.c_str();
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ::ShellExecuteExW(&info) ? 0 : LastError();
}

std::vector<SystemCalls::RunningProcess> SystemCalls::RunningProcesses() {
  std::vector<RunningProcess> processes;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // A failed snapshot yields an empty list.
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL ok = ::Process32FirstW(snapshot, &entry); ok; ok = ::Process32NextW(snapshot, &entry)) {
    processes.push_back({entry.th32ProcessID, entry.szExeFile});
  }
  ::CloseHandle(snapshot);
  return processes;
}

UINT SystemCalls::RunCommand(const std::string& commandLine, UINT show) {
  // WinExec's result is passed on unchanged; values above 31 mean success.
  return ::WinExec(commandLine.c_str(), show);
}

// ExitProcess lets loaded modules run their detach code, while TerminateCurrentProcess below ends
// the process without it.
void SystemCalls::ExitCurrentProcess(UINT code) {
  ::ExitProcess(code);
}

void SystemCalls::TerminateCurrentProcess(UINT code) {
  ::TerminateProcess(::GetCurrentProcess(), code);
}

SystemCalls& System() {
  SystemCalls* replacement = g_replacement.load();
  // A null replacement, the starting state, falls back to the real calls.
  return replacement ? *replacement : RealSystem();
}

void SetSystemForTesting(SystemCalls* calls) {
  g_replacement.store(calls);
}
