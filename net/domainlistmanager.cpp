#include "net/domainlistmanager.h"

#include <cstring>

#include "base/config.h"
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
    " ttl;";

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

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = strlen(prefix);
  return text.size() >= n && _strnicmp(text.c_str(), prefix, n) == 0;
}

bool IsBankHost(const std::string& address) {
  std::wstring host = UrlHost(Utf8ToWide(address));
  return Database::Instance()->GetDomainType(host.c_str()) == Database::kBankSiteType;
}

// Whether showing |shown| while |loaded| is loaded keeps the address as safe
// as it looks: the shown address is an http, https or user-centre one, the
// loaded one an http or https one, an https address is never shown for an
// address that is not https, and neither host is a bank site.
bool SafeMapping(const std::string& shown, const std::string& loaded, const std::string& userCentre) {
  const bool shownHttps = StartsWithNoCase(shown, "https://");
  const bool loadedHttps = StartsWithNoCase(loaded, "https://");
  const bool shownKnown = shownHttps || StartsWithNoCase(shown, "http://") ||
                          (!userCentre.empty() && StartsWithNoCase(shown, userCentre.c_str()));
  if (!shownKnown || !(loadedHttps || StartsWithNoCase(loaded, "http://"))) return false;
  if (shownHttps && !loadedHttps) return false;
  return !IsBankHost(shown) && !IsBankHost(loaded);
}

// Hands |take| the usable rows whose |keyColumn| holds |keyCipher|, best
// mirror first, until it takes one: from the cached copy when it can be
// kept, else from the table.
bool FindRow(DomainListCache::Column column, const char* keyColumn, const std::string& keyCipher,
             const DomainListCache::RowTaker& take) {
  int cached = DomainListCache::Instance()->Find(column, keyCipher, take);
  if (cached >= 0) return cached == 1;
  struct Read {
    const DomainListCache::RowTaker* take;
    bool taken;
  } read{&take, false};
  std::string sql = std::string("SELECT source_url, target_url FROM domainlist WHERE ") + keyColumn + "=" +
                    SqlQuote(keyCipher) + " AND target_status='1'" + kMirrorOrder;
  Database::Instance()->Query(
      sql,
      [](int nrow, int ncol, char** table, void* user) {
        Read* read = static_cast<Read*>(user);
        for (int row = 1; row <= nrow && !read->taken; ++row) {
          char** v = table + row * ncol;
          read->taken = (*read->take)(DomainListCache::Row{v[0] ? v[0] : "", v[1] ? v[1] : ""});
        }
      },
      &read);
  return read.taken;
}

}  // namespace

bool DomainListManager::Find(std::wstring* out, const std::wstring& url, bool toMirror) {
  if (out == nullptr) return false;
  DomainListCache* cache = DomainListCache::Instance();
  cache->FollowCipherSettings();

  std::wstring key = UrlHostPort(url);
  if (key.empty()) return false;
  const std::string given = WideToUtf8(url);
  const std::wstring rest = UrlRestAsWritten(url);
  const std::string restUtf8 = WideToUtf8(rest);
  const std::string userCentre = WideToUtf8(Config::Instance()->Get(L"usercenter/http"));
  // A row is used only when it is safe itself and the address it gives for
  // |url| is safe beside |url|: a row found through the registrable domain
  // may come from another scheme than |url|'s. A row that does not decrypt
  // ends the lookup.
  std::string found;
  bool broken = false;
  DomainListCache::RowTaker take = [&](const DomainListCache::Row& row) {
    std::string source, target;
    if (!cache->Open(row.source, &source) || !cache->Open(row.target, &target) || source.empty() ||
        target.empty()) {
      broken = true;
      return true;
    }
    if (!SafeMapping(source, target, userCentre)) return false;
    const std::string& address = toMirror ? target : source;
    const std::string mapped = address + restUtf8;
    if (!(toMirror ? SafeMapping(given, mapped, userCentre) : SafeMapping(mapped, given, userCentre)))
      return false;
    found = address;
    return true;
  };

  std::string keyCipher;
  if (!cache->Seal(WideToUtf8(key), &keyCipher)) return false;
  bool taken = FindRow(toMirror ? DomainListCache::kSourceUrl : DomainListCache::kTargetUrl,
                       toMirror ? "source_url" : "target_url", keyCipher, take);
  if (broken) return false;
  if (!taken) {
    // No row for this exact scheme, host and port: try the registrable
    // domain. An IP address has none to share: its rows match only exactly,
    // so no other server on that address is taken for a mirrored site.
    if (IsIpAddressHost(UrlHost(key))) return false;
    std::wstring domain = RegistrableDomain(key);
    if (domain.empty()) return false;
    std::string domainCipher;
    if (!cache->Seal(WideToUtf8(domain), &domainCipher)) return false;
    taken = FindRow(toMirror ? DomainListCache::kSourceDomain : DomainListCache::kTargetDomain,
                    toMirror ? "source_domain" : "target_domain", domainCipher, take);
    if (!taken || broken) return false;
  }
  *out = Utf8ToWide(found) + rest;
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
