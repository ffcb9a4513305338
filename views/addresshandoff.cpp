#include "views/addresshandoff.h"

#include <windows.h>

#include <cstring>

#include "base/strconv.h"
#include "base/systemcalls.h"

namespace {

// A movable block holding |size| bytes of |data|; null when none was had.
HGLOBAL BlockOf(const void* data, size_t size) {
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  void* bytes = ::GlobalLock(block);
  if (!bytes) {
    ::GlobalFree(block);
    return nullptr;
  }
  memcpy(bytes, data, size);
  ::GlobalUnlock(block);
  return block;
}

void FreeBlock(HGLOBAL block) {
  if (block) ::GlobalFree(block);
}

}  // namespace

bool CopyTextToClipboard(HWND owner, const std::wstring& text) {
  const std::string utf8 = WideToUtf8(text);
  HGLOBAL narrow = BlockOf(utf8.c_str(), utf8.size() + 1);
  HGLOBAL wide = BlockOf(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  if (!narrow || !wide || !::OpenClipboard(owner)) {
    FreeBlock(narrow);
    FreeBlock(wide);
    return false;
  }
  ::EmptyClipboard();
  // Each block belongs to the clipboard once it took it, and is ours to free
  // when it did not.
  bool stored = true;
  if (!::SetClipboardData(CF_UNICODETEXT, wide)) {
    FreeBlock(wide);
    stored = false;
  }
  if (!::SetClipboardData(CF_TEXT, narrow)) {
    FreeBlock(narrow);
    stored = false;
  }
  ::CloseClipboard();
  return stored;
}

bool StartNewInstance(const std::wstring& parameters) {
  wchar_t path[MAX_PATH] = {};
  if (!::GetModuleFileNameW(nullptr, path, MAX_PATH)) return false;
  return System().OpenWithShell(nullptr, L"open", path, parameters, SW_SHOW);
}
