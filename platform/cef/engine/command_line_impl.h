/*
 * Declares the CefCommandLine implementation: one mutex guards the program, the switch list and
 * the argument list. The switches are a vector of pairs, not a map, so their order can be kept.
 * The private helpers are shared by the parsing and appending paths.
 */
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "include/cef_command_line.h"

// Command line: switches keep the order they were added in; a switch added
// again takes the new value in place.
class CommandLineImpl : public CefCommandLine {
 public:
  CommandLineImpl() {}
  static CefRefPtr<CommandLineImpl> Global();

  // Not part of the interface; once set, the Init methods, Reset, SetProgram, the Append methods
  // and PrependWrapper do nothing.
  void SetReadOnly(bool read_only);

  bool IsValid() override { return true; }
  bool IsReadOnly() override;
  CefRefPtr<CefCommandLine> Copy() override;
  void InitFromArgv(int argc, const char* const* argv) override;
  void InitFromString(const CefString& command_line) override;
  void Reset() override;
  void GetArgv(std::vector<CefString>& argv) override;
  CefString GetCommandLineString() override;
  CefString GetProgram() override;
  void SetProgram(const CefString& program) override;
  bool HasSwitches() override;
  bool HasSwitch(const CefString& name) override;
  CefString GetSwitchValue(const CefString& name) override;
  void GetSwitches(SwitchMap& switches) override;
  void AppendSwitch(const CefString& name) override;
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override;
  bool HasArguments() override;
  void GetArguments(ArgumentList& arguments) override;
  void AppendArgument(const CefString& argument) override;
  void PrependWrapper(const CefString& wrapper) override;

 private:
  // Takes m_lock itself, so InitFromArgv and InitFromString call it without holding the lock.
  void InitFromList(const std::vector<std::wstring>& argv);
  // Expects m_lock already held and a lower-cased name.
  void SetSwitch(const std::wstring& name, const std::wstring& value);

  // Guards every field below it.
  std::mutex m_lock;
  bool m_readOnly = false;
  std::wstring m_program;
  std::vector<std::pair<std::wstring, std::wstring>> m_switches;
  std::vector<std::wstring> m_arguments;
  IMPLEMENT_REFCOUNTING(CommandLineImpl);
};

// The value of "--type=" in a Windows command line, empty when absent.
std::wstring ProcessTypeOf(const std::wstring& command_line);
