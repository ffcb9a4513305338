#include "net/domainlistcache.h"

#include <cstdlib>

#include "base/aescipher.h"
#include "base/config.h"
#include "base/strconv.h"
#include "data/database.h"

namespace {

// Remembered texts are forgotten all at once beyond this many.
constexpr size_t kMaxRememberedTexts = 4096;

int Rank(const char* ttl, long long* value) {
  if (ttl == nullptr) {
    *value = 0;
    return 1;  // never measured
  }
  *value = _atoi64(ttl);
  if (*value > 0 && *value < 65535) return 0;
  return *value == 0 ? 2 : 3;
}

}  // namespace

DomainListCache* DomainListCache::Instance() {
  static DomainListCache* instance = new DomainListCache();  // Lives until the process ends.
  return instance;
}

void DomainListCache::Offer(Map* map, const std::string& key, Entry entry) {
  if (key.empty()) return;
  auto found = map->find(key);
  if (found == map->end()) {
    map->emplace(key, std::move(entry));
    return;
  }
  const Entry& held = found->second;
  if (entry.rank < held.rank || (entry.rank == held.rank && entry.ttl < held.ttl))
    found->second = std::move(entry);
}

bool DomainListCache::Load() {
  for (Map& map : m_maps) map.clear();
  struct Rows {
    Map* maps;
  } rows{m_maps};
  int result = Database::Instance()->Query(
      "SELECT source_url, source_domain, target_url, target_domain, ttl FROM domainlist WHERE "
      "target_status='1';",
      [](int nrow, int ncol, char** table, void* user) {
        Map* maps = static_cast<Rows*>(user)->maps;
        for (int row = 1; row <= nrow; ++row) {
          char** v = table + row * ncol;
          long long ttl = 0;
          int rank = Rank(v[4], &ttl);
          std::string source = v[0] ? v[0] : "", target = v[2] ? v[2] : "";
          Offer(&maps[kSourceUrl], source, Entry{target, rank, ttl});
          Offer(&maps[kSourceDomain], v[1] ? v[1] : "", Entry{target, rank, ttl});
          Offer(&maps[kTargetUrl], target, Entry{source, rank, ttl});
          Offer(&maps[kTargetDomain], v[3] ? v[3] : "", Entry{source, rank, ttl});
        }
      },
      &rows);
  return result >= 0;
}

int DomainListCache::Find(Column column, const std::string& cipherText, std::string* address) {
  std::lock_guard<std::mutex> hold(m_lock);
  // The version is taken before the rows: a change in between reads them
  // again next time.
  int64_t version = Database::Instance()->TableVersion("domainlist");
  if (version < 0) return -1;
  if (version != m_listVersion) {
    m_listVersion = -1;
    if (!Load()) return -1;
    m_listVersion = version;
  }
  const Map& map = m_maps[column];
  auto found = map.find(cipherText);
  if (found == map.end()) return 0;
  *address = found->second.address;
  return 1;
}

int DomainListCache::Enabled() {
  std::lock_guard<std::mutex> hold(m_lock);
  Database* db = Database::Instance();
  int64_t version = db->TableVersion("info");
  if (version >= 0 && version == m_infoVersion) return m_enabled ? 1 : 0;
  std::wstring value;
  int stored = db->GetInfo(L"domainlist_enable", &value);
  if (stored == -1) return -1;
  // On unless the stored value is "0"; off when none is stored.
  m_enabled = stored == 0 && value != L"0";
  m_infoVersion = version;
  return m_enabled ? 1 : 0;
}

void DomainListCache::FollowCipherSettings() {
  Config* config = Config::Instance();
  std::wstring key = config->Get(L"cipher/key");
  std::wstring iv = config->Get(L"cipher/iv");
  std::lock_guard<std::mutex> hold(m_lock);
  if (key == m_cipherKey && iv == m_cipherIv) return;
  m_cipherKey = key;
  m_cipherIv = iv;
  m_sealed.clear();
  m_opened.clear();
}

bool DomainListCache::Cipher(bool seal, const std::string& in, std::string* out) {
  std::lock_guard<std::mutex> hold(m_lock);
  Texts& texts = seal ? m_sealed : m_opened;
  auto found = texts.find(in);
  if (found != texts.end()) {
    *out = found->second;
    return true;
  }
  AesCipher cipher(WideToUtf8(m_cipherKey), WideToUtf8(m_cipherIv));
  std::string result;
  if ((seal ? cipher.Encrypt(&result, in) : cipher.Decrypt(&result, in)) < 0) return false;
  if (texts.size() >= kMaxRememberedTexts) texts.clear();
  texts.emplace(in, result);
  *out = result;
  return true;
}

bool DomainListCache::Seal(const std::string& plain, std::string* cipherText) {
  return Cipher(true, plain, cipherText);
}

bool DomainListCache::Open(const std::string& cipherText, std::string* plain) {
  return Cipher(false, cipherText, plain);
}
