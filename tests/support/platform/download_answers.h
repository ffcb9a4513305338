#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

#include "tests/support/platform/mini_http_server.h"

// Where a server's answer waits until the test opens it; once open, it
// stays open.
class Gate {
 public:
  void Wait();
  void Open();

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  bool m_open = false;
};

// |size| bytes a test can predict: byte i is i mod 251.
std::string DownloadBody(size_t size);

// |text| as one gzip member.
std::string Gzip(const std::string& text);

// A file download's answer: |body| as an octet stream, with its length or,
// when |sized| is false, without one (it ends with the connection). With a
// gate, the first |holdAfter| bytes of the body come at once and the rest
// once the gate opens: a transfer that stays in progress while a test acts.
MiniHttpResponse DownloadAnswer(const std::string& body, bool sized, Gate* gate = nullptr,
                                size_t holdAfter = 0);
