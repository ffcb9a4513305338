#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/domainlistitem.h"

// The mirror list: source addresses (scheme, host and port, or a registrable
// domain) mapped to mirror addresses. Everything lives in the database's
// `domainlist` table, with the addresses kept as cipher texts of the text
// cipher; lookups encrypt the key and compare cipher texts, which works
// because the cipher always gives equal cipher texts for equal plain texts.
//
// The object keeps no state of its own, so any number of instances behave
// the same and may be used from any thread (the connection is serialized).
//
// The implementation is split by job: domainlistmanager.cpp (switch and
// lookups), domainlistmanager_sync.cpp (synchronisation with the web service),
// domainlistmanager_measure.cpp (the echo measurement of the mirrors).
class DomainListManager {
 public:
  // The plain address the web service uses for the user-centre pages; rows
  // with it as their source are stored under the browser's own scheme.
  static const char kUserCenterPlaceholder[];

  // The process-wide manager, created on the first call, never destroyed.
  static DomainListManager* Instance();

  // ---- The mirror switch ----
  // On unless the stored value is "0"; off when none is stored.
  bool IsEnabled();
  int SetEnabled(bool on);

  // ---- Lookups ----
  // The mirror of |url|: the mirror address followed by the rest of |url|
  // after its host, as |url| spells it. Rows matching the scheme, host and
  // port win over rows matching the registrable domain; among several rows
  // the mirrors that answered the echo come first (smallest value first),
  // then the unmeasured, unanswered and unresolved ones. Only usable rows
  // (target status "1") take part, and of those only the ones that cannot
  // make an address look safer than what is loaded: a source is an http,
  // https or user-centre address, a target an http or https one, an https
  // source has an https target, and neither host is a bank site. The same
  // holds between |url| and the address found, so a bank site is never
  // mapped and an https address never gets a mirror that is not https.
  bool FindMirror(std::wstring* mirror, std::wstring url);
  // The same lookup from a mirror address back to its source.
  bool FindOriginal(std::wstring* source, std::wstring url);

  // ---- Synchronisation (domainlistmanager_sync.cpp) ----
  // Asks the web service for the changes after the stored latest time and
  // applies them together with the new latest time in one transaction.
  // 0 on success; -1 on any failure, with the list and the time unchanged.
  int Sync();
  // Applies deletes, then updates, then inserts, all or nothing. -1 on a
  // failure (nothing applied), otherwise not negative.
  int Apply(std::vector<CDomainListItem>& items);
  int ApplyCopy(std::vector<CDomainListItem> items);
  // The stored latest change time, "0" when none is stored.
  std::wstring GetLatestTime();
  // Reads a domain-list answer into items, in answer order. False when the
  // answer does not parse, its code is not 200 or a field has the wrong
  // type; then |items| is left empty.
  static bool ParseAnswer(const std::string& reply, std::vector<CDomainListItem>* items, int64_t* maxTime);

  // ---- Measurement (domainlistmanager_measure.cpp) ----
  // One echo to every usable mirror; each row's `ttl` becomes the reply's
  // time-to-live, 0 when none came within 2 s, 65535 when the mirror's host
  // does not resolve. Returns 0.
  int MeasureTtl();
  // The row callback of the measurement query (id, source_url, target_url).
  static void MeasureTtlRow(int nrow, int ncol, char** table, void* user);

  // Replaces the host-name resolver of the measurement; null restores the
  // system resolver.
  using HostResolver = std::string (*)(std::string host);
  static void SetHostResolverForTesting(HostResolver resolver);

 private:
  bool Find(std::wstring* out, const std::wstring& url, bool toMirror);
  // Creates the indexes the lookups use when they are missing.
  static void EnsureIndexes();
};
