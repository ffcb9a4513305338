#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "include/base/cef_basictypes.h"
#include "platform/cef/engine/request_context_impl.h"

typedef std::vector<std::pair<std::wstring, std::wstring>> HeaderList;

struct FetchResponse;

// Takes the body in pieces as it arrives; returning false stops the
// transfer. `total` is -1 when unknown.
typedef std::function<bool(const char* data, size_t size, int64 total)> FetchSink;

struct Url;

// Why a fetch may not follow a redirect to |moved| as its |hop|th one (from
// 1): an error code, or 0 when it may (an http or https address within
// kMaxFetchRedirects).
const int kMaxFetchRedirects = 20;
int RedirectRefusal(const Url& moved, int hop);

struct FetchRequest {
  std::wstring url;  // http: or https:
  std::wstring method = L"GET";
  std::wstring userAgent;
  HeaderList headers;  // sent as given
  ProxyServer proxy;   // empty: direct
  bool ignoreCertificateErrors = false;
  size_t maxBody = 16u << 20;  // a larger body is cut here
  // When set, the body is handed over in pieces instead of collected.
  FetchSink sink;
  // When set, called once the answer's head has arrived and before any of
  // its body is read (the answer stays open meanwhile). Returning false ends
  // the fetch there, the body unread; it may set `sink` for this body.
  std::function<bool(const FetchResponse& head, FetchSink* sink)> onHead;

  // Adds the credentials the request carries: the proxy's go only to the
  // proxy that asked for them (|proxyFor|, its "host:port").
  void AddAuthorizations(const std::wstring& proxyAuthorization, const std::wstring& proxyFor,
                         const std::wstring& serverAuthorization);
};

struct FetchResponse {
  int error = 0;  // a cef_errorcode_t; 0 when an answer arrived
  int status = 0;
  std::wstring statusText;
  HeaderList headers;  // names in lower case, in the order received
  std::string body;
  int certStatus = 0;  // cef_cert_status_t flags of a certificate error
  bool truncated = false;
  // The body ended as HTTP says it ends: its announced length reached, or
  // its last chunk arrived, or (neither given) the connection closed
  // without an error; and a gzip or deflate body's stream ended (or the
  // body held no byte at all).
  bool complete = false;
  // Why a body that was read is not complete: ERR_CONTENT_LENGTH_MISMATCH
  // or ERR_INCOMPLETE_CHUNKED_ENCODING when the connection ended before it
  // did, the error that broke off its reading, or ERR_CONTENT_DECODING_FAILED
  // when its encoded stream never ended; 0 otherwise.
  int incomplete = 0;
  // The head's reader ended the fetch before the body.
  bool bodyUnread = false;

  std::wstring Header(const std::wstring& lower_name) const;
  std::vector<std::wstring> AllHeaders(const std::wstring& lower_name) const;
};

// What a fetch does with an answer once its head (in `out`) has arrived:
// asks the request's head reader, undoes a gzip or deflate encoding, hands
// the body to the sink or collects it, and judges its end.
class FetchBody {
 public:
  FetchBody(const FetchRequest& request, FetchResponse* out);
  ~FetchBody();
  FetchBody(const FetchBody&) = delete;
  FetchBody& operator=(const FetchBody&) = delete;

  // False when the body is not to be read: the head's reader said so, or
  // the answer is broken (its Content-Length is not one plain number; the
  // answer then holds only that error).
  bool Begin();
  // One piece as it came over the wire; false when the transfer stops.
  bool Take(const char* data, size_t size);
  // The body has ended: as HTTP says it ends when `readError` is 0, else
  // broken off by that error (ERR_CONNECTION_CLOSED: the connection ended).
  void End(int readError);

  bool Bodiless() const { return m_bodiless; }
  bool Chunked() const { return m_chunked; }
  int64 Length() const { return m_length; }  // -1 when not announced

 private:
  struct Decoding;
  const FetchRequest& m_request;
  FetchResponse* m_out;
  FetchSink m_sink;
  std::unique_ptr<Decoding> m_decoding;
  int64 m_length = -1;
  bool m_chunked = false;
  bool m_bodiless = false;
  int m_broken = 0;  // the error of a broken answer
};

// One HTTP exchange over a socket of its own, https with the system's TLS
// (Schannel) and the server's certificate checked against the trusted roots
// and the host name: no redirects followed, no credentials answered, no
// cookies handled (the caller does all three). A gzip or deflate content
// encoding is undone. Blocking; runs on a worker thread.
class HttpFetch {
 public:
  // A handle to cancel a running fetch from another thread: the fetch ends
  // at once with ERR_ABORTED, also while it waits for the server.
  class Canceller;
  static std::shared_ptr<Canceller> NewCanceller();
  static void Cancel(const std::shared_ptr<Canceller>& canceller);
  // Cancels every running fetch (engine shutdown).
  static void CancelAll();

  // Waits until `event` is set (true) or the fetch of `canceller` is
  // cancelled (false).
  static bool WaitUnlessCancelled(const std::shared_ptr<Canceller>& canceller, HANDLE event);
  static bool Cancelled(const std::shared_ptr<Canceller>& canceller);

  static FetchResponse Run(const FetchRequest& request, const std::shared_ptr<Canceller>& canceller);

  // The Schannel credential structure https connections are made with: the
  // newer one (SCH_CREDENTIALS) until the system refuses it, then the older
  // one (SCHANNEL_CRED) for the rest of the process.
  enum TlsCredentials { kNoTlsCredentials, kSchCredentials, kSchannelCred };
  // The structure of the last connection's credentials.
  static TlsCredentials LastTlsCredentialsForTesting();
  // Whether the system has refused the newer structure.
  static bool NewTlsCredentialsRefusedForTesting();
  // The next connection asks with the newer structure first again; with
  // `unknownVersion`, in a version of the structure that the system does
  // not know, as a system older than the structure sees it.
  static void TryNewTlsCredentialsForTesting(bool unknownVersion);

 private:
  // The exchange, the body's framing read here for both schemes; `wake` is
  // set when the fetch is cancelled.
  static FetchResponse RunOverSocket(const FetchRequest& request, HANDLE wake);
};

// A request target with its non-ASCII characters as UTF-8 escapes.
std::wstring EscapeRequestTarget(const std::wstring& target);

// Parses "Basic realm=\"x\"" into scheme (lower case) and realm.
void ParseChallenge(const std::wstring& header, std::wstring* scheme, std::wstring* realm);

// The challenge to answer among the ones an answer offers (one per header):
// the first Basic one, as the engine answers with Basic; else the first.
std::wstring ChooseChallenge(const std::vector<std::wstring>& offered);
