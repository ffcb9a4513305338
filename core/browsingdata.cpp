#include "core/browsingdata.h"

#include <memory>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/sysutils.h"
#include "core/downloadmanager.h"
#include "data/database.h"
#include "include/cef_cookie.h"

bool ClearBrowsingRecords() {
  Database* db = Database::Instance();
  // Both run, whatever the first one gives.
  bool history = db->ClearHistory() == 0;
  bool searches = db->ClearSearchText() == 0;
  return history && searches;
}

bool ClearCompletedDownloads() {
  // The downloads list, and the rows behind it.
  DownloadManager::GetInstance()->RemoveCompleted();
  // The list does not say whether its rows went: the table is read again,
  // and a completed row still there is deleted here or reported.
  Database* db = Database::Instance();
  int rows = db->CountRows("download");
  if (rows < 0) return false;
  std::vector<DownloadItem*> loaded;
  int count = db->LoadDownloads(&loaded);
  std::vector<std::unique_ptr<DownloadItem>> items;
  for (DownloadItem* item : loaded) items.emplace_back(item);
  // A read that fails gives no rows at all.
  if (count == 0 && rows > 0) return false;
  bool cleared = true;
  for (const std::unique_ptr<DownloadItem>& item : items) {
    if (item->status == DOWNLOAD_COMPLETE && db->DeleteDownload(item.get()) != 0) cleared = false;
  }
  return cleared;
}

bool ClearCookies() {
  // The engine keeps its cookies in memory as well as in its files: without
  // this a signed-in site would stay signed in, and the engine would write
  // the cookies back.
  CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager(nullptr);
  // An empty address and name stand for every cookie.
  bool store = manager && manager->DeleteCookies(CefString(), CefString(), nullptr);
  bool files = ClearDataFolder(L"appdata/cookie");
  return store && files;
}

bool ClearCache() {
  return ClearDataFolder(L"appdata/cache");
}

bool ClearDataFolder(const wchar_t* key) {
  std::wstring folder = Config::Instance()->Get(key);
  // An unset folder (the settings failed) is refused by DeleteFolderFiles.
  return DeleteFolderFiles(folder.c_str());
}
