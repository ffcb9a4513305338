#include "base/urlutils.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cctype>
#include <cstdio>

#include "base/config.h"
#include "base/publicsuffix.h"
#include "base/strconv.h"
#include "base/sysutils.h"

namespace {

// The helpers below work on the address's characters directly: they run for
// every navigation and every mirror lookup.

wchar_t LowerAscii(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}

// Whether the lower-cased |url| (|n| units) starts with the lower-case |prefix|.
bool HasPrefix(const wchar_t* url, size_t n, const wchar_t* prefix, size_t length) {
  if (length == 0 || n < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (LowerAscii(url[i]) != prefix[i]) return false;
  }
  return true;
}

// The length of the recognised prefix that |url| starts with, 0 for none.
size_t PrefixLength(const wchar_t* url, size_t n) {
  if (HasPrefix(url, n, L"http://", 7)) return 7;
  if (HasPrefix(url, n, L"https://", 8)) return 8;
  std::wstring own = ToLowerW(Config::Instance()->Get(L"usercenter/http"));
  if (HasPrefix(url, n, own.c_str(), own.size())) return own.size();
  return 0;
}

size_t PrefixLength(const std::wstring& url) {
  return PrefixLength(url.c_str(), url.size());
}

template <typename Char>
UrlAuthority Cut(const Char* url, size_t n, size_t from) {
  size_t end = from;
  for (Char c; end < n && (c = url[end]) != '/' && c != '?' && c != '#' && c != '\\';) ++end;
  // User info ends at the authority's last '@'; what precedes it is not the
  // host, whatever it looks like ("http://bank.example:x@evil.test/").
  size_t start = from;
  for (size_t i = end; i > from; --i) {
    if (url[i - 1] == '@') {
      start = i;
      break;
    }
  }
  size_t stop = start;
  if (start < end && url[start] == '[') {
    while (stop < end && url[stop] != ']') ++stop;
    if (stop < end) ++stop;  // Keep the closing bracket.
  } else {
    while (stop < end && url[stop] != ':') ++stop;
  }
  return UrlAuthority{start, stop, end};
}

// The host's range in |url|. Case does not move any of the characters looked
// for, so the range holds for the lower-cased address too.
void HostRange(const std::wstring& address, size_t* begin, size_t* end) {
  const wchar_t* url = address.c_str();
  const size_t n = address.size();
  size_t prefix = PrefixLength(url, n);
  if (prefix == 0) {
    size_t stop = 0;
    for (wchar_t c; stop < n && (c = url[stop]) != L':' && c != L'/' && c != L'?' && c != L'#' && c != L'\\';)
      ++stop;
    *begin = 0;
    *end = stop;
    return;
  }
  UrlAuthority authority = Cut(url, n, prefix);
  *begin = authority.hostBegin;
  *end = authority.hostEnd;
}

using StartFinder = size_t (*)(const char*, size_t);

std::wstring RegistrableDomainWith(const std::wstring& url, StartFinder find) {
  size_t begin = 0, end = 0;
  HostRange(url, &begin, &end);
  const size_t length = end - begin;
  if (length == 0) return std::wstring();
  // Most hosts are short ASCII names, which convert to UTF-8 byte for byte:
  // they are lower-cased into a stack buffer and the result is cut straight
  // from the address. This runs before every navigation, so it avoids the
  // converters and all but one allocation.
  char bytes[256];
  bool ascii = length <= sizeof(bytes);
  const wchar_t* host = url.c_str() + begin;
  for (size_t i = 0; ascii && i < length; ++i) {
    wchar_t c = host[i];
    if (c >= L'A' && c <= L'Z') c += L'a' - L'A';
    ascii = c < 0x80;
    bytes[i] = static_cast<char>(c);
  }
  if (ascii) {
    size_t start = find(bytes, length);
    return std::wstring(bytes + start, bytes + length);
  }
  std::string utf8 = WideToUtf8(ToLowerW(url.substr(begin, length)));
  size_t start = find(utf8.data(), utf8.size());
  return Utf8ToWide(utf8.substr(start));
}

// A host that can be used as a file name as it stands.
bool IsPlainHostName(const std::wstring& host) {
  if (host.empty() || host[0] == L'.') return false;
  for (wchar_t c : host) {
    bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                 c == L'.' || c == L'-';
    if (!plain) return false;
  }
  // Windows opens a device, not a file, for these names with any extension.
  std::wstring base = ToLowerW(host.substr(0, host.find(L'.')));
  static const wchar_t* const kDevices[] = {L"con", L"prn", L"aux", L"nul"};
  for (const wchar_t* device : kDevices) {
    if (base == device) return false;
  }
  if (base.size() == 4 && (base.compare(0, 3, L"com") == 0 || base.compare(0, 3, L"lpt") == 0) &&
      base[3] >= L'0' && base[3] <= L'9')
    return false;
  return true;
}

std::wstring HashedName(const std::wstring& host) {
  std::string bytes = WideToUtf8(host);
  unsigned long long hash = 14695981039346656037ull;  // FNV-1a, 64 bits.
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  wchar_t name[24];
  // '_' never appears in a plain host name, so hashed names cannot collide
  // with plain ones.
  swprintf(name, 24, L"_%016llx", hash);
  return name;
}

}  // namespace

