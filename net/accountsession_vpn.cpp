/*
 * Fetches the VPN node lists from the web service, turns each answer into node records, and opens,
 * tracks and cancels the one connection the service holds per user. Connect and Cancel send their
 * requests outside m_lock, then update the connected flag, node id, address and proxy token in one
 * locked step, so a reader such as NodeRoute sees one connection's data together. ApplyProxy and
 * RemoveProxy only flip the applied flag and post to the engine's proxy switch. The engine's proxy
 * challenges are answered through NodeProxyFor and NodeProxyAnswer. Each fetched list starts a
 * ping measurement into the shared table that GetAreas reads.
 */
#include "net/accountsession.h"

#include <cstdlib>
#include <cwchar>

#include "base/aescipher.h"
#include "base/config.h"
#include "base/strconv.h"
#include "data/database.h"
#include "net/nodepingtable.h"
#include "net/vpnproxyswitch.h"
#include "net/webapi.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

// The three outcomes of ReadNode; only kWrongType fails the whole list, while kUnreachable drops
// just that node.
enum class NodeRead { kRead, kUnreachable, kWrongType };

// One node of a list answer: kWrongType when a field has the wrong type (the
// answer does not parse), kUnreachable when the node's address or area does
// not decrypt (a node that cannot be reached is not offered).
NodeRead ReadNode(const Json::Value& element, AesCipher& cipher, NodeRecord* node) {
  std::wstring id, countryId, port, status, country;
  std::string ipCipher, areaCipher;
  if (!JsonIntText(JsonMember(element, "id"), &id) ||
      !JsonIntText(JsonMember(element, "country_id"), &countryId) ||
      !JsonIntText(JsonMember(element, "port"), &port) ||
      !JsonIntText(JsonMember(element, "status"), &status) ||
      !JsonWideText(JsonMember(element, "country"), &country) ||
      !JsonUtf8Text(JsonMember(element, "ip"), &ipCipher) ||
      !JsonUtf8Text(JsonMember(element, "area"), &areaCipher)) {
    return NodeRead::kWrongType;
  }
  std::string ip, area;
  // The address must decrypt to non-empty text, because NodeRoute refuses an empty address; the
  // area only has to decrypt and may come out empty.
  if (cipher.Decrypt(&ip, ipCipher) < 0 || ip.empty()) return NodeRead::kUnreachable;
  if (cipher.Decrypt(&area, areaCipher) < 0) return NodeRead::kUnreachable;
  node->Set(L"id", id);
  node->Set(L"country_id", countryId);
  node->Set(L"country", country);
  node->Set(L"ip", Utf8ToWide(ip));
  node->Set(L"area", Utf8ToWide(area));
  node->Set(L"port", port);
  node->Set(L"status", status);
  return NodeRead::kRead;
}

// Reads a node-list answer: 0 with |nodes| filled, -3 for no VPN access, -1
// for any other failure (|nodes| then stays empty).
int ReadNodeList(const ApiAnswer& answer, std::vector<NodeRecord>* nodes) {
  // An answer that does not read gives -1 here, and so does any refusal other than no access; the
  // service's no-time-left code is not singled out.
  if (!answer.parsed) return -1;
  if (answer.code == kWebApiNoVpnAccess) return -3;
  if (answer.code != kWebApiSuccess || !answer.data.isArray()) return -1;
  // One cipher decrypts the address and area of every element of the answer.
  AesCipher cipher;
  std::vector<NodeRecord> read;
  for (const Json::Value& element : answer.data) {
    NodeRecord node;
    switch (ReadNode(element, cipher, &node)) {
      case NodeRead::kRead:
        read.push_back(std::move(node));
        break;
      case NodeRead::kUnreachable:
        break;
      case NodeRead::kWrongType:
        // One malformed element discards the whole answer, including the nodes read before it.
        return -1;
    }
  }
  // Swapped in only after every element has passed, so a failed read leaves |nodes| untouched
  // instead of partly filled.
  nodes->swap(read);
  return 0;
}

std::vector<std::wstring> NodeIps(const std::vector<NodeRecord>& nodes) {
  std::vector<std::wstring> ips;
  for (const NodeRecord& node : nodes) ips.push_back(node.Get(L"ip"));
  return ips;
}

}  // namespace

