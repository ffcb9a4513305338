#include "net/updater.h"

#include <windows.h>
// Needs the base types first.
#include <shlwapi.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/config.h"
#include "base/systemcalls.h"
#include "base/sysutils.h"
#include "net/httprequest.h"
#include "net/installersignature.h"
#include "net/webapi.h"

namespace {

bool IsVersionChar(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'.' ||
         c == L'-' || c == L'_';
}

bool IsDigits(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

std::vector<std::wstring> VersionParts(const std::wstring& version) {
  std::vector<std::wstring> parts(1);
  for (wchar_t c : version) {
    if (c == L'.' || c == L'-' || c == L'_') {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

// Digit strings of any length compare as numbers, without overflow.
int CompareNumbers(std::wstring a, std::wstring b) {
  a.erase(0, a.find_first_not_of(L'0'));
  b.erase(0, b.find_first_not_of(L'0'));
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

bool IsWebAddress(const std::wstring& url) {
  std::wstring lower = ToLowerW(url);
  return lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0;
}

// Gives the open |file| the name |target|, replacing a file of that name.
bool RenameOpenFile(HANDLE file, const std::wstring& target) {
  std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t), 0);
  FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  memcpy(info->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

std::wstring Publisher() {
  return Config::Instance()->Get(L"update/publisher");
}

// Opens |path| for reading so that no one can write, rename or delete the
// file while it is held.
HANDLE HoldFile(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether the installer open as |file| (at |path|) may run as the update to
// |announced|: signed by the accepted publisher and, when it states a
// product version, that very version and newer than |current|. The stated
// version is covered by the signature, so an older installer or another
// program of the publisher, announced as a newer version, is refused.
bool IsGenuineInstaller(HANDLE file, const std::wstring& path, const std::wstring& announced,
                        const std::wstring& current) {
  if (!VerifyInstallerSignature(file, path, Publisher())) return false;
  std::wstring stated;
  if (!ReadProductVersion(path, &stated)) return false;
  return stated.empty() ||
         (Updater::CompareVersions(stated, announced) == 0 && Updater::CompareVersions(stated, current) > 0);
}

// The installers, by version and address, that failed their signature check
// in this run: a service that keeps offering one is not asked for it again
// every tick.
class RefusedInstallers {
 public:
  static RefusedInstallers* Instance() {
    static RefusedInstallers* instance = new RefusedInstallers();  // Lives until the process ends.
    return instance;
  }
  void Add(const std::wstring& version, const std::wstring& url) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_refused.emplace(version, url);
  }
  bool Contains(const std::wstring& version, const std::wstring& url) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_refused.count({version, url}) != 0;
  }

 private:
  std::mutex m_lock;
  std::set<std::pair<std::wstring, std::wstring>> m_refused;
};

}  // namespace

Updater::Updater(std::wstring registryKey) : m_registryKey(std::move(registryKey)) {}

bool Updater::IsUsableVersion(const std::wstring& version) {
  if (version.empty()) return false;
  for (wchar_t c : version) {
    if (!IsVersionChar(c)) return false;
  }
  return true;
}

int Updater::CompareVersions(const std::wstring& a, const std::wstring& b) {
  std::vector<std::wstring> left = VersionParts(a);
  std::vector<std::wstring> right = VersionParts(b);
  size_t count = left.size() > right.size() ? left.size() : right.size();
  for (size_t i = 0; i < count; ++i) {
    std::wstring x = i < left.size() ? left[i] : L"0";
    std::wstring y = i < right.size() ? right[i] : L"0";
    int order;
    if (IsDigits(x) && IsDigits(y)) {
      order = CompareNumbers(x, y);
    } else {
      int c = x.compare(y);
      order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (order != 0) return order;
  }
  return 0;
}

std::wstring Updater::ReadRegString(std::wstring key, std::wstring name) {
  return RegReadUserString(key, name);
}

int Updater::WriteRegString(std::wstring key, std::wstring name, std::wstring text) {
  return RegWriteUserString(key, name, text) < 0 ? -1 : 0;
}

std::wstring Updater::GetUpdateVer() {
  return ReadRegString(m_registryKey, L"UpdateVer");
}

std::wstring Updater::GetUpdateExeUrl() {
  return ReadRegString(m_registryKey, L"UpdateExeUrl");
}

int Updater::SetUpdateVer(std::wstring version) {
  return WriteRegString(m_registryKey, L"UpdateVer", version);
}

int Updater::SetUpdateExeUrl(std::wstring url) {
  return WriteRegString(m_registryKey, L"UpdateExeUrl", url);
}

std::wstring Updater::CurrentVersion() {
  return Config::Instance()->Get(L"app/version");
}

std::wstring Updater::InstallerPath() {
  return InstallerPathOf(GetUpdateVer());
}

std::wstring Updater::InstallerPathOf(const std::wstring& version) {
  std::wstring folder = Config::Instance()->Get(L"appdata/path");
  // Only a plain version text may become part of a file name.
  if (!IsUsableVersion(version) || folder.empty()) return std::wstring();
  return folder + version + L".exe";
}

bool Updater::IsNewerThanThisBrowser(const std::wstring& version) {
  return IsUsableVersion(version) && CompareVersions(version, CurrentVersion()) > 0;
}

bool Updater::NeedDownload() {
  std::wstring version = GetUpdateVer();
  if (!IsNewerThanThisBrowser(version)) return false;
  std::wstring path = InstallerPathOf(version);
  return !path.empty() && !PathFileExistsW(path.c_str());
}

bool Updater::IsUpdateReady() {
  return WithReadyInstaller([](const std::wstring&) { return true; });
}

bool Updater::WithReadyInstaller(const std::function<bool(const std::wstring& path)>& use) {
  std::wstring version = GetUpdateVer();
  if (!IsNewerThanThisBrowser(version)) return false;
  std::wstring path = InstallerPathOf(version);
  if (path.empty()) return false;
  // No one may write, rename or delete the file from its check until |use|
  // is done with it.
  HANDLE file = HoldFile(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool result = IsGenuineInstaller(file, path, version, CurrentVersion()) && use(path);
  CloseHandle(file);
  return result;
}

int Updater::CheckVersion(std::wstring* version, std::wstring* url) {
  ApiAnswer answer =
      CallWebApi(kWebApiVersion, {{L"brand", Config::Instance()->Get(L"app/brand")}, {L"type", L"PC"}});
  if (!answer.ok()) return -1;
  std::wstring newest, address;
  if (!JsonWideText(JsonMember(answer.data, "version"), &newest) ||
      !JsonWideText(JsonMember(answer.data, "url"), &address)) {
    return -1;
  }
  // The version names a file; the address is fetched: neither may be
  // anything but what they claim to be.
  if (!IsUsableVersion(newest) || !IsWebAddress(address)) return -1;
  *version = newest;
  *url = address;
  if (SetUpdateVer(newest) < 0 || SetUpdateExeUrl(address) < 0) return -1;
  return 0;
}

int Updater::UpdateTick() {
  std::wstring version, url;
  if (CheckVersion(&version, &url) < 0) return -1;
  if (!NeedDownload()) return 0;
  if (RefusedInstallers::Instance()->Contains(version, url)) return -1;
  std::wstring path = InstallerPath();
  std::wstring temporary = path + L".tmp";
  if (HttpDownload(temporary, url) < 0) {
    DeleteFileW(temporary.c_str());
    return -1;
  }
  // The file is held from the check until it has its final name, and
  // renamed through the same handle: what moves into place is what was
  // verified.
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  bool moved = false;
  if (file != INVALID_HANDLE_VALUE) {
    if (IsGenuineInstaller(file, temporary, version, CurrentVersion())) {
      moved = RenameOpenFile(file, path);
    } else {
      RefusedInstallers::Instance()->Add(version, url);
    }
    CloseHandle(file);
  }
  if (!moved) {
    DeleteFileW(temporary.c_str());
    return -1;
  }
  return 0;
}

bool Updater::StartReadyInstaller() {
  // The process runs exactly the file that was verified.
  return WithReadyInstaller([](const std::wstring& path) {
    DWORD result = System().StartProgram(path, L"\"" + path + L"\"");
    // An installer that asks for administrator rights is not started by
    // CreateProcessW; the shell starts it behind the system's elevation
    // prompt, while the file is still held. A declined prompt starts nothing.
    if (result == kErrorElevationRequired) result = System().StartProgramWithShell(L"runas", path);
    return result == 0;
  });
}

bool Updater::StartPendingUpdate() {
  std::wstring path = InstallerPath();
  if (path.empty()) return false;
  // The installer replaces the browser's files: never while another window
  // of the browser keeps them in use.
  if (AnotherProcessRunsThisProgram()) return false;
  std::wstring fileName = path.substr(path.find_last_of(L'\\') + 1);
  if (FindProcessId(fileName) != 0) return false;  // it is installing already
  return StartReadyInstaller();
}

int Updater::LaunchLog() {
  ApiAnswer answer = CallWebApi(kWebApiLaunchLog, {{L"brand", Config::Instance()->Get(L"app/brand")},
                                                   {L"platform", L"PC"},
                                                   {L"clientversion", CurrentVersion()}});
  return answer.ok() ? 0 : -1;
}

int Updater::OpenDefaultAppsSettings() {
  const char* command = IsWin8OrLater()
                            ? "cmd /c start ms-settings:defaultapps"
                            : "cmd /c control.exe /name Microsoft.DefaultPrograms /page pageDefaultProgram";
  return static_cast<int>(System().RunCommand(command, SW_HIDE));
}
