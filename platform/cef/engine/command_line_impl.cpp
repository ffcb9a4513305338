/*
 * Splits a Windows command line into program, ordered switches and plain arguments, and builds
 * text or argv lists back from them. Text goes through CommandLineToArgvW into InitFromList, which
 * takes the first entry as the program, reads "--", "-" or "/" entries as switches until a bare
 * "--", and keeps everything else as arguments. Switch names are lower-cased whenever they are
 * stored or looked up, so lookups ignore case while values keep theirs. Every public method takes
 * m_lock, and the read-only flag turns the mutators into no-ops while reads still work. The global
 * instance is built once from the process's own command line.
 */
#include "platform/cef/engine/command_line_impl.h"

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>

#include "platform/cef/engine/text_util.h"

namespace {

// Empty text returns no entries without calling CommandLineToArgvW, which on an empty string
// yields the path of the current executable.
std::vector<std::wstring> SplitCommandLine(const std::wstring& text) {
  std::vector<std::wstring> out;
  if (text.empty()) return out;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(text.c_str(), &argc);
  if (!argv) return out;
  for (int i = 0; i < argc; ++i) out.push_back(argv[i]);
  LocalFree(argv);
  return out;
}

// Text is returned unchanged when non-empty and free of space, tab and quote; otherwise it is
// wrapped in quotes with each inner quote backslash-escaped, so a"b becomes "a\"b" and an empty
// string becomes "".
std::wstring Quote(const std::wstring& s) {
  if (!s.empty() && s.find_first_of(L" \t\"") == std::wstring::npos) return s;
  std::wstring out = L"\"";
  for (wchar_t c : s) {
    if (c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

// "--name=value", "-name", "/name": true with name (lower case) and value.
bool ParseSwitch(const std::wstring& arg, std::wstring* name, std::wstring* value) {
  size_t skip = 0;
  if (arg.compare(0, 2, L"--") == 0)
    skip = 2;
  else if (!arg.empty() && (arg[0] == L'-' || arg[0] == L'/'))
    skip = 1;
  // A lone "-", "--" or "/" is not a switch and stays an argument. The name ends at the first '=',
  // so "--a=b=c" gives name a and value b=c, and "/Foo=Bar" gives foo and Bar; "--=x" has an empty
  // name and returns false.
  if (skip == 0 || arg.size() <= skip) return false;
  std::wstring body = arg.substr(skip);
  size_t eq = body.find(L'=');
  *name = text_util::ToLower(body.substr(0, eq));
  *value = eq == std::wstring::npos ? std::wstring() : body.substr(eq + 1);
  return !name->empty();
}

}  // namespace

// Skips the program entry and stops at the first bare "--"; the first type switch wins. Its name
// is lower-cased, so "--TYPE=x" also matches and returns x.
std::wstring ProcessTypeOf(const std::wstring& command_line) {
  std::vector<std::wstring> argv = SplitCommandLine(command_line);
  for (size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == L"--") break;
    std::wstring name, value;
    if (ParseSwitch(argv[i], &name, &value) && name == L"type") return value;
  }
  return std::wstring();
}

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  return new CommandLineImpl();
}

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  return CommandLineImpl::Global().get();
}

// The static is initialised once, on first call, from GetCommandLineW.
CefRefPtr<CommandLineImpl> CommandLineImpl::Global() {
  static CefRefPtr<CommandLineImpl> global = [] {
    CefRefPtr<CommandLineImpl> c = new CommandLineImpl();
    c->InitFromString(GetCommandLineW());
    return c;
  }();
  return global;
}

void CommandLineImpl::SetReadOnly(bool read_only) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_readOnly = read_only;
}

bool CommandLineImpl::IsReadOnly() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_readOnly;
}

// The read-only flag is not copied, so the copy can always be changed.
CefRefPtr<CefCommandLine> CommandLineImpl::Copy() {
  CefRefPtr<CommandLineImpl> copy = new CommandLineImpl();
  std::lock_guard<std::mutex> guard(m_lock);
  copy->m_program = m_program;
  copy->m_switches = m_switches;
  copy->m_arguments = m_arguments;
  return copy.get();
}

// Ignored when read-only. Only the first bare "--" ends the switches and is itself dropped; a
// later "--" becomes an argument. A repeated switch keeps its first position and takes the last
// value through SetSwitch, which runs here with m_lock held.
void CommandLineImpl::InitFromList(const std::vector<std::wstring>& argv) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_readOnly) return;
  m_program.clear();
  m_switches.clear();
  m_arguments.clear();
  bool switchesDone = false;
  for (size_t i = 0; i < argv.size(); ++i) {
    if (i == 0) {
      m_program = argv[0];
      continue;
    }
    std::wstring name, value;
    if (!switchesDone && argv[i] == L"--") {
      switchesDone = true;
    } else if (!switchesDone && ParseSwitch(argv[i], &name, &value)) {
      SetSwitch(name, value);
    } else {
      m_arguments.push_back(argv[i]);
    }
  }
}

