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
// as it looks, by the schemes: the shown address is an http, https or
// user-centre one, the loaded one an http or https one, and an https
// address is never shown for an address that is not https.
bool SafeSchemes(const std::string& shown, const std::string& loaded, const std::string& userCentre) {
  const bool shownHttps = StartsWithNoCase(shown, "https://");
  const bool loadedHttps = StartsWithNoCase(loaded, "https://");
  const bool shownKnown = shownHttps || StartsWithNoCase(shown, "http://") ||
                          (!userCentre.empty() && StartsWithNoCase(shown, userCentre.c_str()));
  if (!shownKnown || !(loadedHttps || StartsWithNoCase(loaded, "http://"))) return false;
  return loadedHttps || !shownHttps;
}

// Picks the first row of a lookup that may be used for its address: a row
// whose two addresses are safe as a pair (SafeSchemes, and neither host a
// bank site). A row found by the exact scheme, host and port holds the
// address looked up itself; one found through the registrable domain may
// come from another scheme or host, so there the address looked up must be
// no bank site and safe beside the address found as well.
class RowChoice {
 public:
  // The notes a row gets (DomainListCache::Row::note).
  static constexpr uint8_t kUnknown = 0, kSafe = 1, kUnsafe = 2;

  RowChoice(DomainListCache* cache, const std::wstring& url, bool toMirror)
      : m_cache(cache), m_url(url), m_toMirror(toMirror) {}

  // The rows to come were found through the registrable domain.
  void ByDomain() { m_byDomain = true; }

  // True when the lookup ends with |row|: taken, or refused.
  bool Take(const DomainListCache::Row& row) {
    // A row found unsafe before is passed over without a look.
    uint8_t note = row.note ? row.note->load(std::memory_order_relaxed) : kUnknown;
    if (note == kUnsafe) return false;
    std::string source, target;
    if (!m_cache->Open(row.source, &source) || !m_cache->Open(row.target, &target) || source.empty() ||
        target.empty() || (m_byDomain && IsBankHost(Given()))) {
      refused = true;
      return true;
    }
    if (note == kUnknown) {
      note = SafeSchemes(source, target, UserCentre()) && !IsBankHost(source) && !IsBankHost(target)
                 ? kSafe
                 : kUnsafe;
      if (row.note) row.note->store(note, std::memory_order_relaxed);
      if (note == kUnsafe) return false;
    }
    // The address found starts with its whole scheme, as the address made
    // from it does.
    std::string& address = m_toMirror ? target : source;
    if (m_byDomain && !(m_toMirror ? SafeSchemes(Given(), address, UserCentre())
                                   : SafeSchemes(address, Given(), UserCentre())))
      return false;
    found = std::move(address);
    return true;
  }

  // The lookup ends without a mirror: a row did not decrypt, or the address
  // looked up is a bank site.
  bool refused = false;
  std::string found;  // the address of the row taken

 private:
  // Worked out once a row needs them.
  const std::string& Given() {
    if (m_given.empty()) m_given = WideToUtf8(m_url);
    return m_given;
  }
  const std::string& UserCentre() {
    if (!m_userCentreRead) {
      m_userCentreRead = true;
      m_userCentre = WideToUtf8(Config::Instance()->Get(L"usercenter/http"));
    }
    return m_userCentre;
  }

  DomainListCache* m_cache;
  const std::wstring& m_url;
  bool m_toMirror;
  bool m_byDomain = false;
  bool m_userCentreRead = false;
  std::string m_given, m_userCentre;
};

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
          read->taken = (*read->take)(DomainListCache::Row{v[0] ? v[0] : "", v[1] ? v[1] : "", nullptr});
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
  RowChoice choice(cache, url, toMirror);
  // One pointer, kept inside the function object without an allocation.
  const DomainListCache::RowTaker take = [&choice](const DomainListCache::Row& row) {
    return choice.Take(row);
  };

  std::string keyCipher;
  if (!cache->Seal(WideToUtf8(key), &keyCipher)) return false;
  bool taken = FindRow(toMirror ? DomainListCache::kSourceUrl : DomainListCache::kTargetUrl,
                       toMirror ? "source_url" : "target_url", keyCipher, take);
  if (choice.refused) return false;
  if (!taken) {
    // No row for this exact scheme, host and port: try the registrable
    // domain. An IP address has none to share: its rows match only exactly,
    // so no other server on that address is taken for a mirrored site.
    if (IsIpAddressHost(UrlHost(key))) return false;
    std::wstring domain = RegistrableDomain(key);
    if (domain.empty()) return false;
    std::string domainCipher;
    if (!cache->Seal(WideToUtf8(domain), &domainCipher)) return false;
    choice.ByDomain();
    taken = FindRow(toMirror ? DomainListCache::kSourceDomain : DomainListCache::kTargetDomain,
                    toMirror ? "source_domain" : "target_domain", domainCipher, take);
    if (!taken || choice.refused) return false;
  }
  *out = Utf8ToWide(choice.found) + UrlRestAsWritten(url);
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
