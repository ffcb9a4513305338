#pragma once

#include <windows.h>
// Needs the base types first.
#include <commdlg.h>

#include <string>
#include <vector>

// CreateProcessW's error for a program that asks for administrator rights
// (ERROR_ELEVATION_REQUIRED, which the build's system headers do not name).
constexpr DWORD kErrorElevationRequired = 740;

// The system calls whose effect reaches past the browser: a message box or
// a Save dialog the user answers, a program or shell verb started, the
// processes listed, the process ended. The browser's own code makes these
// calls through System(), so one table decides what answers them. Two calls
// stay outside the table: RunElevated (base/sysutils.cpp) starts its program
// with ShellExecuteExW and ShellExecuteW itself, and the engine shows its own
// Save dialog (GetSaveFileNameW, platform/cef/engine/download_manager_impl.cpp)
// when a download is continued with its dialog asked for.
class SystemCalls {
 public:
  struct RunningProcess {
    DWORD id = 0;
    // The executable's file name, without its folder.
    std::wstring exeName;
  };

  virtual ~SystemCalls() = default;

  // MessageBoxW: the button the user pressed (IDOK, IDCANCEL, ...).
  virtual int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);
  // GetSaveFileNameW: true when the user chose a name (in lpstrFile).
  virtual bool ShowSaveDialog(OPENFILENAMEW* request);
  // ShellExecuteW with |verb| on |file| and |parameters| (empty: none);
  // true when the shell started it.
  virtual bool OpenWithShell(HWND owner, const std::wstring& verb, const std::wstring& file,
                             const std::wstring& parameters, int show);
  // CreateProcessW of |program| with the whole |commandLine| (the program's
  // own name first); the new process's handles are closed at once. 0 when it
  // runs, else the system's error (kErrorElevationRequired when the program
  // asks for administrator rights).
  virtual DWORD StartProgram(const std::wstring& program, const std::wstring& commandLine);
  // ShellExecuteExW with |verb| on the program |file|, no parameters, shown
  // normally; it returns once the shell has started the program (after the
  // system's elevation prompt, for "runas"). 0 when it runs, else the
  // system's error (ERROR_CANCELLED when the user declined the prompt).
  virtual DWORD StartProgramWithShell(const std::wstring& verb, const std::wstring& file);
  // The processes that run now (CreateToolhelp32Snapshot); empty when no
  // snapshot can be taken.
  virtual std::vector<RunningProcess> RunningProcesses();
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
