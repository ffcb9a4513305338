/*
 * Records every system call the code under test makes and answers it from the public answer fields
 * or from the matching on… callback. The constructor installs the object with SetSystemForTesting
 * and the destructor removes it, so exactly the calls made in between land here. Each call appends
 * its record under m_lock and releases the lock before running its callback. A callback may
 * therefore read the records or make further calls without deadlock. The getters return copies,
 * and Clear resets records and counters but leaves answers and callbacks as they are.
 */
#include "tests/support/base/fake_system.h"

FakeSystem::FakeSystem() {
  SetSystemForTesting(this);
}

FakeSystem::~FakeSystem() {
  SetSystemForTesting(nullptr);
}

// A fresh SystemCalls is the real implementation, not this fake; throughShell picks which of its
// two start methods runs.
DWORD FakeSystem::StartForReal(const ProgramStart& start) {
  SystemCalls real;
  return start.throughShell ? real.StartProgramWithShell(start.verb, start.program)
                            : real.StartProgram(start.program, start.commandLine);
}

std::vector<FakeSystem::Message> FakeSystem::Messages() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_messages;
}

std::vector<FakeSystem::SaveDialog> FakeSystem::SaveDialogs() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_saveDialogs;
}

std::vector<FakeSystem::ShellCall> FakeSystem::ShellCalls() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_shellCalls;
}

std::vector<std::string> FakeSystem::Commands() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_commands;
}

std::vector<FakeSystem::ProgramStart> FakeSystem::ProgramStarts() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_programStarts;
}

int FakeSystem::Exits() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_exits;
}

int FakeSystem::Terminations() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_terminations;
}

void FakeSystem::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_messages.clear();
  m_saveDialogs.clear();
  m_shellCalls.clear();
  m_commands.clear();
  m_programStarts.clear();
  m_exits = 0;
  m_terminations = 0;
}

int FakeSystem::ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
  Message message{owner, text, caption, style};
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_messages.push_back(message);
  }
  return onMessage ? onMessage(message) : messageAnswer;
}

bool FakeSystem::ShowSaveDialog(OPENFILENAMEW* request) {
  if (!request) return false;
  SaveDialog dialog;
  dialog.owner = request->hwndOwner;
  dialog.flags = request->Flags;
  // The filter is a series of NUL-terminated strings ended by an empty one; for example
  // "Text\0*.txt\0\0" is recorded as "Text|*.txt".
  for (const wchar_t* text = request->lpstrFilter; text && *text; text += wcslen(text) + 1)
    dialog.filter += (dialog.filter.empty() ? L"" : L"|") + std::wstring(text);
  // lpstrFile holds the suggested name on entry and is read here, before an answer overwrites it.
  if (request->lpstrFile) dialog.suggestedName = request->lpstrFile;
  if (request->lpstrDefExt) dialog.defaultExtension = request->lpstrDefExt;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_saveDialogs.push_back(dialog);
  }
  // The dialog is recorded before the callback runs, so the record shows the request as the caller
  // made it.
  if (onSaveDialog) return onSaveDialog(request);
  // The dialog cancels when saveAnswer is empty or, together with its terminator, does not fit in
  // nMaxFile characters; a 260-character buffer takes at most 259.
  if (saveAnswer.empty() || saveAnswer.size() >= request->nMaxFile) return false;
  // std::wstring::copy writes no terminator, so the next line adds it.
  saveAnswer.copy(request->lpstrFile, saveAnswer.size());
  request->lpstrFile[saveAnswer.size()] = L'\0';
  return true;
}

bool FakeSystem::OpenWithShell(HWND owner, const std::wstring& verb, const std::wstring& file,
                               const std::wstring& parameters, int show) {
  ShellCall call{owner, verb, file, parameters, show};
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_shellCalls.push_back(call);
  }
  return onShell ? onShell(call) : shellAnswer;
}

DWORD FakeSystem::StartProgram(const std::wstring& program, const std::wstring& commandLine) {
  // A plain start has no shell and an empty verb.
  ProgramStart start{false, L"", program, commandLine};
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_programStarts.push_back(start);
  }
  return onStart ? onStart(start) : startAnswer;
}

DWORD FakeSystem::StartProgramWithShell(const std::wstring& verb, const std::wstring& file) {
  // A shell start stores the file as the program and leaves the command line empty.
  ProgramStart start{true, verb, file, L""};
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_programStarts.push_back(start);
  }
  // Without onStart, shell starts answer from shellStartAnswer, a default separate from
  // startAnswer.
  return onStart ? onStart(start) : shellStartAnswer;
}

std::vector<SystemCalls::RunningProcess> FakeSystem::RunningProcesses() {
  std::lock_guard<std::mutex> hold(m_lock);
  // Returns a copy of the public processes field, taken under the lock.
  return processes;
}

UINT FakeSystem::RunCommand(const std::string& commandLine, UINT show) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_commands.push_back(commandLine);
  }
  return onCommand ? onCommand(commandLine, show) : commandAnswer;
}

// Only counts the call and notifies onEnd; the process keeps running, so the caller's code goes on
// after this returns.
void FakeSystem::ExitCurrentProcess(UINT code) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_exits;
  }
  if (onEnd) onEnd(code);
}

// Behaves like ExitCurrentProcess but adds to a separate counter.
void FakeSystem::TerminateCurrentProcess(UINT code) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_terminations;
  }
  if (onEnd) onEnd(code);
}
