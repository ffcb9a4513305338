#pragma once

#include <functional>
#include <string>

// Keeps the browser current and reports launches. The service thread checks
// the newest version every two seconds; a newer version's installer is
// downloaded into the data folder and, once its code signature verifies
// against the accepted publisher (the setting "update/publisher"), run at
// the next start. The object holds only the registry key it works under, so
// callers use temporary objects.
class Updater {
 public:
  static constexpr const wchar_t* kRegistryKey = L"Software\\ZRBrowser";

  explicit Updater(std::wstring registryKey = kRegistryKey);

  // Asks the web service for the newest version and its installer address
  // and remembers both; 0, or -1 on any failure (nothing stored).
  int CheckVersion(std::wstring* version, std::wstring* url);
  // One check and, when a newer installer is missing, its download; 0 or -1.
  // An installer whose signature did not verify is not fetched again for the
  // same version and address while the process runs.
  int UpdateTick();
  // A newer version is announced and its installer is not on disk yet.
  bool NeedDownload();
  // A newer version is announced and its installer is on disk, signed by the
  // accepted publisher and, when the file states its product version, of the
  // announced version.
  bool IsUpdateReady();
  // The data folder + the announced version + ".exe"; empty while no usable
  // version is stored.
  std::wstring InstallerPath();
  // Starts the ready installer from the very file that was just verified,
  // held open in between so it cannot be swapped; an installer that asks for
  // administrator rights is started through the shell's elevation prompt.
  // True when it runs (the caller then ends the browser); false when it
  // could not start or the user declined the prompt.
  bool StartReadyInstaller();
  // The start-up's part, once its command line allows an update: unless
  // another process of this program runs (a window that keeps its files in
  // use) or an installer of that name runs (an earlier start began
  // installing), starts the ready installer. True when it runs.
  bool StartPendingUpdate();
  std::wstring CurrentVersion();
  std::wstring GetUpdateVer();
  std::wstring GetUpdateExeUrl();
  int SetUpdateVer(std::wstring version);
  int SetUpdateExeUrl(std::wstring url);
  std::wstring ReadRegString(std::wstring key, std::wstring name);
  // 0, or -1 when the key can be neither opened nor created or the value
  // cannot be written. A key created here is volatile.
  int WriteRegString(std::wstring key, std::wstring name, std::wstring text);
  // Reports this launch to the web service; 0 or -1.
  int LaunchLog();
  // Opens the system's default-apps settings through a hidden command
  // interpreter (System().RunCommand); the launch's result (above 31 when it
  // ran).
  int OpenDefaultAppsSettings();

  // Not empty and nothing but letters, digits, '.', '-' and '_': a version
  // that can safely become a file name.
  static bool IsUsableVersion(const std::wstring& version);
  // Compares two versions part by part ('.', '-' and '_' separate parts);
  // parts of digits compare as numbers, others as text, and a missing part
  // counts as 0. Negative, 0 or positive as |a| is older, equal or newer.
  static int CompareVersions(const std::wstring& a, const std::wstring& b);

 private:
  std::wstring InstallerPathOf(const std::wstring& version);
  bool IsNewerThanThisBrowser(const std::wstring& version);
  // Holds the installer of the announced version and, when it is ready,
  // hands its path to |use| before letting it go; |use|'s result, false when
  // no installer is ready.
  bool WithReadyInstaller(const std::function<bool(const std::wstring& path)>& use);

  std::wstring m_registryKey;
};
