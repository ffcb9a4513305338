/*
 * Checks the database's exit-clean flag first; only when it is set are browsing records cleared,
 * then the three data folders, one key at a time.
 */
#include "core/exitclean.h"

#include "core/browsingdata.h"
#include "data/database.h"

bool RunExitClean() {
  if (!Database::Instance()->GetExitClean()) return false;
  ClearBrowsingRecords();
  for (const wchar_t* key : {L"appdata/cookie", L"appdata/cache", L"appdata/log"}) ClearDataFolder(key);
  return true;
}
