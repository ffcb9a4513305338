#include "base/systemcalls.h"

#include <shellapi.h>

#include <atomic>

namespace {

SystemCalls& RealSystem() {
  static SystemCalls real;
  return real;
}

std::atomic<SystemCalls*> g_replacement{nullptr};

}  // namespace

int SystemCalls::ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
  return ::MessageBoxW(owner, text.c_str(), caption.c_str(), style);
}

bool SystemCalls::ShowSaveDialog(OPENFILENAMEW* request) {
  return request && ::GetSaveFileNameW(request) != FALSE;
}

bool SystemCalls::OpenWithShell(HWND owner, const std::wstring& verb, const std::wstring& file,
                                const std::wstring& parameters, int show) {
  HINSTANCE result = ::ShellExecuteW(owner, verb.empty() ? nullptr : verb.c_str(), file.c_str(),
                                     parameters.empty() ? nullptr : parameters.c_str(), nullptr, show);
  // Values above 32 mean success.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

UINT SystemCalls::RunCommand(const std::string& commandLine, UINT show) {
  return ::WinExec(commandLine.c_str(), show);
}

void SystemCalls::ExitCurrentProcess(UINT code) {
  ::ExitProcess(code);
}

void SystemCalls::TerminateCurrentProcess(UINT code) {
  ::TerminateProcess(::GetCurrentProcess(), code);
}

SystemCalls& System() {
  SystemCalls* replacement = g_replacement.load();
  return replacement ? *replacement : RealSystem();
}

void SetSystemForTesting(SystemCalls* calls) {
  g_replacement.store(calls);
}
