#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TempDir;

// The project's local web service (scripts/localservice), started from a
// test under Wine as a Linux python3 process on a free port of 127.0.0.1.
// It lives as long as this object: the object holds a lifeline connection
// whose end (also when the test process dies) stops the service.
//
// The service's script is copied beside the test executables into
// "localservice\"; python3 is /usr/bin/python3 unless the environment
// variable ZR_PYTHON3 names another (a Linux path).
class LocalService {
 public:
  struct Options {
    bool tls = false;  // also open a TLS port with a fresh self-signed certificate
    // Also (with the self-signed port) open the ports of TlsCert below. Their
    // test authority is made once per test process and shared by every
    // service it starts; this object adds its certificate to the current
    // user's trusted roots once the service is up, and takes it out again
    // when the service stops. A process reads its trusted roots at its
    // first certificate check, so start the service before any TLS
    // connection is made.
    bool tlsAuthority = false;
    std::string key = "plumtree_harbor1";
    std::string iv = "lantern_mosaic42";
  };

  LocalService();
  ~LocalService();
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  // Starts the service and waits until it answers; false (see Error) when it
  // does not come up within a generous time.
  bool Start(const Options& options);
  bool Start() { return Start(Options()); }
  void Stop();
  bool IsRunning() const { return m_port != 0; }
  const std::string& Error() const { return m_error; }
  // The service's own log, for failure messages.
  std::string Log() const;

  // The certificate a TLS port shows.
  enum class TlsCert {
    kSelfSigned,  // self-signed, for 127.0.0.1 and localhost
    kTrusted,     // issued by the trusted test authority for 127.0.0.1 and localhost
    kOtherHost,   // issued by the trusted test authority for another host name
    kStranger,    // issued for 127.0.0.1 and localhost by an authority nobody trusts
  };

  unsigned short Port() const { return m_port; }
  unsigned short TlsPort(TlsCert cert = TlsCert::kSelfSigned) const;
  // "http://127.0.0.1:<port>/" followed by |path| (given without a leading "/").
  std::wstring Url(const std::wstring& path = L"") const;
  // "https://<host>:<port>/" followed by |path|, on the port of |cert|.
  std::wstring TlsUrl(const std::wstring& path = L"", TlsCert cert = TlsCert::kSelfSigned,
                      const std::wstring& host = L"127.0.0.1") const;

  // Queues a programmed answer for |path| (an absolute request path).
  bool Program(const std::string& path, Json::Value program);
  bool Unprogram(const std::string& path);
  // Every web-API endpoint (or those |setting|'s "endpoints" name) answers
  // as a hostile service would: |mode| "deep", "trickle", "trickle_head",
  // "endless" or "stall" (scripts/localservice/hostile.py), "off" to end it.
  bool Hostile(const std::string& mode, Json::Value setting = Json::Value());
  // Programs, request log and state back to the start.
  bool Reset();
  bool SetState(const Json::Value& parts);
  Json::Value State();
  // The request log, oldest first; RequestsTo keeps those for one path.
  Json::Value Requests();
  Json::Value RequestsTo(const std::string& path);
  // The web-API calls of the request log, oldest first, each named by its
  // endpoint without the prefix "/app/vN.N/" ("login", "user_node_list").
  std::vector<std::string> ApiCalls();
  bool ClearRequests();

  // One control call: false when no answer came; *status and *reply get
  // the HTTP status and body.
  bool Control(const std::string& method, const std::string& path, const std::string& body, int* status,
               std::string* reply);

 private:
  bool Launch(const Options& options);
  bool AwaitPorts();
  bool OpenLifeline();
  bool TrustAuthority();
  void UntrustAuthority();

  std::unique_ptr<TempDir> m_dir;
  unsigned short m_port = 0;
  unsigned short m_tlsPorts[4] = {};  // by TlsCert
  bool m_wantTls = false;
  bool m_wantAuthority = false;
  std::string m_authority;  // the trusted authority's certificate (DER) while it is trusted
  uintptr_t m_lifeline;     // a SOCKET
  std::string m_error;
};

// One account of the service's state (its "users"): |name| with the
// password "secret123", also as the profile's name.
Json::Value ServiceUser(const std::string& name, int id, const std::string& group, bool canSelect,
                        bool vpnAccess, int minutesLeft);
// Reads a whole reply as JSON; a null value when it does not parse.
Json::Value ParseJson(const std::string& text);
// The bytes of the service's predictable body of |size| bytes: byte i is i mod 251.
std::string PatternBytes(size_t size);
// Base64 as the service's "body_b64" and "raw_b64" take it.
std::string Base64(const std::string& bytes);
std::string FromBase64(const std::string& text);
