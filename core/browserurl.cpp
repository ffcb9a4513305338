/*
 * Resolves addresses against the mirror domain list and chooses the engine for each address.
 * Resolve returns a history item built from the address alone when the list is off or nothing
 * matches. Otherwise it pairs the address with its original or its mirror and flags the item as
 * mapped. ResolveUnlessKnown reuses an earlier resolution of the same text, and GetEngineKind
 * decides from the user-centre prefix, the mapped flag and the bank-domain table. A test observer
 * sees every address that Resolve is given.
 */
#include "core/browserurl.h"

#include <atomic>

#include "base/config.h"
#include "base/urlutils.h"
#include "data/database.h"
#include "net/domainlistmanager.h"

namespace {

// Atomic, so a test can set it while other threads resolve.
std::atomic<void (*)(const std::wstring&)> g_resolveObserver{nullptr};

}  // namespace

CBrowserUrl* CBrowserUrl::GetInstance() {
  static CBrowserUrl* instance = new CBrowserUrl();  // Lives until the process ends.
  return instance;
}

void CBrowserUrl::SetResolveObserverForTesting(void (*observer)(const std::wstring& url)) {
  g_resolveObserver = observer;
}

CHistoryItem CBrowserUrl::Resolve(const std::wstring& url) {
  // Loaded once, so the observer that is checked is the one called.
  if (auto observer = g_resolveObserver.load()) observer(url);
  CHistoryItem item(url, url, false);
  DomainListManager* mirrors = DomainListManager::Instance();
  if (!mirrors->IsEnabled()) return item;
  // The lookups use only rows between http and https addresses (a file:
  // row never maps).
  std::wstring found;
  // The original lookup wins, so an address found in both directions is treated as a mirror.
  if (mirrors->FindOriginal(&found, url)) return CHistoryItem(found, url, true);
  if (mirrors->FindMirror(&found, url)) return CHistoryItem(url, found, true);
  return item;
}

ResolvedUrl CBrowserUrl::ResolveUnlessKnown(const std::wstring& url,
                                            const std::optional<ResolvedUrl>& known) {
  // Reused only on an exact text match: a committed address that differs, such as after a
  // redirect, is looked up again.
  if (known && known->address == url) return *known;
  return ResolvedUrl{url, Resolve(url)};
}

int CBrowserUrl::GetEngineKind(const std::wstring& url) {
  return GetEngineKind(ResolvedUrl{url, Resolve(url)});
}

int CBrowserUrl::GetEngineKind(const ResolvedUrl& resolved) {
  const CHistoryItem& item = resolved.item;
  std::wstring prefix = Config::Instance()->Get(L"usercenter/http");
  // Only mapped items can be user-centre addresses; an unset prefix matches nothing.
  bool userCentre = item.IsMap() && !prefix.empty() && item.GetUrl().compare(0, prefix.size(), prefix) == 0;
  if (userCentre) return ENGINE_CEF;
  // The bank table is asked about the address as given, not its mirror.
  if (item.IsMap() || IsBankDomain(resolved.address)) return ENGINE_IE;
  return ENGINE_CEF;
}

bool CBrowserUrl::IsBankDomain(const std::wstring& url) {
  if (url.empty()) return false;
  std::wstring host = UrlHost(url);
  return Database::Instance()->GetDomainType(host.c_str()) == Database::kBankSiteType;
}