int AccountSession::FetchNodeList() {
  std::wstring userId = GetUserId();
  ApiFields fields = {{L"id", userId}};
  // RestoreLogin asks the service, so this is a second request; the token is sent only while the
  // saved sign-in still holds, otherwise the list is asked for by user id alone.
  if (RestoreLogin()) fields.push_back({L"token", GetToken()});
  fields.push_back({L"language", ApiLanguage()});
  ApiAnswer answer = CallWebApi(kWebApiUserNodeList, fields, true);
  WipeFields(&fields);
  std::vector<NodeRecord> nodes;
  int result = ReadNodeList(answer, &nodes);
  if (result < 0) return result;
  {
    Lock hold(m_lock);
    // The previous list is replaced whole, even by an empty one.
    m_nodeList = nodes;
  }
  // Started after the list is stored, because the measurement copies m_nodeList.
  StartPingMeasurement();
  std::wstring now = std::to_wstring(static_cast<long long>(Now()));
  // The fetch time in seconds from Now is kept under "vpnnodelist"; a failed write makes the
  // result -1 although the new list is already in place.
  return Database::Instance()->SetInfo(L"vpnnodelist", now) < 0 ? -1 : 0;
}

int AccountSession::FetchAnonymousNodeList() {
  ApiAnswer answer = CallWebApi(kWebApiAnonymousNodeList, {{L"brand", Config::Instance()->Get(L"app/brand")},
                                                           {L"language", ApiLanguage()}});
  std::vector<NodeRecord> nodes;
  int result = ReadNodeList(answer, &nodes);
  if (result < 0) return result;
  {
    // The anonymous node keeps the first node ever received.
    Lock hold(m_lock);
    // An empty list leaves the anonymous node as it was and still returns 0; ConnectAnonymous then
    // checks for an empty id.
    for (const NodeRecord& node : nodes) {
      for (const auto& pair : node.Values()) m_anonymousNode.SetIfAbsent(pair.first, pair.second);
    }
  }
  StartPingMeasurement();
  return 0;
}

std::vector<NodeRecord> AccountSession::GetNodeList() {
  Lock hold(m_lock);
  return m_nodeList;
}

NodeRecord AccountSession::GetAnonymousNode() {
  Lock hold(m_lock);
  return m_anonymousNode;
}

// Groups nodes by country id in order of first appearance, with region_num the count of nodes per
// country: for ids 2, 1, 2 the result is country 2 with region_num 2, then country 1 with 1.
std::vector<CountryRecord> AccountSession::GetCountries() {
  std::vector<NodeRecord> nodes = GetNodeList();
  std::vector<CountryRecord> countries;
  std::vector<int> counts;
  for (const NodeRecord& node : nodes) {
    std::wstring countryId = node.Get(L"country_id");
    size_t i = 0;
    while (i < countries.size() && countries[i].Get(L"country_id") != countryId) ++i;
    if (i == countries.size()) {
      countries.push_back(CountryRecord{{L"country_id", countryId}, {L"country", node.Get(L"country")}});
      counts.push_back(0);
    }
    // |i| is either the match found or the entry just pushed, so counts stays aligned with
    // countries.
    ++counts[i];
  }
  for (size_t i = 0; i < countries.size(); ++i) countries[i].Set(L"region_num", std::to_wstring(counts[i]));
  return countries;
}

std::vector<AreaRecord> AccountSession::GetAreas(std::wstring countryId) {
  std::vector<AreaRecord> areas;
  for (const NodeRecord& node : GetNodeList()) {
    if (node.Get(L"country_id") != countryId) continue;
    // A negative round trip means no measurement yet and gives the empty text; 35 becomes
    // "Ping：35ms", with a full-width colon.
    int roundTrip = m_pings->Get(node.Get(L"ip"));
    std::wstring ping = roundTrip < 0 ? std::wstring() : L"Ping\uFF1A" + std::to_wstring(roundTrip) + L"ms";
    areas.push_back(AreaRecord{{L"id", node.Get(L"id")}, {L"area", node.Get(L"area")}, {L"ping", ping}});
  }
  return areas;
}

