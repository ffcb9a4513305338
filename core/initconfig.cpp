#include "core/initconfig.h"

#include <map>
#include <vector>

#include "base/config.h"
#include "base/systemcalls.h"
#include "base/sysutils.h"
#include "base/urlutils.h"
#include "core/settingsfile.h"
#include "net/accountsession.h"

namespace {

std::wstring g_appDataRoot;
std::wstring g_settingsFile;

std::wstring Lookup(const std::map<std::wstring, std::wstring>& settings, const wchar_t* key) {
  auto it = settings.find(key);
  return it == settings.end() ? std::wstring() : it->second;
}

}  // namespace

void SetInitConfigAppDataRoot(const std::wstring& root) {
  g_appDataRoot = root;
}
void SetInitConfigSettingsFileForTesting(const std::wstring& path) {
  g_settingsFile = path;
}

std::wstring SettingsFileFailedText(const std::wstring& path) {
  return L"Can't read browser settings file " + path + L", please reinstall!";
}

bool InitConfig() {
  Config* config = Config::Instance();
  const std::wstring exeFolder = GetExeFolder();

  std::map<std::wstring, std::wstring> settings;
  const std::wstring settingsFile = g_settingsFile.empty() ? exeFolder + L"settings.json" : g_settingsFile;
  // The browser goes on without them: the web API, the cipher and the
  // update check stay unconfigured, so their calls fail.
  if (!ReadSettingsFile(settingsFile, &settings))
    System().ShowMessage(nullptr, SettingsFileFailedText(settingsFile), L"Error", MB_OK);

  config->Set(L"app/brand", L"维洛浏览器");
  config->Set(L"app/version", L"5.5.2");
  config->Set(L"app/lang", exeFolder + L"lang\\");
  config->Set(L"usercenter/http", L"vexlo://");
  config->Set(L"app/apiurl_dev", Lookup(settings, L"app/apiurl_dev"));
  config->Set(L"app/reset_password_url_dev", Lookup(settings, L"app/reset_password_url_dev"));
  config->Set(L"app/apiurl_pro", Lookup(settings, L"app/apiurl_pro"));
  config->Set(L"app/apiurl", config->Get(L"app/apiurl_pro"));
  config->Set(L"app/reset_password_url", config->Get(L"app/reset_password_url_dev"));
  config->Set(L"cipher/key", Lookup(settings, L"cipher/key"));
  config->Set(L"cipher/iv", Lookup(settings, L"cipher/iv"));
  config->Set(L"update/publisher", Lookup(settings, L"update/publisher"));

  // The data folders. Without an application-data folder the paths would be
  // relative to wherever the program was started, so that fails as well.
  std::wstring root = g_appDataRoot.empty() ? GetAppDataFolder() : g_appDataRoot;
  while (!root.empty() && root.back() == L'\\') root.pop_back();
  const std::wstring data = root + L"\\VexloBrowser\\";
  const std::vector<std::wstring> folders = {data, data + L"Cookie\\", data + L"Cache\\", data + L"Log\\",
                                             data + L"Picture\\"};
  if (root.empty() || CreateFolders(folders) < 0) {
    System().ShowMessage(nullptr, L"Can't create browser data, please reinstall!", L"Error", MB_HELP);
    return false;
  }

  config->Set(L"appdata/path", data);
  config->Set(L"appdata/cache", data + L"Cache\\");
  config->Set(L"appdata/cookie", data + L"Cookie\\");
  config->Set(L"appdata/picture", data + L"Picture\\");
  config->Set(L"appdata/log", data + L"Log\\");
  config->Set(L"appdata/log/cef.file", config->Get(L"appdata/log") + L"chromium.log");
  config->Set(L"appdata/db", data + L"zr.dat");
  // Against the development API the browser keeps a database of its own. An
  // unconfigured API (both empty) is not the development one.
  const std::wstring apiUrl = config->Get(L"app/apiurl");
  if (!apiUrl.empty() && apiUrl == config->Get(L"app/apiurl_dev"))
    config->Set(L"appdata/db", data + L"zr_dev.dat");
  config->Set(L"newpage", HomePageUrl());
  config->Set(L"homepage", config->Get(L"newpage"));

  AccountSession::Instance()->SetWhiteListEnabled(false);
  return true;
}
