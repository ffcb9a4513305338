#include "core/commandline.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

StartupCommandLine ParseStartupArguments(const std::vector<std::wstring>& args) {
  StartupCommandLine result;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (arg == L"-noupdate") {
      result.installPendingUpdate = false;
    } else if (arg == L"-url") {
      if (i + 1 < args.size()) {
        result.startUrls.push_back(args[i + 1]);
        result.installPendingUpdate = false;
        ++i;
      }
    } else if (arg == L"-setasdefault") {
      result.openDefaultApps = true;
    } else {
      result.startUrls.push_back(arg);
      result.installPendingUpdate = false;
    }
  }
  return result;
}

StartupCommandLine ParseStartupCommandLine(const wchar_t* commandLine) {
  std::vector<std::wstring> args;
  int argc = 0;
  // An empty text would make the system split the program's own path instead.
  if (commandLine && *commandLine) {
    LPWSTR* argv = CommandLineToArgvW(commandLine, &argc);
    if (argv) {
      for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
      LocalFree(argv);
    }
  }
  return ParseStartupArguments(args);
}