std::wstring AccountSession::GetCountryFlag(std::wstring countryId) {
  // _wtoi gives 0 for text that is not a number, so such an id, like any id outside 1 to 4, gets
  // no flag file.
  switch (_wtoi(countryId.c_str())) {
    case 1:
      return L"CN.png";
    case 2:
      return L"US.png";
    case 3:
      return L"KR.png";
    case 4:
      return L"JP.png";
    default:
      return std::wstring();
  }
}

std::wstring AccountSession::GetSelectedCountryId() {
  Lock hold(m_lock);
  return m_selectedCountryId;
}

void AccountSession::SetSelectedCountryId(std::wstring id) {
  Lock hold(m_lock);
  m_selectedCountryId = std::move(id);
}

std::wstring AccountSession::GetSelectedNodeId() {
  Lock hold(m_lock);
  return m_selectedNodeId;
}

void AccountSession::SetSelectedNodeId(std::wstring id) {
  Lock hold(m_lock);
  m_selectedNodeId = std::move(id);
}

int AccountSession::ConnectNode(std::wstring nodeId) {
  NodeRecord node;
  {
    Lock hold(m_lock);
    // A copy is taken under the lock; an id not in the list leaves |node| empty, and the
    // connection then gets no address.
    for (const NodeRecord& listed : m_nodeList) {
      if (listed.Get(L"id") == nodeId) {
        node = listed;
        break;
      }
    }
  }
  return Connect(nodeId, node, false);
}

int AccountSession::ConnectAnonymousNode(std::wstring nodeId) {
  NodeRecord node = GetAnonymousNode();
  // Only the one anonymous node is known, so any other id connects without an address.
  if (node.Get(L"id") != nodeId) node = NodeRecord();
  return Connect(nodeId, node, true);
}

int AccountSession::Connect(const std::wstring& nodeId, const NodeRecord& node, bool anonymous) {
  // The service holds one connection per user: the old one ends before the
  // new one is asked for, and its proxy goes with it.
  if (IsConnected()) CancelOpenConnection();
  {
    Lock hold(m_lock);
    m_connected = false;
  }
  ApiFields fields;
  if (anonymous) {
    fields = {{L"brand", Config::Instance()->Get(L"app/brand")}, {L"node_id", nodeId}};
  } else {
    Lock hold(m_lock);
    // The account's id and token are copied under the lock; the request itself runs without it.
    fields = {{L"id", m_userId}, {L"token", m_token}, {L"node_id", nodeId}};
  }
  ApiAnswer answer = CallWebApi(anonymous ? kWebApiAnonymousConnectNode : kWebApiConnectNode, fields, true);
  WipeFields(&fields);
  std::wstring proxyToken;
  int result = 0;
  // An answer that does not read gives -1 here; only the no-time-left code gives -2, and any other
  // code, or a missing or empty proxy token, gives -1.
  if (!answer.parsed) {
    result = -1;
  } else if (answer.code == kWebApiNoTimeLeft) {
    result = -2;
  } else if (answer.code != kWebApiSuccess ||
             !JsonWideText(JsonMember(answer.data, "proxy_token"), &proxyToken) || proxyToken.empty()) {
    result = -1;
  }
  if (result < 0) {
    // Traffic must never go on to a node the browser no longer holds.
    RemoveProxy();
    return result;
  }
  // The observer is copied under the lock and run after it is released, so it may call back into
  // the session without deadlocking on the non-recursive mutex.
  std::function<void()> observer;
  {
    // One step under one lock: no reader ever sees the new token with the
    // old node's address. A node that is not in the list leaves no address
    // (its caller sets it): the old one never stands in for it.
    Lock hold(m_lock);
    m_connectedNodeId = nodeId;
    // The old token is wiped before it is overwritten.
    WipeText(&m_proxyToken);
    m_proxyToken = proxyToken;
    m_connected = true;
    m_nodeIp = node.Get(L"ip");
    m_nodePort = node.Get(L"port");
    m_connectedAnonymously = anonymous;
    observer = m_connectObserver;
  }
  if (observer) observer();
  return 0;
}

int AccountSession::ConnectFirstNode() {
  std::wstring first;
  {
    Lock hold(m_lock);
    if (m_nodeList.empty()) return -1;
    first = m_nodeList.front().Get(L"id");
  }
  // An empty list gives -1 without a request, and a -2 from ConnectNode is folded into -1.
  return ConnectNode(first) < 0 ? -1 : 0;
}

