#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The echo round trips measured to the VPN nodes, by node address. A figure
// is only ever a measurement: an address that was never measured, or did not
// answer, has none.
class NodePingTable {
 public:
  // Milliseconds of the last answered echo to |ip|; -1 when unknown.
  int Get(const std::wstring& ip);
  // Sends one echo to each address (at most two seconds each) and records
  // the round trips; an address that does not answer loses its figure.
  void Measure(const std::vector<std::wstring>& ips);
  // Runs Measure on a thread of its own; false when none could be started.
  static bool MeasureAsync(std::shared_ptr<NodePingTable> table, std::vector<std::wstring> ips);

 private:
  std::mutex m_lock;
  std::map<std::wstring, int> m_roundTrips;
};
