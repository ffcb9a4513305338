/*
 * Makes a uniquely named folder under the temporary path and removes its whole tree when the
 * object goes, and adds whole-file byte helpers and a lookup of Wine's Unix path. Folder paths
 * here end with a backslash, because child paths are formed by plain concatenation.
 */
#include "tests/support/platform/temp_dir.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {

// Deletes everything under |folder|, which ends with a backslash, depth first, then the folder
// itself; every failure is ignored.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + name;
      // Reparse points are removed themselves, not followed, so their targets are left alone: a
      // directory link goes with RemoveDirectoryW, a file link with DeleteFileW.
      if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (!RemoveDirectoryW(path.c_str())) DeleteFileW(path.c_str());
      } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + L"\\");
      } else {
        // Clears read-only and similar attributes, which would make DeleteFileW fail.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  for (;;) {
    wchar_t name[64];
    swprintf(name, 64, L"zrtest-%lu-%d\\", GetCurrentProcessId(), counter++);
    m_path = std::wstring(base) + name;
    // Retries with the next counter value while creation fails, for example when a folder of that
    // name is left over from an earlier process with the same id.
    if (CreateDirectoryW(m_path.c_str(), nullptr)) break;
  }
}

TempDir::~TempDir() {
  RemoveTree(m_path);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // A short write counts as a failure.
  return ok && written == bytes.size();
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string out;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) out.append(buffer, got);
  CloseHandle(file);
  return out;
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW((folder + L"*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return names;
  do {
    // Skips subfolders, and with them the . and .. entries, which carry the directory attribute.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
  return names;
}

std::string WineUnixPath(const std::wstring& path) {
  typedef char*(__cdecl * ToUnix)(const wchar_t*);
  // wine_get_unix_file_name is exported only by Wine's kernel32, so its absence means a plain
  // Windows run.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  ToUnix toUnix = kernel ? reinterpret_cast<ToUnix>(
                               reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                         : nullptr;
  if (!toUnix) return std::string();
  char* unix = toUnix(path.c_str());
  if (!unix) return std::string();
  std::string result = unix;
  // The returned string is allocated on the process heap, so it is freed there after copying.
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}