int AccountSession::ConnectAnonymous() {
  int listed = FetchAnonymousNodeList();
  // No access passes through as -3; any other failure to fetch, or an anonymous node without an
  // id, gives -1.
  if (listed == -3) return -3;
  if (listed < 0) return -1;
  NodeRecord node = GetAnonymousNode();
  if (node.Get(L"id").empty()) return -1;
  return ConnectAnonymousNode(node.Get(L"id")) < 0 ? -1 : 0;
}

int AccountSession::CancelConnection() {
  return Cancel(false);
}

int AccountSession::CancelAnonymousConnection() {
  return Cancel(true);
}

int AccountSession::Cancel(bool anonymous) {
  ApiFields fields;
  {
    Lock hold(m_lock);
    if (anonymous) {
      // The anonymous cancel names the connection by brand and proxy token; the signed-in one adds
      // the account's id and token.
      fields = {{L"brand", Config::Instance()->Get(L"app/brand")}, {L"proxy_token", m_proxyToken}};
    } else {
      fields = {{L"id", m_userId}, {L"token", m_token}, {L"proxy_token", m_proxyToken}};
    }
  }
  // The answer does not matter: the local state is reset whatever it says.
  CallWebApi(anonymous ? kWebApiAnonymousCancelConnection : kWebApiCancelConnection, fields, true);
  WipeFields(&fields);
  VpnProxySwitch* proxySwitch;
  {
    Lock hold(m_lock);
    m_connected = false;
    m_proxyApplied = false;
    m_connectedAnonymously = false;
    m_connectedNodeId.clear();
    WipeText(&m_proxyToken);
    // The switch pointer is read under the lock and used after it is released.
    proxySwitch = m_proxySwitch;
  }
  // The engine goes direct only now that the session is disconnected, so no
  // navigation after this switch finds a node to switch back to. It goes
  // whether or not the proxy counted as applied: a navigation while
  // connected switches the engine to the node by itself.
  if (proxySwitch) proxySwitch->PostDisconnect();
  return 0;
}

void AccountSession::CancelOpenConnection() {
  bool anonymous;
  {
    Lock hold(m_lock);
    // The anonymous endpoint is used only while an anonymous connection is up; in every other case
    // the signed-in endpoint is called.
    anonymous = m_connected && m_connectedAnonymously;
  }
  Cancel(anonymous);
}

bool AccountSession::CheckDuration() {
  ApiFields fields;
  {
    Lock hold(m_lock);
    fields = {{L"id", m_userId}, {L"token", m_token}, {L"proxy_token", m_proxyToken}};
  }
  ApiAnswer answer = CallWebApi(kWebApiCheckDuration, fields, true);
  WipeFields(&fields);
  // True also when the answer does not read, so an unreachable service counts as time left; only a
  // readable code other than success gives false.
  return !answer.parsed || answer.code == kWebApiSuccess;
}

int AccountSession::ApplyProxy() {
  VpnProxySwitch* proxySwitch;
  {
    Lock hold(m_lock);
    // Without a connection nothing is marked or posted, and 0 is still returned.
    if (!m_connected) return 0;
    proxySwitch = m_proxySwitch;
    m_proxyApplied = true;
  }
  if (proxySwitch) proxySwitch->PostConnect();
  return 0;
}

int AccountSession::RemoveProxy() {
  VpnProxySwitch* proxySwitch;
  {
    Lock hold(m_lock);
    // Also after a failed connect, when the connection is already gone but
    // the engine may still point at the old node.
    if (!m_connected && !m_proxyApplied) return 0;
    proxySwitch = m_proxySwitch;
    m_proxyApplied = false;
  }
  if (proxySwitch) proxySwitch->PostDisconnect();
  return 0;
}

bool AccountSession::IsConnected() {
  Lock hold(m_lock);
  return m_connected;
}

bool AccountSession::IsProxyApplied() {
  Lock hold(m_lock);
  return m_proxyApplied;
}

std::wstring AccountSession::GetNodeIp() {
  Lock hold(m_lock);
  return m_nodeIp;
}

