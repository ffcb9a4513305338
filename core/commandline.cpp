#include "core/commandline.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "base/urlutils.h"

StartupCommandLine ParseStartupArguments(const std::vector<std::wstring>& args) {
  StartupCommandLine result;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (arg == L"-noupdate") {
      result.installPendingUpdate = false;
    } else if (arg == L"-url") {
      if (i + 1 < args.size()) {
        result.startUrls.push_back(AddressWithScheme(args[i + 1]));
        result.installPendingUpdate = false;
        ++i;
      }
    } else if (arg == L"-setasdefault") {
      result.openDefaultApps = true;
    } else {
      result.startUrls.push_back(AddressWithScheme(arg));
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

std::wstring QuoteCommandLineArgument(const std::wstring& arg) {
  // Backslashes count only in front of a quote: there they are doubled, and
  // the quote itself escaped; at the end they are doubled so that the closing
  // quote stays a quote.
  std::wstring out = L"\"";
  size_t i = 0;
  while (true) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++backslashes;
      ++i;
    }
    if (i == arg.size()) {
      out.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    out.push_back(arg[i]);
    ++i;
  }
  out.push_back(L'"');
  return out;
}

std::wstring NewInstanceParameter(const std::wstring& url) {
  const bool looksLikeASwitch = !url.empty() && url[0] == L'-';
  return (looksLikeASwitch ? L"-url " : L"") + QuoteCommandLineArgument(url);
}

std::wstring NewInstanceParameters(const std::vector<std::wstring>& urls) {
  std::wstring parameters = L" ";
  for (const std::wstring& url : urls) parameters += NewInstanceParameter(url) + L" ";
  return parameters;
}
