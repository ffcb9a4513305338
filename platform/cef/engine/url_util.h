#pragma once

#include <string>

// A parsed absolute address. Schemes and hosts are kept in lower case; an
// unset port is -1 (the scheme's default applies).
struct Url {
  bool valid = false;
  std::wstring scheme;
  std::wstring username;
  std::wstring password;
  std::wstring host;
  int port = -1;
  std::wstring path;      // starts with '/' for hierarchical schemes
  std::wstring query;     // without '?'
  std::wstring fragment;  // without '#'
  bool hasQuery = false;
  bool hasFragment = false;
  // For schemes without an authority (about:, javascript:, mailto:).
  std::wstring opaque;

  static Url Parse(const std::wstring& text);
  // Resolves `ref` (absolute or relative) against this address.
  Url Resolve(const std::wstring& ref) const;

  bool IsHierarchical() const;
  int EffectivePort() const;
  std::wstring Href() const;
  std::wstring SpecWithoutFragment() const;
  // "http://host[:port]".
  std::wstring Origin() const;
  // Path and query, as sent in a request line.
  std::wstring PathAndQuery() const;
};

// "file:///C:/dir/a%20b.html" -> "C:\dir\a b.html"; empty when not a file URL.
std::wstring FileUrlToPath(const Url& url);
// "C:\dir\a b.html" -> "file:///C:/dir/a%20b.html".
std::wstring PathToFileUrl(const std::wstring& path);
std::wstring PercentDecode(const std::wstring& text);
// |text| as UTF-8, each byte for which |escape| is true written as "%XX"
// (capital hex digits), every other byte as the character it is.
std::wstring PercentEncodeUtf8(const std::wstring& text, bool (*escape)(unsigned char byte));
