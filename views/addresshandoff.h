#pragma once

#include <windows.h>

#include <string>

// Handing an address out of the browser: to the clipboard, or to a new
// instance of the browser on its command line (written by
// NewInstanceParameters, core/commandline.h).

// Puts |text| on the clipboard, owned by |owner|: as UTF-8 bytes under
// CF_TEXT (what the browser has always put there) and as CF_UNICODETEXT, so
// that every program pastes the same text. False when the clipboard could
// not take it; the memory is freed then, and the clipboard is unchanged when
// it could not be opened.
bool CopyTextToClipboard(HWND owner, const std::wstring& text);

// Starts the browser's own executable with |parameters| (may be empty)
// through the shell's "open" (System().OpenWithShell): the addresses are its
// arguments, never a command. False when it could not be started.
bool StartNewInstance(const std::wstring& parameters);
