#pragma once

#include <string>
#include <vector>

// The browser's own command line: what it asks of a start, and how the
// browser writes one for a new instance of itself.

// What the browser's own command line asks of a start. Engine sub-processes
// never get here: their switches are read by the engine.
struct StartupCommandLine {
  // Addresses to open, in command-line order, each with a scheme as a typed
  // address gets one (AddressWithScheme).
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

// |arg| quoted so that the system's command-line splitting gives back exactly
// |arg| as one argument, whatever quotes, backslashes or spaces it holds.
std::wstring QuoteCommandLineArgument(const std::wstring& arg);

// The parameter that gives a new browser instance |url| as its start address:
// the address quoted. An address that looks like a switch is preceded by
// "-url", so that no address is ever taken for one.
std::wstring NewInstanceParameter(const std::wstring& url);

// The parameters for several start addresses, in order: a space, then each
// address's parameter followed by a space.
std::wstring NewInstanceParameters(const std::vector<std::wstring>& urls);
