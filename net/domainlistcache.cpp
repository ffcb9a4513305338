#include "net/domainlistcache.h"

#include <cstdlib>

#include "data/database.h"

namespace {

// Another process's changes show within this time.
constexpr ULONGLONG kVersionCheckIntervalMs = 1000;

void KeepFirstValue(int nrow, int ncol, char** table, void* user) {
  if (nrow < 1 || ncol < 1) return;
  const char* value = table[ncol];
  *static_cast<std::string*>(user) = value ? value : "";
}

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

bool DomainListCache::InstallTriggers() {
  return Database::Instance()->Exec(
             L"CREATE TEMP TABLE IF NOT EXISTS domainlist_generation(n INTEGER);"
             L"INSERT INTO temp.domainlist_generation SELECT 0 WHERE NOT EXISTS "
             L"(SELECT 1 FROM temp.domainlist_generation);"
             L"CREATE TEMP TRIGGER IF NOT EXISTS domainlist_inserted AFTER INSERT ON main.domainlist "
             L"BEGIN UPDATE domainlist_generation SET n=n+1; END;"
             L"CREATE TEMP TRIGGER IF NOT EXISTS domainlist_updated AFTER UPDATE ON main.domainlist "
             L"BEGIN UPDATE domainlist_generation SET n=n+1; END;"
             L"CREATE TEMP TRIGGER IF NOT EXISTS domainlist_deleted AFTER DELETE ON main.domainlist "
             L"BEGIN UPDATE domainlist_generation SET n=n+1; END;") >= 0;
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

bool DomainListCache::Refresh() {
  Database* db = Database::Instance();
  std::string generation;
  if (db->Query("SELECT n FROM temp.domainlist_generation;", KeepFirstValue, &generation) <= 0) {
    // A new connection: no counter yet.
    m_loaded = false;
    if (!InstallTriggers() ||
        db->Query("SELECT n FROM temp.domainlist_generation;", KeepFirstValue, &generation) <= 0) {
      return false;
    }
  }
  long long current = _atoi64(generation.c_str());
  if (current != m_generation) m_loaded = false;

  ULONGLONG now = GetTickCount64();
  if (!m_loaded || now - m_versionCheckedAt >= kVersionCheckIntervalMs) {
    std::string version;
    if (db->Query("PRAGMA data_version;", KeepFirstValue, &version) <= 0) return false;
    m_versionCheckedAt = now;
    if (version != m_dataVersion) m_loaded = false;
    m_dataVersion = version;
  }
  if (m_loaded) return true;
  if (!Load()) return false;
  m_generation = current;
  m_loaded = true;
  return true;
}

int DomainListCache::Find(Column column, const std::string& cipherText, std::string* address) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!Refresh()) return -1;
  const Map& map = m_maps[column];
  auto found = map.find(cipherText);
  if (found == map.end()) return 0;
  *address = found->second.address;
  return 1;
}
