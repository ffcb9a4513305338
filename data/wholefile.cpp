#include "data/wholefile.h"

#include <windows.h>

#include <atomic>
#include <cwchar>

namespace {

// A name no other writer in this or another process uses at the same time.
std::wstring TemporaryName(const std::wstring& path) {
  static std::atomic<unsigned> counter{0};
  wchar_t suffix[64];
  swprintf(suffix, 64, L".%lu-%lu-%u.tmp", GetCurrentProcessId(), GetCurrentThreadId(), counter++);
  return path + suffix;
}

bool WriteAll(HANDLE file, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

}  // namespace

bool WriteWholeFile(const std::wstring& path, const void* data, size_t size) {
  if (path.empty() || (size > 0 && !data)) return false;
  std::wstring temporary = TemporaryName(path);
  HANDLE file =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Flushed before the rename so that after a power cut the name never points
  // at data that did not reach the disk.
  bool ok = WriteAll(file, data, size) && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  if (ok) ok = MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}