std::wstring UrlHost(const std::wstring& url) {
  size_t begin = 0, end = 0;
  HostRange(url, &begin, &end);
  return ToLowerW(url.substr(begin, end - begin));
}

UrlAuthority CutAuthority(const wchar_t* url, size_t n, size_t from) {
  return Cut(url, n, from);
}

UrlAuthority CutAuthority(const char* url, size_t n, size_t from) {
  return Cut(url, n, from);
}

std::wstring UrlHostPort(const std::wstring& url) {
  size_t prefix = PrefixLength(url);
  UrlAuthority authority = Cut(url.c_str(), url.size(), prefix);
  if (prefix == 0) return ToLowerW(url.substr(0, authority.end));
  return ToLowerW(url.substr(0, prefix) +
                  url.substr(authority.hostBegin, authority.end - authority.hostBegin));
}

std::wstring UrlRest(const std::wstring& url) {
  return ToLowerW(UrlRestAsWritten(url));
}

std::wstring UrlRestAsWritten(const std::wstring& url) {
  size_t prefix = PrefixLength(url);
  if (prefix == 0) return url;
  return url.substr(Cut(url.c_str(), url.size(), prefix).end);
}

std::wstring RegistrableDomain(const std::wstring& url) {
  return RegistrableDomainWith(url, RegistrableDomainStart);
}

std::wstring RegistrableDomainScan(const std::wstring& url) {
  return RegistrableDomainWith(url, RegistrableDomainStartScan);
}

