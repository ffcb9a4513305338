#pragma once

// The process-wide account and VPN state kept for the web API's calls. It is
// created on first use and lives until the process ends; it takes no lock.
class AccountSession {
 public:
  static AccountSession* Instance();

  // The VPN white-list mode: while on, only addresses on the list go through
  // the VPN node. It is on after construction; start-up switches it off.
  void SetWhiteListEnabled(bool enabled) { m_whiteListEnabled = enabled; }
  bool IsWhiteListEnabled() const { return m_whiteListEnabled; }

 private:
  AccountSession() = default;
  AccountSession(const AccountSession&) = delete;
  AccountSession& operator=(const AccountSession&) = delete;

  bool m_whiteListEnabled = true;
};
