#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/systemcalls.h"

// The system-call table for tests: from construction to destruction every
// message box, Save dialog, started program, process list and process end
// goes here. Each call is recorded and answered from the fields below (or
// from its |on…| function, when set); nothing reaches the system, and the
// process ends return. A test that wants a program really started answers
// |onStart| with StartForReal.
class FakeSystem : public SystemCalls {
 public:
  struct Message {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT style = 0;
  };
  struct SaveDialog {
    HWND owner = nullptr;
    DWORD flags = 0;
    // The filter's texts and patterns joined with '|'.
    std::wstring filter;
    std::wstring suggestedName;
    std::wstring defaultExtension;
  };
  struct ShellCall {
    HWND owner = nullptr;
    std::wstring verb;
    std::wstring file;
    std::wstring parameters;
    int show = 0;
  };
  struct ProgramStart {
    // A StartProgramWithShell call, with its verb (and no command line).
    bool throughShell = false;
    std::wstring verb;
    std::wstring program;
    std::wstring commandLine;
  };

  FakeSystem();
  ~FakeSystem() override;

  // The real system's start of |start|, for an |onStart| that lets a
  // program really run.
  static DWORD StartForReal(const ProgramStart& start);
  FakeSystem(const FakeSystem&) = delete;
  FakeSystem& operator=(const FakeSystem&) = delete;

  // ---- Answers ----
  int messageAnswer = IDOK;
  // The path the Save dialog answers with; empty: the user cancels.
  std::wstring saveAnswer;
  bool shellAnswer = true;
  UINT commandAnswer = 33;
  // StartProgram's and StartProgramWithShell's: 0 (started) or an error.
  DWORD startAnswer = 0;
  DWORD shellStartAnswer = 0;
  // The running processes; none by default.
  std::vector<RunningProcess> processes;
  // When set, each answers its call instead of the field above (the call is
  // recorded first).
  std::function<int(const Message&)> onMessage;
  std::function<bool(OPENFILENAMEW*)> onSaveDialog;
  std::function<bool(const ShellCall&)> onShell;
  std::function<UINT(const std::string& commandLine, UINT show)> onCommand;
  // Answers both kinds of program start.
  std::function<DWORD(const ProgramStart&)> onStart;
  std::function<void(UINT code)> onEnd;

  // ---- What was called, in order ----
  std::vector<Message> Messages();
  std::vector<SaveDialog> SaveDialogs();
  std::vector<ShellCall> ShellCalls();
  std::vector<std::string> Commands();
  // StartProgram and StartProgramWithShell calls, in order.
  std::vector<ProgramStart> ProgramStarts();
  // ExitCurrentProcess and TerminateCurrentProcess calls.
  int Exits();
  int Terminations();
  void Clear();

  int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) override;
  bool ShowSaveDialog(OPENFILENAMEW* request) override;
  bool OpenWithShell(HWND owner, const std::wstring& verb, const std::wstring& file,
                     const std::wstring& parameters, int show) override;
  DWORD StartProgram(const std::wstring& program, const std::wstring& commandLine) override;
  DWORD StartProgramWithShell(const std::wstring& verb, const std::wstring& file) override;
  std::vector<RunningProcess> RunningProcesses() override;
  UINT RunCommand(const std::string& commandLine, UINT show) override;
  void ExitCurrentProcess(UINT code) override;
  void TerminateCurrentProcess(UINT code) override;

 private:
  std::mutex m_lock;
  std::vector<Message> m_messages;
  std::vector<SaveDialog> m_saveDialogs;
  std::vector<ShellCall> m_shellCalls;
  std::vector<std::string> m_commands;
  std::vector<ProgramStart> m_programStarts;
  int m_exits = 0;
  int m_terminations = 0;
};
