/*
 * Parses a response head into version, status, reason and fields. The fields are keyed by name
 * without regard to ASCII case, and both constructors parse at once. Value gives an empty string
 * for a name that is absent.
 */
#include <algorithm>
#include <cstring>

#include "net/socketclient.h"

namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

// Compares the lowercased bytes one by one, and a name that is a prefix sorts first. So
// "Content-Length" and "content-length" are the same key.
bool CHttpSocket::CHttpHeader::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = LowerAscii(a[i]), y = LowerAscii(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

CHttpSocket::CHttpHeader::CHttpHeader(const std::string& text) {
  Parse(text);
}

CHttpSocket::CHttpHeader::CHttpHeader(const char* text) {
  Parse(text ? std::string(text) : std::string());
}

std::string CHttpSocket::CHttpHeader::Value(const std::string& name) const {
  auto it = m_fields.find(name);
  return it == m_fields.end() ? std::string() : it->second;
}

bool CHttpSocket::CHttpHeader::Parse(const std::string& text) {
  // All state is reset first, so a failed parse leaves status 0 and no fields.
  memset(m_version, 0, sizeof(m_version));
  m_status = 0;
  m_reason.clear();
  m_fields.clear();

  size_t lineEnd = text.find("\r\n");
  std::string first = text.substr(0, lineEnd);
  // At most 8 bytes are copied into the 9-byte array, so the version stays terminated.
  memcpy(m_version, first.c_str(), std::min<size_t>(first.size(), 8));
  if (strcmp(m_version, "HTTP/1.1") != 0 && strcmp(m_version, "HTTP/1.0") != 0) return false;
  // "HTTP/1.x" SP three-digit code [SP reason]
  if (first.size() < 12 || first[8] != ' ') return false;
  for (size_t i = 9; i < 12; ++i) {
    if (first[i] < '0' || first[i] > '9') return false;
  }
  if (first.size() > 12 && first[12] != ' ') return false;
  // Example: "HTTP/1.1 200 OK" gives status 200 and reason "OK". "HTTP/1.1 2000" was already
  // refused by the check above.
  m_status = (first[9] - '0') * 100 + (first[10] - '0') * 10 + (first[11] - '0');
  if (first.size() > 13) m_reason = first.substr(13);

  while (lineEnd != std::string::npos) {
    size_t begin = lineEnd + 2;
    lineEnd = text.find("\r\n", begin);
    std::string line = text.substr(begin, lineEnd == std::string::npos ? std::string::npos : lineEnd - begin);
    size_t colon = line.find(':');
    // Lines with no colon, an empty name, or a name holding blanks are skipped.
    if (colon == std::string::npos || colon == 0) continue;
    std::string name = line.substr(0, colon);
    if (name.find_first_of(" \t") != std::string::npos) continue;
    m_fields.emplace(name, Trim(line.substr(colon + 1)));  // the first value of a name stays
  }
  return true;
}
