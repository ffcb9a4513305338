// An http: exchange over a socket of the fetch's own, directly or through an
// HTTP proxy. The body's framing (a length, chunks, or the connection's end)
// is read here, so a body that the server cut short is known as such.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>

#include "include/internal/cef_types.h"
#include "platform/cef/engine/http_fetch.h"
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

// One connection, read through a buffer; every wait also ends when the
// fetch is cancelled.
class Connection {
 public:
  explicit Connection(HANDLE wake) : m_wake(wake), m_event(WSACreateEvent()) {}
  ~Connection() {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
    if (m_event != WSA_INVALID_EVENT) WSACloseEvent(m_event);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A cef_errorcode_t; 0 once connected.
  int Open(const std::wstring& host, int port, bool proxy) {
    int unreachable = proxy ? ERR_PROXY_CONNECTION_FAILED : ERR_NAME_NOT_RESOLVED;
    int refused = proxy ? ERR_PROXY_CONNECTION_FAILED : ERR_CONNECTION_REFUSED;
    if (m_event == WSA_INVALID_EVENT) return ERR_FAILED;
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

  int Send(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      int n = send(m_socket, data.data() + sent, static_cast<int>(data.size() - sent), 0);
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

  // Makes sure the buffer holds something: 0, or ERR_CONNECTION_CLOSED at
  // the connection's clean end, or the error that ended it.
  int Fill() {
    if (m_at < m_buffer.size()) return 0;
    m_buffer.clear();
    m_at = 0;
    char chunk[64 * 1024];
    for (;;) {
      int n = recv(m_socket, chunk, sizeof(chunk), 0);
      if (n > 0) {
        m_buffer.assign(chunk, n);
        return 0;
      }
      if (n == 0) return ERR_CONNECTION_CLOSED;
      if (WSAGetLastError() != WSAEWOULDBLOCK) return ERR_CONNECTION_RESET;
      if (int waited = Wait(kReceiveLimitMs)) return waited;
      WSANETWORKEVENTS events = {};
      WSAEnumNetworkEvents(m_socket, m_event, &events);
    }
  }
  // A line without its CRLF: 0, or the error (ERR_CONNECTION_CLOSED at
  // the connection's end) that came first.
  int Line(std::string* line, size_t limit) {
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
  // Up to `most` buffered bytes.
  int Take(size_t most, const char** data, size_t* size) {
    if (int error = Fill()) return error;
    *size = std::min(most, m_buffer.size() - m_at);
    *data = m_buffer.data() + m_at;
    m_at += *size;
    return 0;
  }

 private:
  // 0 when the socket has news; ERR_ABORTED when cancelled; ERR_TIMED_OUT.
  int Wait(DWORD limit) {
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

  HANDLE m_wake;
  WSAEVENT m_event;
  SOCKET m_socket = INVALID_SOCKET;
  std::string m_buffer;
  size_t m_at = 0;
};

// Reads the status line and the fields of one answer into `out`.
int ReadHead(Connection* c, FetchResponse* out) {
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
int ReadRun(Connection* c, FetchBody* body, int64 size, const FetchResponse& out, bool* stopped) {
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
int ReadChunks(Connection* c, FetchBody* body, const FetchResponse& out, bool* stopped) {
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

}  // namespace

FetchResponse HttpFetch::RunPlain(const FetchRequest& req, HANDLE wake) {
  FetchResponse out;
  Url url = Url::Parse(req.url);
  if (!StartWinsock()) {
    out.error = ERR_FAILED;
    return out;
  }
  bool viaProxy = !req.proxy.empty();
  Connection c(wake);
  std::wstring hostPort = url.host;
  if (url.EffectivePort() != 80) hostPort += L":" + std::to_wstring(url.EffectivePort());
  out.error =
      viaProxy ? c.Open(req.proxy.host, req.proxy.port, true) : c.Open(url.host, url.EffectivePort(), false);
  if (out.error) return out;
  // Through a proxy the target is the whole address.
  std::wstring target = viaProxy ? L"http://" + hostPort + url.PathAndQuery() : url.PathAndQuery();
  std::string request = text_util::ToUtf8(req.method) + " " + text_util::ToUtf8(EscapeRequestTarget(target)) +
                        " HTTP/1.1\r\nHost: " + text_util::ToUtf8(hostPort) + "\r\n";
  if (!req.userAgent.empty()) request += "User-Agent: " + text_util::ToUtf8(req.userAgent) + "\r\n";
  for (auto& h : req.headers)
    request += text_util::ToUtf8(h.first) + ": " + text_util::ToUtf8(h.second) + "\r\n";
  request += "Connection: close\r\n\r\n";
  if ((out.error = c.Send(request))) return out;
  do {
    out.headers.clear();
    if ((out.error = ReadHead(&c, &out))) return out;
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
  if (error == ERR_ABORTED || error == ERR_TIMED_OUT) {
    out.error = error;
    return out;
  }
  // A body cut short is an answer all the same, as far as it got.
  body.End(error == 0);
  return out;
}
