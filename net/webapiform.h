#pragma once

#include <string>

// A web-API request body: name=value pairs joined by "&", in the order they
// were added, each value UTF-8 and percent-encoded so that Chinese text and
// the characters "&", "=", "+", "%" arrive intact.
class WebApiForm {
 public:
  WebApiForm& Add(const std::string& name, const std::wstring& value);
  WebApiForm& Add(const std::string& name, const std::string& utf8Value);
  const std::string& Body() const { return m_body; }
  // The body as wide text, the form HttpPost takes (it is plain ASCII).
  std::wstring WideBody() const;

  // Percent-encodes UTF-8 bytes: letters, digits and "-._~" stay, every
  // other byte becomes "%XX".
  static std::string Encode(const std::string& utf8);

 private:
  std::string m_body;
};
