/*
 * A small threaded HTTP/1.1 test server on a loopback address, plus a one-shot client. Start binds
 * a free port and starts an accept thread. Each accepted connection gets its own thread running
 * Serve, which reads one request, records it under m_lock, asks the handler for a
 * MiniHttpResponse, sends it and closes. Stop closes the listener to end AcceptLoop and joins
 * every thread. m_stopping, checked under the same lock, keeps a late accept from adding threads
 * after Stop has taken the list.
 */
#include "tests/support/platform/mini_http_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

namespace {

void EnsureWinsock() {
  // Runs once per process through static initialisation. Winsock is never cleaned up here.
  static bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  size_t e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Any status not listed gets the phrase "Status".
const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 407:
      return "Proxy Authentication Required";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

bool SendAll(SOCKET s, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    int n = send(s, data.data() + sent, static_cast<int>(data.size() - sent), 0);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

}  // namespace

// Serve stores header names lowercased, so the caller must pass a lowercase name. The first match
// wins, and an absent header gives an empty string.
std::string MiniHttpRequest::Header(const std::string& lower_name) const {
  for (auto& h : headers)
    if (h.first == lower_name) return h.second;
  return std::string();
}

std::string MiniHttpRequest::Path() const {
  std::string t = target;
  size_t scheme = t.find("://");
  if (scheme != std::string::npos) {
    size_t slash = t.find('/', scheme + 3);
    t = slash == std::string::npos ? "/" : t.substr(slash);
  }
  return t.substr(0, t.find('?'));
}

MiniHttpResponse MiniHttpResponse::Html(const std::string& html) {
  MiniHttpResponse r;
  r.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  r.body = html;
  return r;
}

MiniHttpResponse MiniHttpResponse::Redirect(const std::string& location, int status) {
  MiniHttpResponse r;
  r.status = status;
  r.headers.emplace_back("Location", location);
  return r;
}

MiniHttpResponse MiniHttpResponse::Status(int status, const std::string& body) {
  MiniHttpResponse r;
  r.status = status;
  r.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  r.body = body;
  return r;
}

MiniHttpServer::MiniHttpServer(Handler handler, std::string loopback)
    : m_handler(handler), m_loopback(std::move(loopback)), m_listener(INVALID_SOCKET) {}

MiniHttpServer::~MiniHttpServer() {
  Stop();
}

bool MiniHttpServer::Start() {
  EnsureWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = inet_addr(m_loopback.c_str());
  // Only a loopback address: a test server never listens elsewhere.
  if ((ntohl(addr.sin_addr.s_addr) >> 24) != 127) {
    closesocket(s);
    return false;
  }
  // Port 0 lets the system choose a free port, which getsockname then reads back.
  addr.sin_port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(s, 16) != 0) {
    closesocket(s);
    return false;
  }
  int len = sizeof(addr);
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  m_port = ntohs(addr.sin_port);
  m_listener = s;
  m_acceptThread = std::thread([this]() { AcceptLoop(); });
  return true;
}

void MiniHttpServer::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // A second Stop, such as the destructor's after an explicit call, returns here.
    if (m_stopping) return;
    m_stopping = true;
  }
  // Closing the listener makes the blocked accept fail, which ends AcceptLoop.
  if (m_listener != INVALID_SOCKET) closesocket(static_cast<SOCKET>(m_listener));
  m_listener = INVALID_SOCKET;
  if (m_acceptThread.joinable()) m_acceptThread.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The list is taken under the lock but joined outside it, because connection threads still
    // need m_lock to record their requests.
    connections.swap(m_connections);
  }
  for (auto& t : connections)
    if (t.joinable()) t.join();
}

std::string MiniHttpServer::Url(const std::string& path) const {
  return "http://" + m_loopback + ":" + std::to_string(m_port) + path;
}

std::wstring MiniHttpServer::WUrl(const std::string& path) const {
  std::string u = Url(path);
  return std::wstring(u.begin(), u.end());
}

std::vector<MiniHttpRequest> MiniHttpServer::Requests() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_requests;
}

int MiniHttpServer::CountPath(const std::string& path) const {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(),
                                        [&](const MiniHttpRequest& r) { return r.Path() == path; }));
}

