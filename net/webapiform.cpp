/*
 * Builds a percent-encoded form body by appending encoded name=value pairs to one string.
 */
#include "net/webapiform.h"

#include "base/strconv.h"

std::string WebApiForm::Encode(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size() * 3);
  for (unsigned char c : utf8) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high nibble comes first: '&' (0x26) becomes "%26" and a space (0x20) becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    }
  }
  return out;
}

WebApiForm& WebApiForm::Add(const std::string& name, const std::string& utf8Value) {
  if (!m_body.empty()) m_body += '&';
  // Names are encoded too; a separator goes only before the second and later pairs.
  m_body += Encode(name);
  m_body += '=';
  m_body += Encode(utf8Value);
  return *this;
}

WebApiForm& WebApiForm::Add(const std::string& name, const std::wstring& value) {
  return Add(name, WideToUtf8(value));
}

std::wstring WebApiForm::WideBody() const {
  // Each byte widens to one wide character, which keeps the text intact because the body holds
  // only ASCII.
  return std::wstring(m_body.begin(), m_body.end());
}
