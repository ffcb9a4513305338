#include "net/domainlistmanager.h"

#include "base/strconv.h"
#include "base/sysutils.h"
#include "base/urlutils.h"
#include "data/database.h"
#include "data/sqlquote.h"
#include "net/domainlistcache.h"

namespace {

// Mirrors that answered the echo first (smallest time-to-live first), then
// the ones never measured, the unanswered ones and last the unresolved ones.
const char kMirrorOrder[] =
    " ORDER BY CASE WHEN ttl>0 AND ttl<65535 THEN 0 WHEN ttl IS NULL THEN 1 WHEN ttl=0 THEN 2 ELSE 3 END,"
    " ttl LIMIT 1;";

void KeepFirstValue(int nrow, int ncol, char** table, void* user) {
  if (nrow < 1 || ncol < 1) return;
  const char* value = table[ncol];  // first column of the first row
  *static_cast<std::string*>(user) = value ? value : "";
}

}  // namespace

const char DomainListManager::kUserCenterPlaceholder[] = "http://usercenter.placeholder";

DomainListManager* DomainListManager::Instance() {
  static DomainListManager* instance = new DomainListManager();  // Lives until the process ends.
  return instance;
}

bool DomainListManager::IsEnabled() {
  int enabled = DomainListCache::Instance()->Enabled();
  if (enabled >= 0) return enabled == 1;
  std::wstring value;
  if (Database::Instance()->GetInfo(L"domainlist_enable", &value) < 0) return false;
  return value != L"0";
}

int DomainListManager::SetEnabled(bool on) {
  return Database::Instance()->SetInfo(L"domainlist_enable", on ? L"1" : L"0") < 0 ? -1 : 0;
}

bool DomainListManager::FindMirror(std::wstring* mirror, std::wstring url) {
  return Find(mirror, url, true);
}

bool DomainListManager::FindOriginal(std::wstring* source, std::wstring url) {
  return Find(source, url, false);
}

namespace {

// One lookup step: the cached copy when it can be kept, else the table.
bool FindRow(DomainListCache::Column column, const char* wanted, const char* keyColumn,
             const std::string& keyCipher, std::string* row) {
  int cached = DomainListCache::Instance()->Find(column, keyCipher, row);
  if (cached >= 0) return cached == 1;
  std::string sql = std::string("SELECT ") + wanted + " FROM domainlist WHERE " + keyColumn + "=" +
                    SqlQuote(keyCipher) + " AND target_status='1'" + kMirrorOrder;
  return Database::Instance()->Query(sql, KeepFirstValue, row) > 0;
}

}  // namespace

bool DomainListManager::Find(std::wstring* out, const std::wstring& url, bool toMirror) {
  if (out == nullptr) return false;
  const char* wanted = toMirror ? "target_url" : "source_url";
  DomainListCache* cache = DomainListCache::Instance();
  cache->FollowCipherSettings();

  std::wstring key = UrlHostPort(url);
  if (key.empty()) return false;
  std::string keyCipher;
  if (!cache->Seal(WideToUtf8(key), &keyCipher)) return false;
  std::string row;
  bool found = FindRow(toMirror ? DomainListCache::kSourceUrl : DomainListCache::kTargetUrl, wanted,
                       toMirror ? "source_url" : "target_url", keyCipher, &row);
  if (!found) {
    // No row for this exact scheme, host and port: try the registrable
    // domain. An IP address has none to share: its rows match only exactly,
    // so no other server on that address is taken for a mirrored site.
    if (IsIpAddressHost(UrlHost(key))) return false;
    std::wstring domain = RegistrableDomain(key);
    if (domain.empty()) return false;
    std::string domainCipher;
    if (!cache->Seal(WideToUtf8(domain), &domainCipher)) return false;
    found = FindRow(toMirror ? DomainListCache::kSourceDomain : DomainListCache::kTargetDomain, wanted,
                    toMirror ? "source_domain" : "target_domain", domainCipher, &row);
    if (!found) return false;
  }
  std::string plain;
  if (!cache->Open(row, &plain) || plain.empty()) return false;
  *out = Utf8ToWide(plain) + UrlRestAsWritten(url);
  return true;
}

void DomainListManager::EnsureIndexes() {
  // One index per looked-up column keeps a lookup to a few row reads at any
  // list size; the schema version is not affected.
  Database::Instance()->Exec(
      L"CREATE INDEX IF NOT EXISTS domainlist_source_url ON domainlist(source_url);"
      L"CREATE INDEX IF NOT EXISTS domainlist_source_domain ON domainlist(source_domain);"
      L"CREATE INDEX IF NOT EXISTS domainlist_target_url ON domainlist(target_url);"
      L"CREATE INDEX IF NOT EXISTS domainlist_target_domain ON domainlist(target_domain);");
}
