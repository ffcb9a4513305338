#pragma once

#include <windows.h>
// Needs the base types first.
#include <commdlg.h>

#include <string>

// The system calls whose effect reaches past the browser: a message box or
// a Save dialog the user answers, a program or shell verb started, the
// process ended. The browser's own code makes these calls through System(),
// so one table decides what answers them. Three calls stay outside the
// table: RunElevated (base/sysutils.cpp) starts its program with
// ShellExecuteExW and ShellExecuteW itself, Updater::StartReadyInstaller
// starts the installer with CreateProcessW, and the engine shows its own
// Save dialog (GetSaveFileNameW, platform/cef/engine/download_manager_impl.cpp)
// when a download is continued with its dialog asked for.
class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  // MessageBoxW: the button the user pressed (IDOK, IDCANCEL, ...).
  virtual int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);
  // GetSaveFileNameW: true when the user chose a name (in lpstrFile).
  virtual bool ShowSaveDialog(OPENFILENAMEW* request);
  // ShellExecuteW with |verb| on |file| and |parameters| (empty: none);
  // true when the shell started it.
  virtual bool OpenWithShell(HWND owner, const std::wstring& verb, const std::wstring& file,
                             const std::wstring& parameters, int show);
  // WinExec: its result, above 31 when the command started.
  virtual UINT RunCommand(const std::string& commandLine, UINT show);
  // ExitProcess: ends the process, running the DLLs' detach code.
  virtual void ExitCurrentProcess(UINT code);
  // TerminateProcess on this process: ends it at once, running nothing.
  virtual void TerminateCurrentProcess(UINT code);
};

// The table in use: the real system's, unless SetSystemForTesting replaced it.
SystemCalls& System();

// Every call above goes to |calls| instead (owned by the caller, alive until
// it is replaced); null restores the real system's.
void SetSystemForTesting(SystemCalls* calls);
