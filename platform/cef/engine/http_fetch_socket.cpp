// An exchange over a socket of the fetch's own, directly or through an HTTP
// proxy, for http: and (with TLS over the socket) https: alike. The body's
// framing (a length, chunks, or the connection's end) is read here, so a
// body that the server cut short is known as such.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>

#include "include/internal/cef_types.h"
#include "platform/cef/engine/http_fetch.h"
#include "platform/cef/engine/http_fetch_socket.h"
#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"

namespace {

const DWORD kConnectLimitMs = 15000;
const DWORD kReceiveLimitMs = 30000;
const size_t kMaxHead = 256 * 1024;

bool StartWinsock() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, []() {
    WSADATA data;
    ok = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return ok;
}

}  // namespace

int FetchSocket::Open(const std::wstring& host, int port, bool proxy) {
  int unreachable = proxy ? ERR_PROXY_CONNECTION_FAILED : ERR_NAME_NOT_RESOLVED;
  int refused = proxy ? ERR_PROXY_CONNECTION_FAILED : ERR_CONNECTION_REFUSED;
  if (m_event == WSA_INVALID_EVENT || !StartWinsock()) return ERR_FAILED;
  addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  std::string name = text_util::ToUtf8(host);
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  if (getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
    return unreachable;
  int result = refused;
  for (addrinfo* a = found; a && result != 0; a = a->ai_next) {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
    m_socket = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (m_socket == INVALID_SOCKET) continue;
    WSAEventSelect(m_socket, m_event, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE);
    if (connect(m_socket, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) {
      result = 0;
      break;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK) continue;
    int waited = Wait(kConnectLimitMs);
    if (waited != 0) {
      result = waited == ERR_ABORTED ? ERR_ABORTED : ERR_TIMED_OUT;
      break;
    }
    WSANETWORKEVENTS events = {};
    WSAEnumNetworkEvents(m_socket, m_event, &events);
    if ((events.lNetworkEvents & FD_CONNECT) && events.iErrorCode[FD_CONNECT_BIT] == 0) result = 0;
  }
  freeaddrinfo(found);
  return result;
}

int FetchSocket::Send(const std::string& data) {
  return m_tls ? SendTls(data) : SendRaw(data.data(), data.size());
}

int FetchSocket::SendRaw(const char* data, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    int n = send(m_socket, data + sent, static_cast<int>(size - sent), 0);
    if (n > 0) {
      sent += n;
      continue;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK) return ERR_CONNECTION_RESET;
    if (int waited = Wait(kReceiveLimitMs)) return waited;
    WSANETWORKEVENTS events = {};
    WSAEnumNetworkEvents(m_socket, m_event, &events);
  }
  return 0;
}

int FetchSocket::ReceiveRaw(std::string* into) {
  char chunk[64 * 1024];
  for (;;) {
    int n = recv(m_socket, chunk, sizeof(chunk), 0);
    if (n > 0) {
      into->append(chunk, n);
      return 0;
    }
    if (n == 0) return ERR_CONNECTION_CLOSED;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return ERR_CONNECTION_RESET;
    if (int waited = Wait(kReceiveLimitMs)) return waited;
    WSANETWORKEVENTS events = {};
    WSAEnumNetworkEvents(m_socket, m_event, &events);
  }
}

int FetchSocket::Fill() {
  if (m_at < m_buffer.size()) return 0;
  m_buffer.clear();
  m_at = 0;
  return m_tls ? FillTls() : ReceiveRaw(&m_buffer);
}

int FetchSocket::Line(std::string* line, size_t limit) {
  line->clear();
  for (;;) {
    if (int error = Fill()) return error;
    size_t end = m_buffer.find('\n', m_at);
    size_t stop = end == std::string::npos ? m_buffer.size() : end;
    line->append(m_buffer, m_at, stop - m_at);
    m_at = end == std::string::npos ? m_buffer.size() : end + 1;
    if (line->size() > limit) return ERR_RESPONSE_HEADERS_TOO_BIG;
    if (end != std::string::npos) break;
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return 0;
}

int FetchSocket::Take(size_t most, const char** data, size_t* size) {
  if (int error = Fill()) return error;
  *size = std::min(most, m_buffer.size() - m_at);
  *data = m_buffer.data() + m_at;
  m_at += *size;
  return 0;
}

int FetchSocket::Wait(DWORD limit) {
  HANDLE handles[2] = {m_wake, m_event};
  switch (WaitForMultipleObjects(2, handles, FALSE, limit)) {
    case WAIT_OBJECT_0:
      return ERR_ABORTED;
    case WAIT_OBJECT_0 + 1:
      return 0;
    default:
      return ERR_TIMED_OUT;
  }
}

namespace {

// Reads the status line and the fields of one answer into `out`.
int ReadHead(FetchSocket* c, FetchResponse* out) {
  std::string line;
  size_t total = 0;
  for (;;) {
    int error = c->Line(&line, kMaxHead);
    if (error == ERR_CONNECTION_CLOSED) return ERR_EMPTY_RESPONSE;
    if (error) return error;
    if (!line.empty()) break;
  }
  // "HTTP/1.1 200 OK"
  size_t sp = line.find(' ');
  if (line.compare(0, 5, "HTTP/") != 0 || sp == std::string::npos) return ERR_INVALID_RESPONSE;
  out->status = atoi(line.c_str() + sp + 1);
  size_t sp2 = line.find(' ', sp + 1);
  out->statusText = sp2 == std::string::npos ? std::wstring() : text_util::FromUtf8(line.substr(sp2 + 1));
  for (;;) {
    int error = c->Line(&line, kMaxHead);
    if (error) return error == ERR_CONNECTION_CLOSED ? ERR_INVALID_RESPONSE : error;
    if (line.empty()) return 0;
    total += line.size();
    if (total > kMaxHead) return ERR_RESPONSE_HEADERS_TOO_BIG;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    out->headers.emplace_back(text_util::ToLower(text_util::Trim(text_util::FromUtf8(line.substr(0, colon)))),
                              text_util::Trim(text_util::FromUtf8(line.substr(colon + 1))));
  }
}

// Hands `size` bytes of the body (-1: up to the connection's end) to
// `body`; 0 when they all came, `*stopped` when the body's taker stopped.
int ReadRun(FetchSocket* c, FetchBody* body, int64 size, const FetchResponse& out, bool* stopped) {
  while (size != 0) {
    const char* data;
    size_t got;
    size_t most = size < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(std::min<int64>(size, 1 << 30));
    int error = c->Take(most, &data, &got);
    if (error == ERR_CONNECTION_CLOSED && size < 0) return 0;
    if (error) return error;
    if (size > 0) size -= got;
    if (!body->Take(data, got)) {
      *stopped = true;
      return out.error;
    }
  }
  return 0;
}

// The chunks of a body; 0 once its last chunk has arrived.
int ReadChunks(FetchSocket* c, FetchBody* body, const FetchResponse& out, bool* stopped) {
  std::string line;
  for (;;) {
    if (int error = c->Line(&line, 1024)) return error;
    if (text_util::Trim(text_util::FromUtf8(line)).empty()) continue;
    char* end = nullptr;
    int64 size = _strtoi64(line.c_str(), &end, 16);
    if (end == line.c_str() || size < 0) return ERR_INVALID_CHUNKED_ENCODING;
    if (size == 0) {
      // The trailer, when there is one, ends with an empty line.
      while (c->Line(&line, 8192) == 0 && !line.empty()) {
      }
      return 0;
    }
    if (int error = ReadRun(c, body, size, out, stopped)) return error;
    if (*stopped) return 0;
  }
}

// The head of a request; `fields` are the header lines beside Host.
std::string RequestHead(const std::wstring& line, const std::wstring& hostPort, const HeaderList& fields) {
  std::string head = text_util::ToUtf8(line) + " HTTP/1.1\r\nHost: " + text_util::ToUtf8(hostPort) + "\r\n";
  for (auto& h : fields) head += text_util::ToUtf8(h.first) + ": " + text_util::ToUtf8(h.second) + "\r\n";
  return head + "\r\n";
}

bool IsProxyAuthorization(const std::pair<std::wstring, std::wstring>& field) {
  return text_util::ToLower(field.first) == L"proxy-authorization";
}

// Asks the proxy on `c` for a tunnel to `hostPort` (CONNECT), with the
// request's User-Agent and its Proxy-Authorization. 0 once the tunnel
// stands, or the error; a proxy that asks for credentials (407) leaves its
// answer's head in `*refusal`.
int OpenTunnel(FetchSocket* c, const FetchRequest& req, const std::wstring& hostPort,
               FetchResponse* refusal) {
  HeaderList fields;
  if (!req.userAgent.empty()) fields.emplace_back(L"User-Agent", req.userAgent);
  for (auto& h : req.headers)
    if (IsProxyAuthorization(h)) fields.push_back(h);
  if (int error = c->Send(RequestHead(L"CONNECT " + hostPort, hostPort, fields))) return error;
  FetchResponse answer;
  do {
    answer.headers.clear();
    if (int error = ReadHead(c, &answer))
      return error == ERR_EMPTY_RESPONSE ? ERR_TUNNEL_CONNECTION_FAILED : error;
  } while (answer.status >= 100 && answer.status < 200);
  if (answer.status >= 200 && answer.status < 300) return 0;
  if (answer.status != 407) return ERR_TUNNEL_CONNECTION_FAILED;
  *refusal = answer;
  return 0;
}

}  // namespace

FetchResponse HttpFetch::RunOverSocket(const FetchRequest& req, HANDLE wake) {
  FetchResponse out;
  Url url = Url::Parse(req.url);
  bool secure = url.scheme == L"https";
  bool viaProxy = !req.proxy.empty();
  int port = url.EffectivePort();
  FetchSocket c(wake);
  std::wstring hostPort = url.host;
  if (port != (secure ? 443 : 80)) hostPort += L":" + std::to_wstring(port);
  out.error = viaProxy ? c.Open(req.proxy.host, req.proxy.port, true) : c.Open(url.host, port, false);
  if (out.error) return out;
  HeaderList fields;
  if (!req.userAgent.empty()) fields.emplace_back(L"User-Agent", req.userAgent);
  for (auto& h : req.headers) fields.push_back(h);
  // Through a proxy an http: target is the whole address; an https: one goes
  // through a tunnel, where the proxy's credentials do not follow it.
  std::wstring target = url.PathAndQuery();
  if (viaProxy && !secure) target = L"http://" + hostPort + target;
  if (secure) {
    if (viaProxy) {
      FetchResponse refusal;
      out.error = OpenTunnel(&c, req, url.host + L":" + std::to_wstring(port), &refusal);
      if (out.error) return out;
      if (refusal.status) {
        // The proxy's own page is not shown as the site's: only its head
        // goes to the head's reader, with an empty body.
        FetchBody body(req, &refusal);
        if (body.Begin()) body.End(0);
        return refusal;
      }
      fields.erase(std::remove_if(fields.begin(), fields.end(), IsProxyAuthorization), fields.end());
    }
    if ((out.error = c.StartTls(url.host, req.ignoreCertificateErrors, &out.certStatus))) return out;
  }
  fields.emplace_back(L"Connection", L"close");
  if ((out.error = c.Send(RequestHead(req.method + L" " + EscapeRequestTarget(target), hostPort, fields))))
    return out;
  do {
    out.headers.clear();
    if ((out.error = ReadHead(&c, &out))) {
      out.certStatus = c.CertStatus();
      return out;
    }
  } while (out.status >= 100 && out.status < 200 && out.status != 101);

  FetchBody body(req, &out);
  if (!body.Begin()) return out;
  bool stopped = false;
  int error = 0;
  if (!body.Bodiless()) {
    if (body.Chunked())
      error = ReadChunks(&c, &body, out, &stopped);
    else
      error = ReadRun(&c, &body, body.Length(), out, &stopped);
  }
  if (stopped) return out;
  // A certificate refused at a renegotiation ends the answer with its error.
  bool certificate = error <= ERR_CERT_BEGIN && error >= ERR_CERT_END;
  if (error == ERR_ABORTED || error == ERR_TIMED_OUT || certificate) {
    out.error = error;
    out.certStatus = c.CertStatus();
    return out;
  }
  // A body cut short is an answer all the same, as far as it got.
  body.End(error);
  return out;
}
