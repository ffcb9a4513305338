/*
 * Keeps the process-wide skin resource settings in one function-local ResourceState and reads
 * resource bytes from disk or from an archive. For a relative name, Load reads from the resource
 * folder when no archive is set, and from the archive otherwise. The archive is opened at most
 * once on the first Load and then kept. Either setter drops it, so the next Load opens it again.
 */
#include "platform/duilib/uiresource.h"

#include <memory>

#include "platform/duilib/uizip.h"

namespace {

struct ResourceState {
  HINSTANCE instance = nullptr;
  std::wstring resourcePath;
  std::wstring zipName;
  bool zipCached = false;
  // The archive is read once and kept: it is small, and every window and
  // picture comes from it.
  std::unique_ptr<CZipReader> zip;
  bool zipTried = false;
};

ResourceState& State() {
  static ResourceState state;
  return state;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // Files of 256 MiB or more are refused. The limit also keeps the size within the DWORD that
  // ReadFile takes.
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart < 256LL * 1024 * 1024;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file reads as success with no bytes. A short read counts as failure and leaves
    // bytes empty.
    ok = bytes.empty() ||
         (ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
  }
  CloseHandle(h);
  if (!ok) bytes.clear();
  return ok;
}

std::wstring WithBackslash(std::wstring path) {
  // Adds a backslash to a non-empty path that lacks a trailing separator, so names can be appended
  // directly. An empty path stays empty, which makes relative names resolve against the current
  // directory.
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path.push_back(L'\\');
  return path;
}

}  // namespace

void CSkinResources::SetInstance(HINSTANCE instance) {
  State().instance = instance;
}

HINSTANCE CSkinResources::GetInstance() {
  return State().instance;
}

std::wstring CSkinResources::GetInstancePath() {
  wchar_t buf[MAX_PATH] = {};
  GetModuleFileNameW(State().instance, buf, MAX_PATH);
  std::wstring path(buf);
  size_t slash = path.find_last_of(L"\\/");
  // Returns the module's folder with its trailing separator, or an empty string if the path has
  // none.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

void CSkinResources::SetResourcePath(const std::wstring& path) {
  State().resourcePath = WithBackslash(path);
  // Dropping the archive makes the next Load look for it under the new folder.
  State().zip.reset();
  State().zipTried = false;
}

std::wstring CSkinResources::GetResourcePath() {
  return State().resourcePath;
}

void CSkinResources::SetResourceZip(const std::wstring& name, bool cached) {
  State().zipName = name;
  State().zipCached = cached;
  State().zip.reset();
  State().zipTried = false;
}

std::wstring CSkinResources::GetResourceZip() {
  return State().zipName;
}

bool CSkinResources::IsCachedResourceZip() {
  return State().zipCached;
}

bool CSkinResources::IsAbsolutePath(const std::wstring& name) {
  // A name counts as absolute when it has a drive letter ("C:...") or starts with two backslashes.
  return (name.size() > 1 && name[1] == L':') || (name.size() > 1 && name[0] == L'\\' && name[1] == L'\\');
}

bool CSkinResources::Load(const std::wstring& name, std::string& bytes) {
  bytes.clear();
  if (name.empty()) return false;
  // Absolute names always come from disk, even when an archive is set.
  if (IsAbsolutePath(name)) return ReadWholeFile(name, bytes);
  ResourceState& s = State();
  if (s.zipName.empty()) return ReadWholeFile(s.resourcePath + name, bytes);
  // Only one attempt is made to open the archive. If it fails, zip stays null, and every later
  // relative Load fails without retrying until SetResourcePath or SetResourceZip is called.
  if (!s.zipTried) {
    s.zipTried = true;
    std::string archive;
    // The archive name may itself be absolute; otherwise it is looked for in the resource folder.
    std::wstring zipPath = IsAbsolutePath(s.zipName) ? s.zipName : s.resourcePath + s.zipName;
    auto zip = std::make_unique<CZipReader>();
    if (ReadWholeFile(zipPath, archive) && zip->Open(std::move(archive))) s.zip = std::move(zip);
  }
  return s.zip && s.zip->Extract(name, bytes);
}
