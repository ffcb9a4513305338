/*
 * Parses absolute addresses into their parts, resolves references against them, rebuilds text from
 * the parts, and converts between file URLs and Windows paths with percent coding. Parse
 * lowercases scheme and host, drops a port equal to the scheme's default and normalizes the path.
 * Resolve falls back on Parse for absolute references and otherwise edits a copy of the base, so
 * both kinds of result print the same way through Href.
 */
#include "platform/cef/engine/url_util.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/cef/engine/text_util.h"

namespace {

// A scheme starts with an ASCII letter; digits, '+', '-' and '.' may follow, so "svn+ssh" passes
// and "1http" fails.
bool IsSchemeChar(wchar_t c, bool first) {
  if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) return true;
  return !first && ((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.');
}

int DefaultPort(const std::wstring& scheme) {
  if (scheme == L"http") return 80;
  if (scheme == L"https") return 443;
  if (scheme == L"ftp") return 21;
  return -1;
}

// Removes "." and ".." segments.
std::wstring NormalizePath(const std::wstring& path) {
  // Rebuilds the path from its '/'-separated segments: "." is dropped and ".." removes the segment
  // before it, so "/a/b/../c" becomes "/a/c".
  std::vector<std::wstring> out;
  std::vector<std::wstring> parts = text_util::Split(path, L'/');
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::wstring& p = parts[i];
    bool last = i + 1 == parts.size();
    if (p == L".") {
      // A trailing "." or ".." still ends the path with '/', so "/a/b/.." gives "/a/" rather than
      // "/a".
      if (last) out.push_back(L"");
    } else if (p == L"..") {
      // The first kept segment is never popped, so ".." cannot climb above the root: "/../x" gives
      // "/x".
      if (out.size() > 1) out.pop_back();
      if (last) out.push_back(L"");
    } else {
      out.push_back(p);
    }
  }
  std::wstring result;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i) result += L'/';
    result += out[i];
  }
  if (result.empty() || result[0] != L'/') result = L"/" + result;
  return result;
}

// Keeps the address printable: spaces and controls are escaped, the rest is
// left as typed.
std::wstring EscapeSpaces(const std::wstring& s) {
  // A space becomes "%20" and any character below 0x20 is left out; '%', non-ASCII characters and
  // all others are copied unchanged.
  std::wstring out;
  for (wchar_t c : s) {
    if (c == L' ')
      out += L"%20";
    else if (c < 0x20)
      continue;
    else
      out += c;
  }
  return out;
}

}  // namespace

