#pragma once

#include <windows.h>

#include <string>

// The real browser program started as a child process for a test: its own
// command line, and its own data folder through APPDATA in its environment.
// The process is ended when the object goes away, if it still runs.
class BrowserProcess {
 public:
  BrowserProcess() = default;
  ~BrowserProcess();
  BrowserProcess(const BrowserProcess&) = delete;
  BrowserProcess& operator=(const BrowserProcess&) = delete;

  // Starts |exePath| with |arguments| in the executable's folder, with
  // APPDATA set to |appData| (the rest of the environment inherited), on
  // the calling thread's window station and desktop.
  bool Start(const std::wstring& exePath, const std::wstring& arguments, const std::wstring& appData);
  // Waits for the process to end; false when it still runs after |ms|.
  bool WaitForExit(DWORD ms, DWORD* exitCode);
  // The first visible top-level window of class |className| owned by the
  // process, polled until |ms| have passed; null when none appeared.
  HWND WaitForWindow(const wchar_t* className, DWORD ms);
  void Terminate();
  DWORD Id() const { return m_info.dwProcessId; }

 private:
  PROCESS_INFORMATION m_info = {};
};

// The folder of the running test program, with a trailing backslash (the
// build's bin folder, where the browser and its files are).
std::wstring TestProgramFolder();
// A shown top-level window of the class |className|, of the process |pid|
// (of any when 0); null when there is none.
HWND ShownWindowOf(DWORD pid, const wchar_t* className);
// A shown window of the class |className| anywhere below |parent|.
HWND ShownChildOf(HWND parent, const wchar_t* className);