std::wstring AccountSession::GetNodePort() {
  Lock hold(m_lock);
  return m_nodePort;
}

void AccountSession::SetNodeIp(std::wstring ip) {
  Lock hold(m_lock);
  m_nodeIp = std::move(ip);
}

void AccountSession::SetNodePort(std::wstring port) {
  Lock hold(m_lock);
  m_nodePort = std::move(port);
}

std::wstring AccountSession::GetProxyToken() {
  Lock hold(m_lock);
  return m_proxyToken;
}

bool AccountSession::NodeRoute(std::wstring* ip, std::wstring* port, std::wstring* token) {
  Lock hold(m_lock);
  if (!m_connected || m_nodeIp.empty() || m_nodePort.empty()) return false;
  *ip = m_nodeIp;
  *port = m_nodePort;
  if (token) *token = m_proxyToken;
  return true;
}

bool AccountSession::NodeServer(std::wstring* server) {
  std::wstring ip, port;
  if (!NodeRoute(&ip, &port, nullptr)) return false;
  *server = ip + L":" + port;
  return true;
}

bool AccountSession::NodeProxyFor(const std::wstring& url, std::wstring* server, std::wstring* user,
                                  std::wstring* password) {
  // IsConnected is only an early exit; NodeRoute checks the connection again under the lock, and
  // its answer decides.
  if (!IsConnected() || !IsInWhiteList(url)) return false;
  // The address and the token of one and the same connection.
  std::wstring ip, port, token;
  if (!NodeRoute(&ip, &port, &token)) return false;
  *server = ip + L":" + port;
  *user = NodeProxyUser();
  *password = token;
  return true;
}

bool AccountSession::NodeProxyAnswer(const std::wstring& host, int port, std::wstring* user,
                                     std::wstring* password) {
  std::wstring nodeIp, nodePort, token;
  if (!NodeRoute(&nodeIp, &nodePort, &token)) return false;
  // Only the node's address text matches, ignoring case.
  if (_wcsicmp(host.c_str(), nodeIp.c_str()) != 0) return false;
  // The stored port is text: "8080" matches 8080, and text that is not a number reads as 0.
  if (_wtoi(nodePort.c_str()) != port) return false;
  *user = NodeProxyUser();
  *password = token;
  return true;
}

std::wstring AccountSession::NodeProxyUser() {
  // Answered at once on the engine's thread: the account the session holds,
  // checked against the saved sign-in without asking the service.
  std::wstring name;
  {
    Lock hold(m_lock);
    name = m_accountName;
  }
  SavedSignIn saved;
  // ReadSavedSignIn reads the info table and unprotects the token but sends no request; an empty
  // name or any failed local check gives "nobody".
  if (name.empty() || !ReadSavedSignIn(&saved)) return L"nobody";
  return name;
}

std::wstring AccountSession::GetConnectedNodeId() {
  Lock hold(m_lock);
  return m_connectedNodeId;
}

void AccountSession::SetProxySwitch(VpnProxySwitch* proxySwitch) {
  Lock hold(m_lock);
  m_proxySwitch = proxySwitch;
}

void AccountSession::SetAutoMeasurePingsForTesting(bool on) {
  Lock hold(m_lock);
  m_autoMeasurePings = on;
}

void AccountSession::SetConnectObserverForTesting(std::function<void()> observer) {
  Lock hold(m_lock);
  m_connectObserver = std::move(observer);
}

void AccountSession::MeasureNodePings() {
  std::vector<NodeRecord> nodes = GetNodeList();
  // The anonymous node's address is measured along with the list's, whichever of the two has been
  // fetched.
  nodes.push_back(GetAnonymousNode());
  m_pings->Measure(NodeIps(nodes));
}

void AccountSession::StartPingMeasurement() {
  std::vector<NodeRecord> nodes;
  {
    Lock hold(m_lock);
    // The node copy is made under the lock; the measurement itself runs outside it.
    if (!m_autoMeasurePings) return;
    nodes = m_nodeList;
    nodes.push_back(m_anonymousNode);
  }
  // Results land in m_pings keyed by node address, where GetAreas looks them up.
  NodePingTable::MeasureAsync(m_pings, NodeIps(nodes));
}
