#include "core/exitclean.h"

#include "base/config.h"
#include "base/sysutils.h"
#include "data/database.h"

bool RunExitClean() {
  Database* db = Database::Instance();
  if (!db->GetExitClean()) return false;
  db->ClearSearchText();
  db->ClearHistory();
  for (const wchar_t* key : {L"appdata/cookie", L"appdata/cache", L"appdata/log"}) {
    std::wstring folder = Config::Instance()->Get(key);
    // An unset folder (the settings failed) is refused by DeleteFolderFiles.
    DeleteFolderFiles(folder.c_str());
  }
  return true;
}
