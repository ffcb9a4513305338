#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/noderecord.h"

class NodePingTable;
class VpnProxySwitch;

// The web-API client for everything that concerns a user: the signed-in
// account, the VPN node lists and connection, and the VPN white list.
//
// The main thread, the engine's UI thread and the service thread all use the
// process-wide object. One lock guards the members; it is held only while
// members are read or written, never across a request, so a slow web service
// never blocks a navigation that only asks whether a connection is open.
//
// Results: 0 success, -1 failure, -2 no time left (the service's code 421),
// -3 no VPN access (its code 403), -4 no usable answer (the service could
// not be reached, or what it sent does not read).
//
// The implementation is split by job: accountsession.cpp (the object and the
// account), accountsession_vpn.cpp (node lists and the connection), accountsession_whitelist.cpp
// (the white list).
class AccountSession {
 public:
  using Clock = time_t (*)();

  // The process-wide object, created on the first call (during start-up, on
  // the main thread) and never destroyed.
  static AccountSession* Instance();

  AccountSession();
  ~AccountSession();
  AccountSession(const AccountSession&) = delete;
  AccountSession& operator=(const AccountSession&) = delete;

  // ---- Account (accountsession.cpp) ----
  void SetUsername(std::wstring name);
  // Held only until the next sign-in request, then wiped.
  void SetPassword(std::wstring password);
  std::wstring GetUsername();
  std::wstring GetUserId();
  std::wstring GetToken();
  std::wstring GetUserGroup();
  // The user group is the internal one ("内部用户"), whose members choose
  // their VPN node in the protection panel.
  bool IsInternalUser();
  bool CanSelectNode();
  void SetCanSelectNode(bool can);

  // Signs in with the user name and password set before; the sign-in is
  // saved for twelve hours. 0, -1 when the service refused the sign-in, or
  // -4 when it gave no usable answer. The password is wiped either way. The
  // chosen country and node belong to the account: signing in as another
  // one (here or through RestoreLogin) forgets them.
  int Login();
  // Ends any VPN connection and always clears the saved sign-in and the
  // chosen country and node; returns 0.
  // Whether the service confirmed the sign-out goes to |serverConfirmed|.
  int Logout(bool* serverConfirmed = nullptr);
  // Registers an account without signing in; 0 or -1.
  int Register(std::wstring username, std::wstring password);
  // Loads the profile of |userId|; 0 or -1 (the profile unchanged).
  int FetchUserInfo(std::wstring userId, std::wstring token);
  // True when a saved sign-in younger than twelve hours exists, its token
  // can be unprotected and the service still knows it; the members then hold
  // the saved account.
  bool RestoreLogin();
  // How the saved sign-in stands.
  enum class SavedLogin {
    kRestored,     // RestoreLogin succeeds
    kNone,         // no saved sign-in passes the local checks, or the service refused it
    kUnconfirmed,  // it passes the local checks, but the service gave no usable answer
  };
  // RestoreLogin, telling why it fails: for kUnconfirmed the saved user name
  // goes to |savedName|. The members change only for kRestored.
  SavedLogin CheckSavedLogin(std::wstring* savedName = nullptr);
  // The profile of the last FetchUserInfo.
  std::wstring GetProfileName();

  // ---- VPN nodes and connection (accountsession_vpn.cpp) ----
  int FetchNodeList();
  int FetchAnonymousNodeList();
  std::vector<NodeRecord> GetNodeList();
  std::vector<CountryRecord> GetCountries();
  // One record per node of |countryId|, its "ping" the measured echo round
  // trip to the node, or the empty text while unknown.
  std::vector<AreaRecord> GetAreas(std::wstring countryId);
  static std::wstring GetCountryFlag(std::wstring countryId);
  NodeRecord GetAnonymousNode();
  std::wstring GetSelectedCountryId();
  void SetSelectedCountryId(std::wstring id);
  std::wstring GetSelectedNodeId();
  void SetSelectedNodeId(std::wstring id);

