#pragma once

// A mirror list as the synchronisation stores it, for the benchmarks of the
// lookups and of the navigation path.

#include <string>
#include <vector>

#include "base/aescipher.h"
#include "base/strconv.h"
#include "data/database.h"
#include "net/domainlistmanager.h"

namespace bench {

inline std::wstring Seal(const std::string& plain) {
  std::string out;
  AesCipher().Encrypt(&out, plain);
  return Utf8ToWide(out);
}

// |rows| mirror rows in the shared database: row i maps www.site<i>.com (and
// the domain site<i>.com) to m<i>.mirror<i % 50>.net; every tenth row is not
// usable. The rows get measured values, as after a measurement pass.
inline bool FillMirrorList(int rows) {
  std::vector<CDomainListItem> items;
  for (int i = 0; i < rows; ++i) {
    std::string n = std::to_string(i);
    std::string mirror = "mirror" + std::to_string(i % 50) + ".net";
    CDomainListItem item;
    item.SetAction(L"1");
    item.SetId(std::to_wstring(i + 1));
    item.SetSourceStatus(L"1");
    item.SetSourceUrl(Seal("http://www.site" + n + ".com"));
    item.SetSourceDomain(Seal("site" + n + ".com"));
    item.SetTargetStatus(i % 10 == 9 ? L"0" : L"1");
    item.SetTargetUrl(Seal("http://m" + n + "." + mirror));
    item.SetTargetDomain(Seal(mirror));
    items.push_back(item);
  }
  DomainListManager manager;
  if (manager.Apply(items) < 0) return false;
  return Database::Instance()->Exec(L"UPDATE domainlist SET ttl=(id % 120);") >= 0;
}

}  // namespace bench
