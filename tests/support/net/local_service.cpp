/*
 * Starts the local python web service under Wine, learns its ports, ties its life to this process
 * and drives it through its HTTP control endpoints. Start runs Launch, AwaitPorts, OpenLifeline
 * and, for the authority ports, TrustAuthority in that order, and each step needs what the one
 * before left behind: the temp folder, then m_port, then a listening service. Stop undoes these
 * steps and zeroes the ports. IsRunning and Control both rely on m_port being non-zero only while
 * a service is up. The free helpers build service accounts, parse replies and encode the bodies
 * that tests compare against.
 */
#include "tests/support/net/local_service.h"

// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
// After windows.h.
#include <wincrypt.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/platform/temp_dir.h"

namespace {

// Start and control calls get a minute each. Stop waits at most 15 s for the port to close.
constexpr DWORD kStartTimeoutMs = 60000;
constexpr DWORD kStopTimeoutMs = 15000;
constexpr DWORD kControlTimeoutMs = 60000;

// Turns each byte into one wide character, so the result only matches for ASCII text, such as the
// paths and options passed here.
std::wstring Widen(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// Cuts the running executable's path after its last backslash, so the result ends in a backslash
// and a relative name can be appended directly.
std::wstring ExeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The Windows name Wine gives a Linux program's path.
std::wstring WinePathOf(const std::string& unixPath) {
  std::wstring path = L"Z:" + Widen(unixPath);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// Keeps a path with spaces together as one argument of the command line.
std::wstring Quote(const std::wstring& text) {
  return L"\"" + text + L"\"";
}

// Both timeouts apply to every later send and recv on the socket. Returns INVALID_SOCKET, with
// nothing left open, when either the socket or the connect fails.
SOCKET ConnectLoopback(unsigned short port, DWORD timeoutMs) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof(timeoutMs));
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof(timeoutMs));
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// Where the test authority of this process is kept: one for every service
// the process starts, since a process reads its trusted roots once, at its
// first certificate check. Removed with the key when the process ends.
const TempDir& AuthorityFolder() {
  static TempDir folder;
  return folder;
}

// Loops because send may take only part of the buffer. Returns false on the first error or
// zero-byte send.
bool SendAll(SOCKET s, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    int n = send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Json::Value ServiceUser(const std::string& name, int id, const std::string& group, bool canSelect,
                        bool vpnAccess, int minutesLeft) {
  Json::Value user;
  user["username"] = name;
  user["password"] = "secret123";
  user["id"] = id;
  user["user_group"] = group;
  user["select_permission"] = canSelect;
  user["name"] = name;
  user["sex"] = "1";
  user["status"] = "1";
  user["profile_photo"] = "";
  user["vpn_access"] = vpnAccess;
  user["minutes_left"] = minutesLeft;
  return user;
}

// Parse errors are collected and then dropped. Only the null return tells the caller the parse
// failed.
Json::Value ParseJson(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return Json::Value();
  return value;
}

std::string PatternBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

// For "ab" (0x61 0x62) the tail path builds v = 0x616200. Its 6-bit groups 24, 22 and 8 give
// "YWI", and the missing third byte adds one "=". A single trailing byte gets two "=".
std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Each whole group of three bytes gives four characters. The loop stops with 0, 1 or 2 bytes
  // left over for the padded tail.
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Gathers bits six at a time and emits a byte whenever eight are held. Characters outside the
// alphabet, including "=" padding and line breaks, are skipped. Fewer than eight bits left at the
// end are dropped.
std::string FromBase64(const std::string& text) {
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (char c : text) {
    int d;
    if (c >= 'A' && c <= 'Z')
      d = c - 'A';
    else if (c >= 'a' && c <= 'z')
      d = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      d = c - '0' + 52;
    else if (c == '+')
      d = 62;
    else if (c == '/')
      d = 63;
    else
      continue;
    // v keeps shifting left and loses its high bits, but bits never exceeds 13, so the low bits
    // that get read stay intact.
    v = (v << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xff);
    }
  }
  return out;
}

// Each object starts Winsock itself and pairs it with WSACleanup in the destructor. m_lifeline
// starts empty so that Stop closes nothing before a lifeline exists.
LocalService::LocalService() : m_lifeline(INVALID_SOCKET) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

LocalService::~LocalService() {
  // Stop still uses sockets, so it must run before WSACleanup.
  Stop();
  WSACleanup();
}

std::wstring LocalService::Url(const std::wstring& path) const {
  return L"http://127.0.0.1:" + std::to_wstring(m_port) + L"/" + path;
}

// Indexed by the enum's value. A port that was not asked for reads 0.
unsigned short LocalService::TlsPort(TlsCert cert) const {
  return m_tlsPorts[static_cast<int>(cert)];
}

std::wstring LocalService::TlsUrl(const std::wstring& path, TlsCert cert, const std::wstring& host) const {
  return L"https://" + host + L":" + std::to_wstring(TlsPort(cert)) + L"/" + path;
}

std::string LocalService::Log() const {
  // Empty before the first Start, because no folder exists yet.
  return m_dir ? ReadFileBytes(m_dir->File(L"service.log")) : std::string();
}

bool LocalService::Start(const Options& options) {
  // A running service is stopped first. A fresh temp folder then ensures that an old port.json or
  // log from the earlier run can never be read.
  Stop();
  m_error.clear();
  m_dir.reset(new TempDir());
  // The authority ports always come with the self-signed port, so asking for them also counts as
  // asking for TLS.
  m_wantTls = options.tls || options.tlsAuthority;
  m_wantAuthority = options.tlsAuthority;
  // On any failure the partial start is undone and every port reads 0, so IsRunning is false and
  // Error says which step failed.
  if (!Launch(options) || !AwaitPorts() || !OpenLifeline() || (m_wantAuthority && !TrustAuthority())) {
    Stop();
    m_port = 0;
    for (unsigned short& port : m_tlsPorts) port = 0;
    return false;
  }
  return true;
}

bool LocalService::Launch(const Options& options) {
  std::wstring script = ExeFolder() + L"localservice\\service.py";
  if (!FileExists(script)) {
    m_error = "the service's script is not beside the test executable";
    return false;
  }
  std::string unixScript = WineUnixPath(script);
  std::string portFile = WineUnixPath(m_dir->File(L"port.json"));
  std::string logFile = WineUnixPath(m_dir->File(L"service.log"));
  // An empty Linux path is taken to mean the test is not running under Wine.
  if (unixScript.empty() || portFile.empty() || logFile.empty()) {
    m_error = "no Linux paths: not running under Wine";
    return false;
  }
  // An empty variable counts the same as an unset one.
  const char* python = getenv("ZR_PYTHON3");
  std::wstring program = WinePathOf(python && *python ? python : "/usr/bin/python3");
  std::wstring command = Quote(program) + L" " + Quote(Widen(unixScript)) + L" --port-file " +
                         Quote(Widen(portFile)) + L" --log " + Quote(Widen(logFile)) + L" --lifeline --key " +
                         Quote(Widen(options.key)) + L" --iv " + Quote(Widen(options.iv));
  if (options.tls || options.tlsAuthority) command += L" --tls";
  // Every service in the process is pointed at the same authority folder, so they all share one
  // authority.
  if (options.tlsAuthority)
    command += L" --tls-authority " + Quote(Widen(WineUnixPath(AuthorityFolder().Path())));

  // Wine starts a Linux program through CreateProcess; it gets no process
  // handle, so the lifeline is what ties it to this process.
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // The command line is passed as a writable buffer because CreateProcessW may modify it.
  if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    m_error = "python3 could not be started (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Both handles are closed at once. The service's life is tied to the lifeline, not to a process
  // handle.
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return true;
}

bool LocalService::AwaitPorts() {
  std::wstring portFile = m_dir->File(L"port.json");
  // Polls every 50 ms until the counted waits reach kStartTimeoutMs, which is 1200 tries.
  for (DWORD waited = 0; waited < kStartTimeoutMs; waited += 50) {
    // The file appears whole: the port, then the TLS ports when asked for.
    if (FileExists(portFile)) {
      std::string text = ReadFileBytes(portFile);
      unsigned ports[5] = {};
      int fields =
          sscanf(text.c_str(), "%u %u %u %u %u", &ports[0], &ports[1], &ports[2], &ports[3], &ports[4]);
      // One port for plain HTTP. With TLS, the port plus the self-signed one. With the authority,
      // the port plus all four TLS ports in TlsCert order. For example, with TLS the text "8080
      // 8443" gives m_port 8080 and m_tlsPorts {8443, 0, 0, 0}.
      int wanted = m_wantAuthority ? 5 : (m_wantTls ? 2 : 1);
      bool valid = fields >= wanted;
      // Each wanted port must lie in 1..65535. A file that does not meet this keeps the poll going
      // rather than failing at once.
      for (int i = 0; valid && i < wanted; ++i) valid = ports[i] > 0 && ports[i] < 65536;
      if (valid) {
        m_port = static_cast<unsigned short>(ports[0]);
        for (int i = 1; i < 5; ++i)
          m_tlsPorts[i - 1] = static_cast<unsigned short>(i < wanted ? ports[i] : 0);
        return true;
      }
    }
    Sleep(50);
  }
  // The service's log is attached so a failed start explains itself.
  m_error = "the service did not come up; its log:\n" + Log();
  return false;
}

bool LocalService::OpenLifeline() {
  // The lifeline is one request whose connection stays open. Closing it, in Stop or when this
  // process dies, is what ends the service.
  SOCKET s = ConnectLoopback(m_port, kControlTimeoutMs);
  if (s == INVALID_SOCKET) {
    m_error = "no connection to the service";
    return false;
  }
  std::string head;
  char chunk[256];
  bool ok = SendAll(s, "GET /__control/lifeline HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  // Only the response head is awaited. Anything the service sends later on this connection stays
  // unread.
  while (ok && head.find("\r\n\r\n") == std::string::npos) {
    int n = recv(s, chunk, sizeof(chunk), 0);
    if (n <= 0)
      ok = false;
    else
      head.append(chunk, static_cast<size_t>(n));
  }
  if (!ok || head.compare(0, 12, "HTTP/1.1 200") != 0) {
    closesocket(s);
    m_error = "the service refused the lifeline";
    return false;
  }
  // The socket is kept, not closed. Stop closes it.
  m_lifeline = s;
  return true;
}

bool LocalService::TrustAuthority() {
  // The service writes authority.der into the shared authority folder when it is started with
  // --tls-authority.
  std::string der = ReadFileBytes(AuthorityFolder().File(L"authority.der"));
  if (der.empty()) {
    m_error = "the service gave no authority certificate";
    return false;
  }
  // Adds the certificate to the current user's Root store. REPLACE_EXISTING lets a later service
  // in the same process, which has the same authority, add it again without failing.
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  BOOL added = store && CertAddEncodedCertificateToStore(
                            store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                            static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  if (store) CertCloseStore(store, 0);
  if (!added) {
    m_error = "the authority could not be trusted";
    return false;
  }
  // The DER bytes are kept so that UntrustAuthority can find this exact certificate again.
  m_authority = der;
  return true;
}

void LocalService::UntrustAuthority() {
  // Does nothing when no certificate was trusted, which lets Stop call it unconditionally.
  if (m_authority.empty()) return;
  PCCERT_CONTEXT cert =
      CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(m_authority.data()),
                                   static_cast<DWORD>(m_authority.size()));
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  if (cert && store) {
    // CERT_FIND_EXISTING matches a certificate identical to the one built from the kept bytes.
    PCCERT_CONTEXT found =
        CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, cert, nullptr);
    if (found) CertDeleteCertificateFromStore(found);  // frees |found|
  }
  if (store) CertCloseStore(store, 0);
  if (cert) CertFreeCertificateContext(cert);
  // Cleared even when the delete did not happen, so the removal is tried only once.
  m_authority.clear();
}

void LocalService::Stop() {
  // Runs before the m_port check, so the certificate leaves the trusted roots whatever state the
  // service is in.
  UntrustAuthority();
  if (m_port == 0) return;
  int status = 0;
  std::string reply;
  // The shutdown reply is ignored. Closing the lifeline right after it ends the service either
  // way.
  Control("POST", "/__control/shutdown", "", &status, &reply);
  if (m_lifeline != INVALID_SOCKET) closesocket(static_cast<SOCKET>(m_lifeline));
  m_lifeline = INVALID_SOCKET;
  // Wait until the port is closed, so that the next test starts clean.
  for (DWORD waited = 0; waited < kStopTimeoutMs; waited += 50) {
    SOCKET s = ConnectLoopback(m_port, 1000);
    if (s == INVALID_SOCKET) break;
    closesocket(s);
    Sleep(50);
  }
  m_port = 0;
  for (unsigned short& port : m_tlsPorts) port = 0;
}

bool LocalService::Control(const std::string& method, const std::string& path, const std::string& body,
                           int* status, std::string* reply) {
  *status = 0;
  reply->clear();
  if (m_port == 0) return false;
  SOCKET s = ConnectLoopback(m_port, kControlTimeoutMs);
  if (s == INVALID_SOCKET) return false;
  // "Connection: close" makes the service close after replying, so the read loop below ends at end
  // of stream. Content-Length is always sent, and is 0 for an empty body.
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body;
  std::string received;
  if (SendAll(s, request)) {
    char chunk[16384];
    // Reads until the peer closes, an error occurs or the receive timeout expires.
    for (;;) {
      int n = recv(s, chunk, sizeof(chunk), 0);
      if (n <= 0) break;
      received.append(chunk, static_cast<size_t>(n));
    }
  }
  closesocket(s);
  size_t end = received.find("\r\n\r\n");
  // The status comes from the digits after "HTTP/1.1 ", so "HTTP/1.1 404 Not Found" gives 404. The
  // reply is everything after the blank line, taken as it arrived.
  if (received.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return false;
  *status = atoi(received.c_str() + 9);
  *reply = received.substr(end + 4);
  return true;
}

namespace {

// Compact output with no indentation. UTF-8 text is written as is rather than escaped.
std::string ToJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

}  // namespace

bool LocalService::Program(const std::string& path, Json::Value program) {
  // The path always overwrites any "path" the caller put in the program.
  program["path"] = path;
  int status = 0;
  std::string reply;
  return Control("POST", "/__control/program", ToJson(program), &status, &reply) && status == 200;
}

bool LocalService::Unprogram(const std::string& path) {
  Json::Value body;
  body["path"] = path;
  int status = 0;
  std::string reply;
  return Control("POST", "/__control/unprogram", ToJson(body), &status, &reply) && status == 200;
}

bool LocalService::Hostile(const std::string& mode, Json::Value setting) {
  // The default null setting, or any other non-object, becomes an empty object so that "mode" can
  // be set on it.
  if (!setting.isObject()) setting = Json::Value(Json::objectValue);
  setting["mode"] = mode;
  int status = 0;
  std::string reply;
  return Control("POST", "/__control/hostile", ToJson(setting), &status, &reply) && status == 200;
}

bool LocalService::Reset() {
  int status = 0;
  std::string reply;
  return Control("POST", "/__control/reset", "", &status, &reply) && status == 200;
}

bool LocalService::SetState(const Json::Value& parts) {
  int status = 0;
  std::string reply;
  return Control("POST", "/__control/state", ToJson(parts), &status, &reply) && status == 200;
}

Json::Value LocalService::State() {
  int status = 0;
  std::string reply;
  // Returns null when the call fails or the status is not 200.
  if (!Control("GET", "/__control/state", "", &status, &reply) || status != 200) return Json::Value();
  return ParseJson(reply);
}

Json::Value LocalService::Requests() {
  int status = 0;
  std::string reply;
  if (!Control("GET", "/__control/requests", "", &status, &reply) || status != 200) return Json::Value();
  return ParseJson(reply);
}

Json::Value LocalService::RequestsTo(const std::string& path) {
  // When Requests fails it returns null. Iterating null yields nothing, so the result is then an
  // empty array.
  Json::Value all = Requests();
  Json::Value some(Json::arrayValue);
  for (const Json::Value& entry : all) {
    if (entry["path"].asString() == path) some.append(entry);
  }
  return some;
}

std::vector<std::string> LocalService::ApiCalls() {
  std::vector<std::string> calls;
  for (const Json::Value& request : Requests()) {
    std::string path = request["path"].asString();
    size_t at = path.find("/app/v");
    if (at == std::string::npos) continue;
    // Searching from at + 6 skips "/app/v", so the next slash ends the version. "/app/v1.2/login"
    // gives "login", and "/app/v1.2/a/b" gives "a/b". A path with no slash after the version is
    // kept whole.
    size_t name = path.find('/', at + 6);
    calls.push_back(name == std::string::npos ? path : path.substr(name + 1));
  }
  return calls;
}

bool LocalService::ClearRequests() {
  int status = 0;
  std::string reply;
  return Control("POST", "/__control/requests/clear", "", &status, &reply) && status == 200;
}