void MiniHttpServer::AcceptLoop() {
  for (;;) {
    SOCKET c = accept(static_cast<SOCKET>(m_listener), nullptr, nullptr);
    if (c == INVALID_SOCKET) return;
    // The lock is held across the m_stopping check and the push, so Stop's swap sees every thread
    // that was started.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopping) {
      closesocket(c);
      return;
    }
    unsigned long long sock = c;
    m_connections.emplace_back([this, sock]() { Serve(sock); });
  }
}

void MiniHttpServer::Serve(unsigned long long sockValue) {
  SOCKET s = static_cast<SOCKET>(sockValue);
  // A client that sends nothing for 15 s has its connection closed without being recorded.
  DWORD timeout = 15000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  std::string data;
  char buf[4096];
  size_t headerEnd = std::string::npos;
  // Reads until the end of the head. The data may already hold part of the body.
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    int n = recv(s, buf, sizeof(buf), 0);
    if (n <= 0) {
      closesocket(s);
      return;
    }
    data.append(buf, n);
  }
  MiniHttpRequest req;
  std::string head = data.substr(0, headerEnd);
  size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  // The request line is split at its first and last spaces, so "GET /a b HTTP/1.1" gives the
  // target "/a b". A line with a single space gives an empty target.
  size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
  req.method = requestLine.substr(0, sp1);
  req.target = sp2 > sp1 ? requestLine.substr(sp1 + 1, sp2 - sp1 - 1) : std::string();
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    std::string line = head.substr(pos, e - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos)
      req.headers.emplace_back(Lower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
    pos = e + 2;
  }
  // A missing or non-numeric content-length gives 0. The body is then read until that length or
  // until the peer stops sending.
  size_t length = static_cast<size_t>(atoi(req.Header("content-length").c_str()));
  req.body = data.substr(headerEnd + 4);
  while (req.body.size() < length) {
    int n = recv(s, buf, sizeof(buf), 0);
    if (n <= 0) break;
    req.body.append(buf, n);
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The request is recorded before the handler runs, so it is visible even when the answer is
    // dropped or held.
    m_requests.push_back(req);
  }
  MiniHttpResponse resp = m_handler ? m_handler(req) : MiniHttpResponse::Status(404);
  // A dropped answer sends nothing, and the connection is just shut down.
  if (!resp.drop) {
    std::string out = resp.raw;
    if (out.empty()) {
      out = "HTTP/1.1 " + std::to_string(resp.status) + " " + Reason(resp.status) + "\r\n";
      for (auto& h : resp.headers) out += h.first + ": " + h.second + "\r\n";
      out +=
          "Content-Length: " + std::to_string(resp.body.size()) + "\r\nConnection: close\r\n\r\n" + resp.body;
    }
    if (resp.hold) {
      // For a built answer the split falls at head length plus holdAfter; for a raw one, at
      // holdAfter from the start. For example, a 120-byte head with holdAfter 100 sends 220 bytes,
      // waits, then sends the rest. The split never exceeds the whole answer.
      size_t split =
          std::min(out.size(), (resp.raw.empty() ? out.size() - resp.body.size() : 0) + resp.holdAfter);
      SendAll(s, out.substr(0, split));
      resp.hold();
      SendAll(s, out.substr(split));
    } else {
      SendAll(s, out);
    }
  }
  // Send-side shutdown followed by draining until the peer closes or the receive timeout expires.
  shutdown(s, SD_SEND);
  // Let the peer read everything before the socket goes.
  while (recv(s, buf, sizeof(buf), 0) > 0) {
  }
  closesocket(s);
}

// Sends one raw request to a loopback port and returns everything received until close or the 15 s
// timeout. Returns an empty string when the socket, connect or send fails.
std::string MiniHttpExchange(int port, const std::string& request) {
  EnsureWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return std::string();
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<u_short>(port));
  DWORD timeout = 15000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  std::string out;
  if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && SendAll(s, request)) {
    char buf[4096];
    int n;
    while ((n = recv(s, buf, sizeof(buf), 0)) > 0) out.append(buf, n);
  }
  closesocket(s);
  return out;
}
