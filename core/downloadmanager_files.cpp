// DownloadManager and the files: the finished file's move and zone mark, the
// temporary name, the delegate's questions, and opening, showing and
// deleting downloaded files.

#include <windows.h>

#include <string>

#include "base/debuglog.h"
#include "base/languagemanager.h"
#include "base/systemcalls.h"
#include "core/downloadmanager.h"

namespace {

// How far "<chosen> (n).tmp" counts before a download gives up.
const int kMaxTemporaryNumber = 9999;

// What Windows reads to warn before a file from the Internet is run.
const char kInternetZoneMark[] = "[ZoneTransfer]\r\nZoneId=3\r\n";

bool FileIsThere(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Marks |path| as downloaded from the Internet (its Zone.Identifier stream).
bool MarkInternetZone(const std::wstring& path) {
  HANDLE stream = CreateFileW((path + L":Zone.Identifier").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (stream == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  DWORD size = static_cast<DWORD>(sizeof(kInternetZoneMark) - 1);
  bool ok = WriteFile(stream, kInternetZoneMark, size, &written, nullptr) && written == size;
  CloseHandle(stream);
  return ok;
}

}  // namespace

bool DownloadManager::FinishFileLocked(DownloadItem* item) {
  if (item->finalPath.empty() || item->path == item->finalPath) return FileIsThere(item->path);
  // An existing file at the chosen path is replaced only when the user
  // agreed to it in the save dialog.
  auto engine = m_engine.find(item->id);
  bool mayReplace = engine != m_engine.end() && engine->second.mayReplace;
  if (!MoveFileExW(item->path.c_str(), item->finalPath.c_str(), mayReplace ? MOVEFILE_REPLACE_EXISTING : 0)) {
    DebugLogA("DownloadManager: the finished file could not be moved into place (error %lu)\n",
              GetLastError());
    return false;
  }
  item->path = item->finalPath;
  if (!MarkInternetZone(item->path)) DebugLogA("DownloadManager: the zone mark could not be written\n");
  return true;
}

bool DownloadManager::Confirm(const std::wstring& text, bool showCancel) {
  return m_delegate && m_delegate->Confirm(text, showCancel);
}

std::wstring DownloadManager::ChooseTarget(const std::wstring& suggestedName) {
  return m_delegate ? m_delegate->ChooseTarget(suggestedName) : std::wstring();
}

std::wstring DownloadManager::FreeTemporaryPath(const std::wstring& chosen) {
  // A name is taken by any file or folder, and by one the system will not
  // say anything about.
  auto free = [](const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  };
  std::wstring path = chosen + L".tmp";
  for (int n = 1; !free(path); ++n) {
    if (n > kMaxTemporaryNumber) return std::wstring();
    path = chosen + L" (" + std::to_wstring(n) + L").tmp";
  }
  return path;
}

bool DownloadManager::Shell(const std::wstring& verb, const std::wstring& file,
                            const std::wstring& parameters) {
  return System().OpenWithShell(nullptr, verb, file, parameters, SW_SHOWNORMAL);
}

std::wstring DownloadManager::ExistingFile(int64_t id) {
  std::wstring path;
  bool found = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (DownloadItem* item = FindByIdLocked(id)) {
      found = true;
      path = item->path;
    }
  }
  if (!found) return std::wstring();
  if (!path.empty() && FileIsThere(path)) return path;
  LanguageManager* texts = LanguageManager::Instance();
  Confirm(texts->GetString(L"download/file_") + path + texts->GetString(L"download/_notexists"), false);
  return std::wstring();
}

int DownloadManager::OpenFile(int64_t id) {
  std::wstring path = ExistingFile(id);
  if (!path.empty()) Shell(L"open", path, std::wstring());
  return 0;
}

int DownloadManager::ShowInFolder(int64_t id) {
  std::wstring path = ExistingFile(id);
  if (!path.empty()) Shell(L"open", L"explorer.exe", L"/select,\"" + path + L"\"");
  return 0;
}

bool DownloadManager::DeleteFileOrGone(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) return true;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool DownloadManager::DeleteDownloadedFile(int64_t id) {
  bool complete = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    DownloadItem* item = FindByIdLocked(id);
    complete = item && item->status == DOWNLOAD_COMPLETE;
  }
  std::wstring path = ExistingFile(id);
  // The path of a download that did not complete is not its file.
  if (complete && !path.empty() && !DeleteFileOrGone(path)) return false;
  RemoveById(id);
  return true;
}
