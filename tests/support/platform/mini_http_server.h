#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A small HTTP/1.1 server for tests, on 127.0.0.1 (or another loopback
// address, such as 127.0.0.2 for a second host) and an ephemeral port.
// Each connection is served on its own thread and closed after one answer.
struct MiniHttpRequest {
  std::string method;
  std::string target;  // as on the request line (origin or absolute form)
  std::vector<std::pair<std::string, std::string>> headers;  // names lower case
  std::string body;

  std::string Header(const std::string& lower_name) const;
  // The path of the target, without query (also for an absolute-form target).
  std::string Path() const;
};

struct MiniHttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When set, sent as the whole answer, byte for byte.
  std::string raw;
  // When set, the connection is closed without any answer.
  bool drop = false;
  // When set, the answer stops after its head and the first |holdAfter|
  // bytes of the body (of |raw|, for a raw answer) until hold() returns,
  // then goes on: a transfer that stays in progress while a test acts.
  std::function<void()> hold;
  size_t holdAfter = 0;

  static MiniHttpResponse Html(const std::string& html);
  static MiniHttpResponse Redirect(const std::string& location, int status = 302);
  static MiniHttpResponse Status(int status, const std::string& body = std::string());
};

class MiniHttpServer {
 public:
  typedef std::function<MiniHttpResponse(const MiniHttpRequest&)> Handler;

  // |loopback| is the dotted address it listens on, in 127.0.0.0/8.
  explicit MiniHttpServer(Handler handler, std::string loopback = "127.0.0.1");
  ~MiniHttpServer();
  MiniHttpServer(const MiniHttpServer&) = delete;
  MiniHttpServer& operator=(const MiniHttpServer&) = delete;

  bool Start();
  void Stop();
  int Port() const { return m_port; }
  // "http://<its address>:<port>" followed by `path`.
  std::string Url(const std::string& path) const;
  std::wstring WUrl(const std::string& path) const;

  std::vector<MiniHttpRequest> Requests() const;
  int CountPath(const std::string& path) const;

 private:
  void AcceptLoop();
  void Serve(unsigned long long sock);

  Handler m_handler;
  std::string m_loopback;
  unsigned long long m_listener;
  int m_port = 0;
  std::thread m_acceptThread;
  mutable std::mutex m_lock;
  std::vector<std::thread> m_connections;
  std::vector<MiniHttpRequest> m_requests;
  bool m_stopping = false;
};

// Sends one raw request to 127.0.0.1:port and returns the whole answer (the
// server closes the connection after it). Empty on failure.
std::string MiniHttpExchange(int port, const std::string& request);
