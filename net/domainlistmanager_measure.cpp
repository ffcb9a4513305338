/*
 * Measures each usable mirror by decrypting its target address, resolving the host and sending one
 * ICMP echo, then writes the reply's time-to-live into that row's ttl. The resolver can be swapped
 * through an atomic pointer.
 */
#include "net/domainlistmanager.h"

#include <atomic>
#include <cstdlib>

#include "base/aescipher.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "data/database.h"
#include "data/sqlquote.h"
#include "net/icmppinger.h"

namespace {

constexpr unsigned kEchoTimeoutMs = 2000;
constexpr int kUnresolved = 65535;

std::atomic<DomainListManager::HostResolver> g_resolver{nullptr};

std::string Resolve(const std::string& host) {
  // An empty name would resolve to this machine's own address.
  if (host.empty()) return std::string();
  DomainListManager::HostResolver resolver = g_resolver.load();
  return resolver ? resolver(host) : ResolveHostIp(host);
}

}  // namespace

void DomainListManager::SetHostResolverForTesting(HostResolver resolver) {
  g_resolver = resolver;
}

int DomainListManager::MeasureTtl() {
  EnsureIndexes();
  Database::Instance()->Query("SELECT id,source_url,target_url FROM domainlist WHERE target_status='1';",
                              MeasureTtlRow, nullptr);
  return 0;
}

void DomainListManager::MeasureTtlRow(int nrow, int ncol, char** table, void* /*user*/) {
  if (nrow < 1 || ncol < 3) return;
  IcmpPinger pinger;  // one socket for the whole pass
  AesCipher cipher;
  for (int row = 1; row <= nrow; ++row) {
    char** values = table + row * ncol;
    const std::string id = values[0] ? values[0] : "";
    std::string target;
    // A target that is null or does not decrypt leaves the host empty, which Resolve turns into an
    // empty address and so a ttl of 65535.
    if (values[2] == nullptr || cipher.Decrypt(&target, values[2]) < 0) target.clear();
    std::string ip = Resolve(WideToUtf8(UrlHost(Utf8ToWide(target))));
    int ttl = kUnresolved;
    if (!ip.empty()) {
      PingResult result = {};
      pinger.Ping(ip.c_str(), &result, kEchoTimeoutMs);
      ttl = result.ttl;  // stays 0 when no reply came in time
    }
    // Each row is written by its own statement, keyed by its quoted id.
    Database::Instance()->Exec(L"UPDATE domainlist SET ttl=" + std::to_wstring(ttl) + L" WHERE id=" +
                               SqlQuote(Utf8ToWide(id)) + L";");
  }
}
