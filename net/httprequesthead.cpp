/*
 * Builds the socket client's fixed request record and renders it as request text. Setup must run
 * first, since it zeroes the record and sets version and connection. SetHost and Fill then store
 * each value through Store, which refuses values that are too long or contain control characters.
 * Format writes the lines from whatever the fields hold.
 */
#include "net/httprequesthead.h"

#include <cstring>

#include "net/ihttpbase.h"

namespace {

template <size_t N>
bool Store(char (&field)[N], const std::string& value, bool allowSpace) {
  // A value must leave room for its terminator. For example, host takes at most 29 characters.
  if (value.size() >= N) return false;
  for (unsigned char c : value) {
    // Only accept allows spaces. Control characters and DEL are refused in every field.
    if (c < 0x20 || c == 0x7f || (c == ' ' && !allowSpace)) return false;
  }
  memcpy(field, value.c_str(), value.size() + 1);
  return true;
}

}  // namespace

void HttpRequestHead::Setup() {
  memset(this, 0, sizeof(*this));
  strcpy(version, "HTTP/1.1");
  strcpy(connection, "Keep-Alive");
}

bool HttpRequestHead::SetHost(const std::string& value) {
  return Store(host, value, false);
}

bool HttpRequestHead::Fill(const std::string& pathValue, int methodValue, const std::string& rangeValue,
                           const std::string& acceptValue) {
  // Fill stops at the first refused value, so fields stored before it keep their new text.
  return Store(method, methodValue == HttpMethodGet ? "GET" : "POST", false) &&
         Store(path, pathValue, false) && Store(range, rangeValue, false) && Store(accept, acceptValue, true);
}

std::string HttpRequestHead::Format() const {
  std::string text;
  text.append(method).append(" ").append(path[0] ? path : "/").append(" ").append(version);
  text.append("\r\nAccept: ").append(accept);
  text.append("\r\nHost: ").append(host);
  // A range of "100" becomes "Range: bytes=100-", asking for everything from byte 100 on.
  if (range[0]) text.append("\r\nRange: bytes=").append(range).append("-");
  text.append("\r\nConnection: ").append(connection).append("\r\n\r\n");
  return text;
}
