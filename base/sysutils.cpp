#include "base/sysutils.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <ctime>

#include "base/config.h"
#include "base/systemcalls.h"

namespace {

bool EndsWithBackslash(const std::wstring& path) {
  return !path.empty() && path.back() == L'\\';
}

std::wstring WithBackslash(std::wstring path) {
  if (!EndsWithBackslash(path)) path += L'\\';
  return path;
}

// "X:\..." or "\\server\share\..." (also "\\?\..."). Drive-relative forms such
// as "C:folder" or "\folder" depend on the current directory and do not count.
bool IsAbsolutePath(const std::wstring& path) {
  if (path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
    return true;
  return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
}

std::wstring FullPath(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::wstring();
  std::wstring out(size, L'\0');
  DWORD got = GetFullPathNameW(path.c_str(), size, &out[0], nullptr);
  if (got == 0 || got >= size) return std::wstring();
  out.resize(got);
  return out;
}

bool StartsWithIgnoreCase(const std::wstring& text, const std::wstring& prefix) {
  if (text.size() < prefix.size()) return false;
  return CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// |path| as the system's file functions take it: always in the "\\?\"
// form ("X:\..." becomes "\\?\X:\...", "\\server\share\..." becomes
// "\\?\UNC\server\share\..."), which lifts the MAX_PATH limit and takes
// the path as it is, so that a name ending in a dot or a space is reached
// too. The paths here are full paths: no "." or ".." and no '/'.
std::wstring SystemPath(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
  if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

// Checks |folder| and each of its parents below |root| (both full paths with a
// trailing backslash, |folder| inside |root|): all must be existing folders
// that are not reparse points, so that the clean-up cannot be led out of the
// data folder through a junction or link.
bool IsPlainFolderChain(const std::wstring& folder, const std::wstring& root) {
  std::wstring path = folder;
  while (path.size() > root.size()) {
    DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return false;
    path.pop_back();  // The trailing backslash.
    size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return false;
    path.resize(slash + 1);
  }
  return true;
}

// Deletes the files below |folder| (a full path with a trailing backslash);
// false when any of them is still there: one that could not be deleted, or a
// folder that could not be listed to the end.
bool DeleteFilesBelow(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(SystemPath(folder + L"*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool all = true;
  do {
    // Dot names stay by rule: "." and "..", and the files and folders whose
    // names begin with '.'.
    if (data.cFileName[0] == L'.') continue;
    std::wstring path = folder + data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A junction or link may lead anywhere; a file link is removed as a
      // file (the link, not its target), a folder link is left alone.
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !DeleteFileW(SystemPath(path).c_str()))
        all = false;
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!DeleteFilesBelow(path + L"\\")) all = false;
    } else if (!DeleteFileW(SystemPath(path).c_str())) {
      all = false;
    }
  } while (FindNextFileW(find, &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) all = false;
  FindClose(find);
  return all;
}

bool GetWindowsVersion(DWORD* major, DWORD* minor) {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
    fputs(
        "\xE6\xA3\x80\xE6\x9F\xA5\xE7\xB3\xBB\xE7\xBB\x9F\xE7\x89\x88\xE6\x9C\xAC\xE5\xA4\xB1\xE8\xB4\xA5\n",
        stdout);  // "检查系统版本失败" in UTF-8.
    return false;
  }
  *major = info.dwMajorVersion;
  *minor = info.dwMinorVersion;
  return true;
}

}  // namespace

bool DeleteFolderFiles(const wchar_t* folder) {
  if (!folder || !*folder || !IsAbsolutePath(folder)) return false;
  std::wstring dataFolder = Config::Instance()->Get(L"appdata/path");
  if (dataFolder.empty() || !IsAbsolutePath(dataFolder)) return false;

  std::wstring target = FullPath(folder);
  std::wstring root = FullPath(dataFolder);
  if (target.empty() || root.empty()) return false;
  target = WithBackslash(target);
  root = WithBackslash(root);
  if (!StartsWithIgnoreCase(target, root)) return false;
  // A folder that is not there holds no files: nothing is left to clear.
  if (GetFileAttributesW(SystemPath(target).c_str()) == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  if (!IsPlainFolderChain(target, root)) return false;

  return DeleteFilesBelow(target);
}

int CreateFolder(const std::wstring& path) {
  if (PathIsDirectoryW(path.c_str())) return 0;
  return CreateDirectoryW(path.c_str(), nullptr) ? 0 : -1;
}

int CreateFolders(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths) {
    if (CreateFolder(path) < 0) return -1;
  }
  return 0;
}

std::wstring GetAppDataFolder() {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE)) return std::wstring();
  std::wstring folder = path;
  while (EndsWithBackslash(folder)) folder.pop_back();
  return folder;
}