bool IsIpAddressHost(const std::wstring& host) {
  if (host.size() >= 2 && host.front() == L'[' && host.back() == L']') return true;
  size_t end = host.size();
  if (end > 0 && host[end - 1] == L'.') --end;  // "127.0.0.1." is the same host
  size_t begin = host.rfind(L'.', end == 0 ? 0 : end - 1);
  begin = begin == std::wstring::npos ? 0 : begin + 1;
  if (begin >= end) return false;
  bool hex = end - begin > 2 && host[begin] == L'0' && (host[begin + 1] == L'x' || host[begin + 1] == L'X');
  for (size_t i = hex ? begin + 2 : begin; i < end; ++i) {
    wchar_t c = host[i];
    bool digit = c >= L'0' && c <= L'9';
    if (!digit && !(hex && ((c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F')))) return false;
  }
  return true;
}

const char* EndsWithDotSuffix(const char* host, unsigned hostLen, const char* rule, unsigned ruleLen) {
  if (hostLen < ruleLen + 2) return nullptr;
  const char* h = host + hostLen;
  const char* r = rule + ruleLen;
  while (r > rule) {
    if (*--h != *--r) return nullptr;
  }
  --h;
  return *h == '.' ? h : nullptr;
}

std::string ResolveHostIp(const std::string& host) {
  if (host.empty()) return std::string();
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return std::string();
  std::string ip;
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) == 0) {
    for (addrinfo* entry = result; entry && ip.empty(); entry = entry->ai_next) {
      if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
      const unsigned char* b =
          reinterpret_cast<const unsigned char*>(&reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr);
      char text[16];
      snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
      ip = text;
    }
    freeaddrinfo(result);
  }
  WSACleanup();
  return ip;
}

std::wstring FaviconCachePath(const std::wstring& url) {
  std::wstring cache = Config::Instance()->Get(L"appdata/cache");
  if (cache.empty()) return std::wstring();
  std::wstring host = UrlHost(url);
  return cache + (IsPlainHostName(host) ? host : HashedName(host)) + L".png";
}

std::wstring HomePageUrl() {
  std::wstring path = GetExeFolder() + L"home.html";
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return Utf8ToWide(UrlEncode(WideToUtf8(L"file:///" + path)));
}

namespace {

// Copies the bytes |keep| accepts, turns white space into "+" when
// |spaceAsPlus| is set, and every other byte into '%' and two upper-case
// hexadecimal digits.
std::string PercentEncodeBytes(const std::string& text, bool (*keep)(unsigned char), bool spaceAsPlus) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (keep(c)) {
      out += static_cast<char>(c);
    } else if (spaceAsPlus && isspace(c)) {
      out += '+';
    } else {
      out += '%';
      out += HexDigitChar(c >> 4);
      out += HexDigitChar(c & 15);
    }
  }
  return out;
}

bool IsAsciiAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string UrlEncode(const std::string& text) {
  return PercentEncodeBytes(
      text,
      [](unsigned char c) {
        return IsAsciiAlnum(c) || c == ':' || c == '/' || c == '.' || c == '(' || c == ')' || c == '_';
      },
      false);
}

std::string UrlEncodeW(const std::string& text) {
  return PercentEncodeBytes(text, IsAsciiAlnum, true);
}

std::string UrlEncodeKeepingUnreserved(const std::string& text) {
  return PercentEncodeBytes(
      text, [](unsigned char c) { return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; },
      false);
}

std::string UrlDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
               HexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

char HexDigitChar(unsigned char n) {
  return "0123456789ABCDEF"[n & 15];
}

int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::wstring FaviconUrl(const std::wstring& url) {
  std::wstring lower = ToLowerW(url);
  size_t prefix = 0;
  if (HasPrefix(lower.c_str(), lower.size(), L"http://", 7)) {
    prefix = 7;
  } else if (HasPrefix(lower.c_str(), lower.size(), L"https://", 8)) {
    prefix = 8;
  } else {
    lower = L"http://" + lower;
    prefix = 7;
  }
  return lower.substr(0, Cut(lower.c_str(), lower.size(), prefix).end) + L"/favicon.ico";
}

std::wstring AddressWithScheme(const std::wstring& text) {
  if (text.empty()) return text;
  const wchar_t* c = text.c_str();
  const size_t n = text.size();
  if (HasPrefix(c, n, L"http:", 5) || HasPrefix(c, n, L"https:", 6) || HasPrefix(c, n, L"file:", 5))
    return text;
  // Any other "scheme://": a letter, then letters, digits, '+', '-' or '.'.
  auto isLetter = [](wchar_t ch) { return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z'); };
  size_t end = 0;
  if (isLetter(c[0])) {
    end = 1;
    while (end < n && (isLetter(c[end]) || (c[end] >= L'0' && c[end] <= L'9') || c[end] == L'+' ||
                       c[end] == L'-' || c[end] == L'.'))
      ++end;
    if (text.compare(end, 3, L"://") == 0) return text;
  }
  return L"http://" + text;
}