void CommandLineImpl::InitFromArgv(int argc, const char* const* argv) {
  std::vector<std::wstring> list;
  // A null entry becomes an empty string, so argc entries are always kept.
  for (int i = 0; i < argc; ++i) list.push_back(text_util::FromUtf8(argv[i] ? argv[i] : ""));
  InitFromList(list);
}

void CommandLineImpl::InitFromString(const CefString& command_line) {
  InitFromList(SplitCommandLine(command_line.ToWString()));
}

// Switches and arguments are dropped but the program is kept.
void CommandLineImpl::Reset() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_readOnly) return;
  m_switches.clear();
  m_arguments.clear();
}

void CommandLineImpl::GetArgv(std::vector<CefString>& argv) {
  std::lock_guard<std::mutex> guard(m_lock);
  argv.clear();
  argv.push_back(m_program);
  // No quoting here: each entry is already one argument. A switch with an empty value comes back
  // as just "--name".
  for (auto& s : m_switches) argv.push_back(L"--" + s.first + (s.second.empty() ? L"" : L"=" + s.second));
  for (auto& a : m_arguments) argv.push_back(a);
}

// Switch names are written bare and only values and arguments are quoted, so --dir=a b comes back
// as --dir="a b".
CefString CommandLineImpl::GetCommandLineString() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::wstring out = Quote(m_program);
  for (auto& s : m_switches) {
    out += L" --" + s.first;
    if (!s.second.empty()) out += L"=" + Quote(s.second);
  }
  for (auto& a : m_arguments) out += L" " + Quote(a);
  return out;
}

CefString CommandLineImpl::GetProgram() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_program;
}

void CommandLineImpl::SetProgram(const CefString& program) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_readOnly) m_program = program.ToWString();
}

bool CommandLineImpl::HasSwitches() {
  std::lock_guard<std::mutex> guard(m_lock);
  return !m_switches.empty();
}

bool CommandLineImpl::HasSwitch(const CefString& name) {
  // The name is lower-cased to match how switches are stored; the switch list is scanned in order.
  std::wstring key = text_util::ToLower(name.ToWString());
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& s : m_switches)
    if (s.first == key) return true;
  return false;
}

CefString CommandLineImpl::GetSwitchValue(const CefString& name) {
  std::wstring key = text_util::ToLower(name.ToWString());
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& s : m_switches)
    if (s.first == key) return s.second;
  return CefString();
}

// Replaces the caller's map with the stored switches.
void CommandLineImpl::GetSwitches(SwitchMap& switches) {
  std::lock_guard<std::mutex> guard(m_lock);
  switches.clear();
  for (auto& s : m_switches) switches[s.first] = s.second;
}

// The caller must hold m_lock and pass a lower-cased name; an existing switch keeps its place and
// gets the new value.
void CommandLineImpl::SetSwitch(const std::wstring& name, const std::wstring& value) {
  for (auto& s : m_switches) {
    if (s.first == name) {
      s.second = value;
      return;
    }
  }
  m_switches.emplace_back(name, value);
}

void CommandLineImpl::AppendSwitch(const CefString& name) {
  AppendSwitchWithValue(name, CefString());
}

void CommandLineImpl::AppendSwitchWithValue(const CefString& name, const CefString& value) {
  // Lower-cased before taking the lock; an empty name is ignored, and an existing switch of that
  // name gets the new value.
  std::wstring key = text_util::ToLower(name.ToWString());
  if (key.empty()) return;
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_readOnly) SetSwitch(key, value.ToWString());
}

bool CommandLineImpl::HasArguments() {
  std::lock_guard<std::mutex> guard(m_lock);
  return !m_arguments.empty();
}

void CommandLineImpl::GetArguments(ArgumentList& arguments) {
  std::lock_guard<std::mutex> guard(m_lock);
  arguments.clear();
  for (auto& a : m_arguments) arguments.push_back(a);
}

void CommandLineImpl::AppendArgument(const CefString& argument) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_readOnly) m_arguments.push_back(argument.ToWString());
}

// The wrapper's first word becomes the program, and its other words go in front of the old program
// and the old arguments; switches stay put. Example: wrapper "dbg -x" on program app.exe with
// argument a gives program dbg and arguments -x, app.exe, a. Note that "-x" stays an argument here
// instead of being parsed as a switch.
void CommandLineImpl::PrependWrapper(const CefString& wrapper) {
  std::vector<std::wstring> parts = SplitCommandLine(wrapper.ToWString());
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_readOnly || parts.empty()) return;
  std::vector<std::wstring> args(parts.begin() + 1, parts.end());
  args.push_back(m_program);
  args.insert(args.end(), m_arguments.begin(), m_arguments.end());
  m_program = parts[0];
  m_arguments = args;
}