namespace {

// The executable's full path; empty when it cannot be read.
std::wstring GetExePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD got = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (got == 0) return std::wstring();
    if (got < path.size()) {
      path.resize(got);
      return path;
    }
    path.resize(path.size() * 2);  // Truncated: try a larger buffer.
  }
}

}  // namespace

std::wstring GetExeFolder() {
  std::wstring path = GetExePath();
  size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring GetExeFileName() {
  std::wstring path = GetExePath();
  size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(slash + 1);
}

bool MoveFileToDisk(const std::wstring& from, const std::wstring& to, DWORD flags) {
  HANDLE file =
      CreateFileW(from.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool flushed = FlushFileBuffers(file) != FALSE;
  DWORD error = GetLastError();
  CloseHandle(file);
  if (!flushed) {
    SetLastError(error);
    return false;
  }
  return MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH) != FALSE;
}

DWORD FindProcessId(const std::wstring& exeName) {
  // A process that is still starting can be listed without a name yet; an
  // empty name must not match it.
  if (exeName.empty()) return 0;
  for (const SystemCalls::RunningProcess& process : System().RunningProcesses()) {
    // Id 0 is the system idle process, never a program; it is not always the
    // first entry, so it is skipped by id.
    if (process.id != 0 && process.exeName == exeName) return process.id;
  }
  return 0;
}

bool AnotherProcessRunsThisProgram() {
  std::vector<wchar_t> path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // Unable to name this program, it cannot tell that it runs alone.
  if (length == 0 || length >= path.size()) return true;
  std::wstring full(path.data(), length);
  std::wstring name = full.substr(full.find_last_of(L'\\') + 1);
  DWORD self = GetCurrentProcessId();
  for (const SystemCalls::RunningProcess& process : System().RunningProcesses()) {
    if (process.id == 0 || process.id == self) continue;
    // File names are the same in any letter case.
    if (CompareStringOrdinal(process.exeName.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) return true;
  }
  return false;
}

void TimeStringW(std::wstring* out) {
  wchar_t text[32];
  swprintf(text, 32, L"%lld", static_cast<long long>(time(nullptr)));
  *out = text;
}

void TimeStringA(std::string* out) {
  char text[32];
  snprintf(text, sizeof(text), "%lld", static_cast<long long>(time(nullptr)));
  *out = text;
}

bool IsVistaOrLater() {
  DWORD major = 0, minor = 0;
  return GetWindowsVersion(&major, &minor) && major > 5;
}

bool IsWin8OrLaterVersion(DWORD major, DWORD minor) {
  return major > 6 || (major == 6 && minor >= 2);
}

bool IsWin8OrLater() {
  DWORD major = 0, minor = 0;
  return GetWindowsVersion(&major, &minor) && IsWin8OrLaterVersion(major, minor);
}

std::wstring RegReadUserString(const std::wstring& keyPath, const std::wstring& valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::wstring();
  wchar_t buffer[MAX_PATH];
  DWORD type = 0;
  DWORD bytes = sizeof(buffer);
  LONG status =
      RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::wstring();
  // A stored value need not carry its terminating zero.
  std::wstring text(buffer, bytes / sizeof(wchar_t));
  size_t zero = text.find(L'\0');
  if (zero != std::wstring::npos) text.resize(zero);
  return text;
}

int RegWriteUserString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
      return -1;
  }
  DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  LONG status =
      RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 0 : -1;
}

int RunElevated(const std::wstring& file, const std::wstring& folder) {
  if (IsVistaOrLater()) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) {
      if (info.hProcess) CloseHandle(info.hProcess);
      return 0;
    }
    DWORD error = GetLastError();
    if (error == ERROR_CANCELLED) return -1;
    if (error == ERROR_FILE_NOT_FOUND) return -2;
    return 0;
  }
  ShellExecuteW(nullptr, L"open", (folder + file).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return 0;
}

std::wstring ToLowerW(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

std::wstring ToUpperW(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}
