#pragma once

#include <windows.h>

#include <string>

// What a Save dialog asks for.
struct SaveFileRequest {
  // The window the dialog belongs to; null for none.
  HWND owner = nullptr;
  // The name the dialog starts with, cut to fit MAX_PATH.
  std::wstring suggestedName;
  // Pairs of a shown text and its pattern, each ended by a null character,
  // the list by a second one.
  const wchar_t* filter = L"All Files\0*.*\0";
  // Appended to a name typed without an extension; null for none.
  const wchar_t* defaultExtension = nullptr;
  // OFN_ flags beside OFN_NOCHANGEDIR and OFN_PATHMUSTEXIST, which every
  // Save dialog has: choosing a file never moves the process's current
  // folder, and a name in a folder that does not exist is refused.
  DWORD flags = 0;
};

// Runs the system's Save dialog (System().ShowSaveDialog) for |request|: the
// path the user chose, empty when cancelled.
std::wstring ChooseSaveFile(const SaveFileRequest& request);
