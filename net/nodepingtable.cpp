/*
 * Keeps the last measured echo round trip for each node address under one lock, filled by a pass
 * that sends one ICMP echo per address. MeasureAsync hands a shared pointer to the table, with the
 * address list, to a detached thread. The table therefore stays alive until Measure returns, even
 * if the caller drops its own pointer.
 */
#include "net/nodepingtable.h"

#include <winsock2.h>
// After winsock2.h, which must come first.
#include <windows.h>

#include <set>

#include "base/strconv.h"
#include "base/urlutils.h"
#include "net/icmppinger.h"

namespace {

constexpr unsigned kEchoTimeoutMs = 2000;

struct MeasureJob {
  std::shared_ptr<NodePingTable> table;
  std::vector<std::wstring> ips;
};

DWORD WINAPI MeasureThread(LPVOID argument) {
  // Taking ownership here frees the job when the pass ends.
  std::unique_ptr<MeasureJob> job(static_cast<MeasureJob*>(argument));
  job->table->Measure(job->ips);
  return 0;
}

// Dotted IPv4 text as it is, a host name resolved; empty when neither.
std::string EchoAddress(const std::wstring& host) {
  std::string text = WideToUtf8(host);
  if (text.empty()) return text;
  if (inet_addr(text.c_str()) != INADDR_NONE) return text;
  return ResolveHostIp(text);
}

}  // namespace

int NodePingTable::Get(const std::wstring& ip) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_roundTrips.find(ip);
  return it == m_roundTrips.end() ? -1 : it->second;
}

void NodePingTable::Measure(const std::vector<std::wstring>& ips) {
  IcmpPinger pinger;
  std::set<std::wstring> done;
  for (const std::wstring& ip : ips) {
    // An address listed twice is echoed only once per pass.
    if (!done.insert(ip).second) continue;
    std::string address = EchoAddress(ip);
    PingResult result = {};
    bool answered = !address.empty() && pinger.Ping(address.c_str(), &result, kEchoTimeoutMs) == 1;
    // The lock is held only to store the result, not during the echo of up to two seconds, so Get
    // is not held up.
    std::lock_guard<std::mutex> hold(m_lock);
    if (answered) {
      // A negative round trip is stored as 0, so -1 keeps meaning unknown.
      m_roundTrips[ip] = result.roundTrip < 0 ? 0 : result.roundTrip;
    } else {
      m_roundTrips.erase(ip);
    }
  }
}

bool NodePingTable::MeasureAsync(std::shared_ptr<NodePingTable> table, std::vector<std::wstring> ips) {
  if (!table || ips.empty()) return false;
  MeasureJob* job = new MeasureJob{std::move(table), std::move(ips)};
  HANDLE thread = CreateThread(nullptr, 0, MeasureThread, job, 0, nullptr);
  if (thread == nullptr) {
    delete job;
    return false;
  }
  // Closing the handle detaches the thread. It runs on, and the job's shared pointer keeps the
  // table alive.
  CloseHandle(thread);
  return true;
}
