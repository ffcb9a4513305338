#pragma once

#include <string>

// The fixed record the socket client writes its request from. Each field
// holds a zero-terminated text of at most its width minus one characters;
// a value that does not fit, or that holds a control character or a space
// (which would break the request's lines), is refused rather than cut.
struct HttpRequestHead {
  char method[5];
  char path[260];
  char version[9];
  char accept[100];
  char host[30];
  char range[11];
  char connection[11];

  // Zeroes the record; version "HTTP/1.1", connection "Keep-Alive".
  void Setup();
  bool SetHost(const std::string& host);
  // |method| 1 is GET, anything else POST; |range| is the first byte of a
  // range or empty for none.
  bool Fill(const std::string& path, int method, const std::string& range, const std::string& accept);
  // The request text: request line, Accept, Host, Range when set,
  // Connection, blank line.
  std::string Format() const;
};
