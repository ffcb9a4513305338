#include "data/sitetypes.h"

#include <cstdlib>

#include "base/strconv.h"
#include "data/database.h"

namespace {

const char kTable[] = "domain_type";

struct Rows {
  std::unordered_map<std::wstring, int>* types;
};

void AddRows(int nrow, int ncol, char** table, void* user) {
  std::unordered_map<std::wstring, int>* types = static_cast<Rows*>(user)->types;
  for (int row = 1; row <= nrow; ++row) {
    char** values = table + row * ncol;
    if (!values[0]) continue;  // a row without a host matches no host
    // As SQLite reads a number from a text: leading digits, else 0.
    types->emplace(Utf8ToWide(values[0]), values[1] ? atoi(values[1]) : 0);
  }
}

}  // namespace

bool SiteTypes::Load(Database* db) {
  m_types.clear();
  Rows rows{&m_types};
  return db->Query("SELECT domain, type FROM domain_type;", AddRows, &rows) >= 0;
}

int SiteTypes::TypeOf(Database* db, const std::wstring& host) {
  std::lock_guard<std::mutex> hold(m_lock);
  // The version is taken before the rows: a change in between reads them
  // again next time.
  int64_t version = db->TableVersion(kTable);
  if (version < 0 || version != m_version) {
    m_version = -1;
    if (!Load(db)) return -1;
    m_version = version;
  }
  auto found = m_types.find(host);
  return found == m_types.end() ? 1 : found->second;
}