// Consecutive "%XX" escapes are collected as bytes and decoded together as UTF-8 when a plain
// character or the end is reached, so "%C3%A9" yields one character, not two.
std::wstring PercentDecode(const std::wstring& text) {
  std::string bytes;
  std::wstring out;
  auto flush = [&]() {
    if (!bytes.empty()) {
      out += text_util::FromUtf8(bytes);
      bytes.clear();
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a '%' followed by two hex digits is an escape; "%zz" or a "%2" at the end is copied
    // literally.
    if (text[i] == L'%' && i + 2 < text.size() && iswxdigit(text[i + 1]) && iswxdigit(text[i + 2])) {
      bytes += static_cast<char>(wcstol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      flush();
      out += text[i];
    }
  }
  flush();
  return out;
}

bool Url::IsHierarchical() const {
  return opaque.empty() && scheme != L"about" && scheme != L"javascript" && scheme != L"mailto" &&
         scheme != L"data";
}

Url Url::Parse(const std::wstring& input) {
  Url u;
  std::wstring text = text_util::Trim(input);
  size_t colon = text.find(L':');
  if (colon == std::wstring::npos || colon == 0) return u;
  for (size_t i = 0; i < colon; ++i)
    if (!IsSchemeChar(text[i], i == 0)) return u;
  u.scheme = text_util::ToLower(text.substr(0, colon));
  std::wstring rest = text.substr(colon + 1);
  for (wchar_t& c : rest)
    if (c == L'\\' && (u.scheme == L"http" || u.scheme == L"https" || u.scheme == L"file")) c = L'/';
  // Without "//" after the colon, or for about, javascript, mailto and data, the rest is kept
  // whole as opaque text; http and https fail instead.
  if (u.scheme == L"about" || u.scheme == L"javascript" || u.scheme == L"mailto" || u.scheme == L"data" ||
      rest.compare(0, 2, L"//") != 0) {
    if (u.scheme == L"http" || u.scheme == L"https") {
      // "http:example.com" is not an address the engine can load.
      return u;
    }
    u.opaque = rest;
    u.valid = true;
    return u;
  }
  rest = rest.substr(2);
  size_t hash = rest.find(L'#');
  if (hash != std::wstring::npos) {
    u.fragment = rest.substr(hash + 1);
    u.hasFragment = true;
    rest = rest.substr(0, hash);
  }
  size_t q = rest.find(L'?');
  if (q != std::wstring::npos) {
    u.query = rest.substr(q + 1);
    u.hasQuery = true;
    rest = rest.substr(0, q);
  }
  size_t slash = rest.find(L'/');
  std::wstring authority = rest.substr(0, slash);
  u.path = slash == std::wstring::npos ? L"/" : rest.substr(slash);
  // The last '@' separates user information, so "u@x@host" gives username "u@x" and host "host".
  size_t at = authority.rfind(L'@');
  if (at != std::wstring::npos) {
    std::wstring userinfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
    size_t pc = userinfo.find(L':');
    u.username = userinfo.substr(0, pc);
    if (pc != std::wstring::npos) u.password = userinfo.substr(pc + 1);
  }
  size_t portColon = authority.rfind(L':');
  // A colon followed later by ']' sits inside a bracketed IPv6 host such as "[::1]"; in
  // "[::1]:8080" the last colon has no ']' after it and starts the port.
  if (portColon != std::wstring::npos && authority.find(L']', portColon) == std::wstring::npos) {
    std::wstring port = authority.substr(portColon + 1);
    authority = authority.substr(0, portColon);
    if (!port.empty()) {
      for (wchar_t c : port)
        if (!iswdigit(c)) return Url();
      long p = wcstol(port.c_str(), nullptr, 10);
      // Port 0 and anything above 65535 fail the parse; a digit string too long for long also
      // fails, since wcstol then saturates.
      if (p <= 0 || p > 65535) return Url();
      u.port = static_cast<int>(p);
    }
  }
  u.host = text_util::ToLower(authority);
  if (u.scheme != L"file" && u.host.empty()) return Url();
  for (wchar_t c : u.host)
    if (c == L' ' || c == L'<' || c == L'>' || c == L'"') return Url();
  if (u.port == DefaultPort(u.scheme)) u.port = -1;
  u.path = EscapeSpaces(NormalizePath(u.path));
  u.valid = true;
  return u;
}

// Absolute references are parsed on their own; otherwise the base is copied and its path, query
// and fragment replaced as far as the reference reaches.
Url Url::Resolve(const std::wstring& refInput) const {
  std::wstring ref = text_util::Trim(refInput);
  Url absolute = Parse(ref);
  if (absolute.valid) return absolute;
  // "http:..." without slashes, or any text with a scheme that did not
  // parse, is not relative.
  size_t colon = ref.find(L':');
  if (colon != std::wstring::npos && colon > 0) {
    bool scheme = true;
    for (size_t i = 0; i < colon && scheme; ++i) scheme = IsSchemeChar(ref[i], i == 0);
    // find returns npos, larger than any colon, when there is no '/', so "foo:bar" counts as an
    // unparsable absolute address while "a/b:c" stays relative.
    if (scheme && ref.find(L'/') > colon) return Url();
  }
  if (!valid || !IsHierarchical()) return Url();
  if (ref.compare(0, 2, L"//") == 0) return Parse(scheme + L":" + ref);
  Url out = *this;
  out.hasFragment = false;
  out.fragment.clear();
  if (ref.empty()) return out;
  if (ref[0] == L'#') {
    out.fragment = ref.substr(1);
    out.hasFragment = true;
    return out;
  }
  std::wstring fragment;
  bool hasFragment = false;
  size_t hash = ref.find(L'#');
  if (hash != std::wstring::npos) {
    fragment = ref.substr(hash + 1);
    hasFragment = true;
    ref = ref.substr(0, hash);
  }
  std::wstring query;
  bool hasQuery = false;
  size_t q = ref.find(L'?');
  if (q != std::wstring::npos) {
    query = ref.substr(q + 1);
    hasQuery = true;
    ref = ref.substr(0, q);
  }
  if (!ref.empty()) {
    for (wchar_t& c : ref)
      if (c == L'\\') c = L'/';
    std::wstring path;
    // A relative path replaces everything after the base's last '/': base "/a/b.html" with
    // "../c?x" gives "/a/../c", normalized to "/c", with query "x".
    if (ref[0] == L'/') {
      path = ref;
    } else {
      size_t last = out.path.rfind(L'/');
      path = (last == std::wstring::npos ? L"/" : out.path.substr(0, last + 1)) + ref;
    }
    out.path = EscapeSpaces(NormalizePath(path));
    out.query = query;
    out.hasQuery = hasQuery;
  } else if (hasQuery) {
    out.query = query;
    out.hasQuery = true;
  }
  out.fragment = fragment;
  out.hasFragment = hasFragment;
  return out;
}

int Url::EffectivePort() const {
  return port > 0 ? port : DefaultPort(scheme);
}

std::wstring Url::PathAndQuery() const {
  return (path.empty() ? L"/" : path) + (hasQuery ? L"?" + query : L"");
}

std::wstring Url::SpecWithoutFragment() const {
  if (!valid) return std::wstring();
  if (!opaque.empty() || !IsHierarchical()) return scheme + L":" + opaque;
  std::wstring out = scheme + L"://";
  if (!username.empty()) out += username + (password.empty() ? L"" : L":" + password) + L"@";
  out += host;
  if (port > 0) out += L":" + std::to_wstring(port);
  out += PathAndQuery();
  return out;
}

std::wstring Url::Href() const {
  std::wstring out = SpecWithoutFragment();
  if (valid && hasFragment) out += L"#" + fragment;
  return out;
}

std::wstring Url::Origin() const {
  if (!valid || host.empty()) return std::wstring();
  std::wstring out = scheme + L"://" + host;
  if (port > 0) out += L":" + std::to_wstring(port);
  return out;
}

std::wstring FileUrlToPath(const Url& url) {
  if (!url.valid || url.scheme != L"file") return std::wstring();
  std::wstring path = PercentDecode(url.path);
  // "/C:/dir/x" -> "C:/dir/x"; "//server/share" stays a UNC path.
  if (path.size() >= 3 && path[0] == L'/' && path[2] == L':') path = path.substr(1);
  if (!url.host.empty() && url.host != L"localhost") path = L"//" + url.host + path;
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::wstring PercentEncodeUtf8(const std::wstring& text, bool (*escape)(unsigned char byte)) {
  std::wstring out;
  std::string bytes = text_util::ToUtf8(text);
  for (unsigned char c : bytes) {
    if (escape(c)) {
      wchar_t buf[4];
      swprintf(buf, 4, L"%%%02X", c);
      out += buf;
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

std::wstring PathToFileUrl(const std::wstring& path) {
  std::wstring slashed = path;
  std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
  return L"file:///" + PercentEncodeUtf8(slashed, [](unsigned char c) {
           return c <= 0x20 || c == '%' || c == '#' || c == '?' || c >= 0x80;
         });
}
