/*
 * Builds test-server answers for downloads: predictable bodies, gzip data, and responses whose
 * sending pauses at a Gate until the test opens it. DownloadAnswer installs the gate's Wait as the
 * response's hold, which the server calls between the two parts of its send.
 */
#include "tests/support/platform/download_answers.h"

#include <zlib.h>

void Gate::Wait() {
  std::unique_lock<std::mutex> lock(m_lock);
  // The predicate guards against spurious wakeups and makes a Wait after Open return at once.
  m_cv.wait(lock, [this]() { return m_open; });
}

void Gate::Open() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_open = true;
  m_cv.notify_all();
}

std::string DownloadBody(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i % 251);
  return body;
}

MiniHttpResponse DownloadAnswer(const std::string& body, bool sized, Gate* gate, size_t holdAfter) {
  MiniHttpResponse answer;
  if (sized) {
    answer.headers.emplace_back("Content-Type", "application/octet-stream");
    answer.body = body;
  } else {
    answer.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    // The raw head is counted in so that holdAfter still counts body bytes, because the server
    // measures a raw answer from its first byte.
    holdAfter += answer.raw.size();
    answer.raw += body;
  }
  if (gate) {
    answer.holdAfter = holdAfter;
    answer.hold = [gate]() { gate->Wait(); };
  }
  return answer;
}

std::string Gzip(const std::string& text) {
  z_stream z = z_stream();
  // 16 + MAX_WBITS asks for a gzip wrapper instead of a zlib one. The deflateBound buffer plus a
  // margin lets a single Z_FINISH call finish the stream.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}
