/*
 * Keeps one process-wide copy of the usable mirror-list rows, indexed by each of the four key
 * columns, together with the mirror switch and remembered cipher texts, all behind one mutex. Find
 * reloads the rows through Load whenever the recorded `domainlist` or `domain_type` versions
 * differ, then hands them to the taker through a shared pointer. Enabled caches the switch per
 * `info` version. FollowCipherSettings must run before Seal and Open so that remembered texts and
 * row notes belong to the current key.
 */
#include "net/domainlistcache.h"

#include <algorithm>
#include <cstdlib>

#include "base/aescipher.h"
#include "base/config.h"
#include "base/strconv.h"
#include "data/database.h"

namespace {

// Remembered texts are forgotten all at once beyond this many.
constexpr size_t kMaxRememberedTexts = 4096;

// Ranks a row's ttl text for sorting. A value from 1 to 64534 ranks 0, null ranks 1, 0 ranks 2,
// and anything else ranks 3. For example, "120" gives rank 0 with value 120, and "65535" gives
// rank 3. Text that _atoi64 reads as 0 ranks as 2.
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

std::shared_ptr<const DomainListCache::Rows> DomainListCache::Load() {
  struct Read {
    Rows* rows;
    std::vector<int> ranks;
    std::vector<long long> ttls;
  };
  auto rows = std::make_shared<Rows>();
  Read read{rows.get(), {}, {}};
  int result = Database::Instance()->Query(
      "SELECT source_url, source_domain, target_url, target_domain, ttl FROM domainlist WHERE "
      "target_status='1';",
      [](int nrow, int ncol, char** table, void* user) {
        Read* read = static_cast<Read*>(user);
        Rows* rows = read->rows;
        rows->rows.reserve(nrow);
        // The loop starts at row 1, so the first ncol entries are skipped. Each row's index into
        // rows->rows is what byKey stores, and ranks and ttls grow in step, so the same index
        // reaches them.
        for (int row = 1; row <= nrow; ++row) {
          char** v = table + row * ncol;
          const uint32_t index = static_cast<uint32_t>(rows->rows.size());
          rows->rows.push_back(Row{v[0] ? v[0] : "", v[2] ? v[2] : "", nullptr});
          long long ttl = 0;
          read->ranks.push_back(Rank(v[4], &ttl));
          read->ttls.push_back(ttl);
          const char* keys[4] = {v[0], v[1], v[2], v[3]};
          for (int column = kSourceUrl; column <= kTargetDomain; ++column) {
            // Null or empty keys are left out of the index, so an empty cipher text is never
            // found.
            if (keys[column] && *keys[column]) rows->byKey[column][keys[column]].push_back(index);
          }
        }
      },
      &read);
  if (result < 0) return nullptr;
  // The notes are zero-initialised and pointed to only after every row is pushed, when the vector
  // no longer grows.
  rows->notes.reset(new std::atomic<uint8_t>[rows->rows.size()]());
  for (size_t i = 0; i < rows->rows.size(); ++i) rows->rows[i].note = &rows->notes[i];
  auto better = [&read](uint32_t a, uint32_t b) {
    if (read.ranks[a] != read.ranks[b]) return read.ranks[a] < read.ranks[b];
    return read.ttls[a] < read.ttls[b];
  };
  // The stable sort keeps table order among rows with equal rank and ttl.
  for (auto& byKey : rows->byKey) {
    for (auto& entry : byKey) std::stable_sort(entry.second.begin(), entry.second.end(), better);
  }
  return rows;
}

int DomainListCache::Find(Column column, const std::string& cipherText, const RowTaker& take) {
  std::shared_ptr<const Rows> rows;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // The versions are taken before the rows: a change in between reads
    // them again next time.
    Database* db = Database::Instance();
    int64_t version = db->TableVersion("domainlist");
    int64_t banks = db->TableVersion("domain_type");
    if (version < 0 || banks < 0) return -1;
    if (version != m_listVersion || banks != m_bankVersion || !m_rows) {
      m_listVersion = -1;
      m_rows = Load();
      if (!m_rows) return -1;
      m_listVersion = version;
      m_bankVersion = banks;
    }
    // This copy stays alive for the lookup even if another call replaces m_rows, so take can run
    // with the lock released.
    rows = m_rows;
  }
  auto found = rows->byKey[column].find(cipherText);
  if (found == rows->byKey[column].end()) return 0;
  for (uint32_t index : found->second) {
    if (take(rows->rows[index])) return 1;
  }
  return 0;
}

int DomainListCache::Enabled() {
  std::lock_guard<std::mutex> hold(m_lock);
  Database* db = Database::Instance();
  int64_t version = db->TableVersion("info");
  // A negative version never matches, so the switch is read again on each such call.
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
  // Key and iv are read outside the lock; when neither changed, nothing is forgotten.
  if (key == m_cipherKey && iv == m_cipherIv) return;
  m_cipherKey = key;
  m_cipherIv = iv;
  m_sealed.clear();
  m_opened.clear();
  m_rows.reset();  // with the notes kept about the plain texts
}

bool DomainListCache::Cipher(bool seal, const std::string& in, std::string* out) {
  std::lock_guard<std::mutex> hold(m_lock);
  Texts& texts = seal ? m_sealed : m_opened;
  auto found = texts.find(in);
  if (found != texts.end()) {
    *out = found->second;
    return true;
  }
  // A cipher object is built only on a miss, with the key and iv passed as UTF-8.
  AesCipher cipher(WideToUtf8(m_cipherKey), WideToUtf8(m_cipherIv));
  std::string result;
  if ((seal ? cipher.Encrypt(&result, in) : cipher.Decrypt(&result, in)) < 0) return false;
  // At the limit the whole map is emptied before the new text goes in; a failed cipher call is
  // never remembered.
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
