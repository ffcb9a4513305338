#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Handing an address out of the browser: to the clipboard, or to a new
// instance of the browser on its command line.

// Puts |text| on the clipboard, owned by |owner|: as UTF-8 bytes under
// CF_TEXT (what the browser has always put there) and as CF_UNICODETEXT, so
// that every program pastes the same text. False when the clipboard could
// not take it; the memory is freed then, and the clipboard is unchanged when
// it could not be opened.
bool CopyTextToClipboard(HWND owner, const std::wstring& text);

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

// Starts the browser's own executable with |parameters| (may be empty)
// through the shell's "open" (System().OpenWithShell): the addresses are its
// arguments, never a command. False when it could not be started.
bool StartNewInstance(const std::wstring& parameters);
