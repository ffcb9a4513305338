#pragma once

#include <string>
#include <vector>

// What the browser's own command line asks of a start. Engine sub-processes
// never get here: their switches are read by the engine.
struct StartupCommandLine {
  // Addresses to open, in command-line order.
  std::vector<std::wstring> startUrls;
  // A downloaded update may be installed instead of starting the browser.
  bool installPendingUpdate = true;
  // Open the system's default-apps settings and end.
  bool openDefaultApps = false;
};

// Reads the arguments after the program name. Switches are compared exactly
// (case-sensitive, whole argument): "-noupdate", "-url <address>" and
// "-setasdefault"; every other argument is an address. "-url" without a
// following argument is ignored.
StartupCommandLine ParseStartupArguments(const std::vector<std::wstring>& args);

// Splits a whole command line the way the system does (the first element is
// the program) and parses what follows the program name.
StartupCommandLine ParseStartupCommandLine(const wchar_t* commandLine);