  // An open connection is cancelled first; a failed attempt leaves no proxy.
  // The node's address ("ip", "port") comes from the node list (signed in)
  // or the anonymous node, and is set together with the connection; for a
  // node that is in neither it is left empty.
  int ConnectNode(std::wstring nodeId);
  int ConnectAnonymousNode(std::wstring nodeId);
  int ConnectFirstNode();
  int ConnectAnonymous();
  // Cancel at the service, forget the connection, then switch the engine
  // off (always, whatever IsProxyApplied says); 0.
  int CancelConnection();
  // Cancels the open connection through the endpoint it was opened with
  // (signed-in or anonymous), asking nothing else of the service first.
  void CancelOpenConnection();
  int CancelAnonymousConnection();
  bool CheckDuration();
  int ApplyProxy();
  int RemoveProxy();
  bool IsConnected();
  bool IsProxyApplied();
  std::wstring GetNodeIp();
  std::wstring GetNodePort();
  void SetNodeIp(std::wstring ip);
  void SetNodePort(std::wstring port);
  std::wstring GetProxyToken();
  // While a connection is up: the node's proxy "ip:port", read in one step
  // with the connection itself; false otherwise (also while the node's
  // address is unknown).
  bool NodeServer(std::wstring* server);
  // While a connection is up and |url| goes through the node (the white
  // list lets it): the node's proxy "ip:port" and the answer to its
  // challenge with the proxy token; false otherwise. The answer's name is
  // the account of the last successful sign-in or restore while the saved
  // sign-in passes the checks RestoreLogin makes before it asks the service,
  // else "nobody"; the service is never asked.
  bool NodeProxyFor(const std::wstring& url, std::wstring* server, std::wstring* user,
                    std::wstring* password);
  // While a connection is up and a proxy challenge comes from the node's
  // proxy itself (|host| compared case-insensitively, |port| as a number):
  // the same answer; false for any other challenger, so the proxy token goes
  // to the node alone.
  bool NodeProxyAnswer(const std::wstring& host, int port, std::wstring* user, std::wstring* password);
  std::wstring GetConnectedNodeId();
  // Measures the echo round trip to every node now known (blocking: up to
  // two seconds per silent node). Fetching a list starts it on a thread of
  // its own.
  void MeasureNodePings();

  // ---- White list (accountsession_whitelist.cpp) ----
  void SetWhiteListEnabled(bool enabled);
  bool IsWhiteListEnabled();
  int LoadWhiteList();
  bool IsInWhiteList(std::wstring url);
  std::vector<std::wstring> GetWhiteList();

  // ---- Seams ----
  // The engine's proxy switch (not owned; null: none).
  void SetProxySwitch(VpnProxySwitch* proxySwitch);
  // The clock of the saved sign-in; null restores time().
  void SetClockForTesting(Clock clock);
  // Whether a fetched list starts the ping measurement by itself.
  void SetAutoMeasurePingsForTesting(bool on);
  // Runs |observer| on the connecting thread right after a connect has
  // marked the session connected, before the connect returns; empty: none.
  void SetConnectObserverForTesting(std::function<void()> observer);

 private:
  // The saved sign-in as the info table holds it, the token unprotected.
  struct SavedSignIn {
    ~SavedSignIn();
    std::wstring userId;
    std::wstring username;
    std::wstring token;
    std::wstring userGroup;
    std::wstring canSelect;
  };

  time_t Now();
  // Reads the saved sign-in and makes every check of RestoreLogin that
  // needs no service: younger than twelve hours, user id, name and token
  // present, the token unprotects, group and node choice stored. False when
  // one fails.
  bool ReadSavedSignIn(SavedSignIn* saved);
  // Forgets the chosen country and node; m_lock is held.
  void ForgetNodeChoiceLocked();
  // FetchUserInfo's request: 0, -1 refused, -4 no usable answer.
  int LoadUserInfo(const std::wstring& userId, const std::wstring& token);
  // Connects to |node| (the record of |nodeId|, empty when unknown); its
  // address is set in the same step that marks the session connected.
  int Connect(const std::wstring& nodeId, const NodeRecord& node, bool anonymous);
  // While connected: the node's address and (when |token| is given) the
  // proxy token, read together; false otherwise.
  bool NodeRoute(std::wstring* ip, std::wstring* port, std::wstring* token);
  int Cancel(bool anonymous);
  void StartPingMeasurement();
  // The name in the answer to the node's proxy challenge (NodeProxyFor).
  std::wstring NodeProxyUser();

  std::mutex m_lock;
  std::wstring m_username;
  // The user name of the last successful sign-in or restore; empty before
  // one and after a sign-out.
  std::wstring m_accountName;
  std::wstring m_password;
  std::wstring m_userId;
  std::wstring m_token;
  std::wstring m_userGroup;
  std::wstring m_name;
  std::wstring m_sex;
  std::wstring m_status;
  std::wstring m_profilePhoto;
  bool m_connected = false;
  bool m_proxyApplied = false;
  bool m_canSelectNode = false;
  std::vector<NodeRecord> m_nodeList;
  std::wstring m_selectedCountryId;
  std::wstring m_selectedNodeId;
  NodeRecord m_anonymousNode;
  std::wstring m_connectedNodeId;
  std::wstring m_proxyToken;
  std::wstring m_nodeIp;
  std::wstring m_nodePort;
  std::vector<std::wstring> m_whiteList;
  bool m_whiteListEnabled = true;

  bool m_connectedAnonymously = false;
  VpnProxySwitch* m_proxySwitch = nullptr;
  Clock m_clock = nullptr;
  bool m_autoMeasurePings = true;
  std::function<void()> m_connectObserver;
  // Shared with the measuring threads, which may outlive the session object.
  std::shared_ptr<NodePingTable> m_pings;
};
