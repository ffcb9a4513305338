/*
 * Splits http and https addresses into host, path and port for the clients, with wide and narrow
 * forms sharing one template. It also converts between the ANSI code page and UTF-16 and parses
 * Content-Length values. Split takes the host bounds from CutAuthority and adds only the scheme's
 * default port and the reading of port digits. ParseLength accepts only decimal digits surrounded
 * by spaces or tabs.
 */
#include "net/httputils.h"

#include <windows.h>

#include "base/urlutils.h"

namespace {

template <typename Char>
bool StartsWithNoCase(const std::basic_string<Char>& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    Char c = text[i];
    // Only the text is folded to lower case, so every prefix passed in must already be lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<Char>(c - 'A' + 'a');
    if (c != static_cast<Char>(prefix[i])) return false;
  }
  return true;
}

template <typename Char>
void Split(const Char* url, std::basic_string<Char>& host, std::basic_string<Char>& path,
           unsigned short& port, bool* secure) {
  using String = std::basic_string<Char>;
  // The default is 80, raised to 443 for https. An address without a scheme is read from its start
  // with port 80.
  port = 80;
  if (secure) *secure = false;
  String text = url ? String(url) : String();
  size_t from = 0;
  if (StartsWithNoCase(text, "http://")) {
    from = 7;
  } else if (StartsWithNoCase(text, "https://")) {
    from = 8;
    port = 443;
    if (secure) *secure = true;
  }
  // The browser's one rule for where the host and the port lie.
  UrlAuthority authority = CutAuthority(text.c_str(), text.size(), from);
  host = text.substr(authority.hostBegin, authority.hostEnd - authority.hostBegin);
  path = text.substr(authority.end);
  // A query or fragment right after the host still asks for the root.
  if (!path.empty() && path[0] != static_cast<Char>('/')) path.insert(path.begin(), static_cast<Char>('/'));
  // With nothing between the host's end and the authority's end, the default port stays.
  if (authority.hostEnd == authority.end) return;
  unsigned long value = 0;
  // Anything but ":port" after a bracketed host is no port.
  if (text[authority.hostEnd] != static_cast<Char>(':')) value = 65536;
  for (size_t i = authority.hostEnd + 1;
       value <= 65535 && i < authority.end && text[i] >= '0' && text[i] <= '9'; ++i) {
    // For example, "a.com:8080/x" gives 8080, while "a.com:99999" passes 65535 at its fifth digit
    // and gives 0.
    value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    if (value > 65535) break;
  }
  // Digits stop at the first non-digit; a value past 65535 is no port at all
  // rather than some other port it would wrap to.
  port = value > 65535 ? 0 : static_cast<unsigned short>(value);
}

template <typename Char>
bool ParseLength(const std::basic_string<Char>& text, long long* length) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  // Leading and trailing spaces and tabs are skipped first. An empty value or one with more than
  // 18 characters is refused.
  if (begin == end || end - begin > 18) return false;  // 18 digits cannot overflow
  long long value = 0;
  for (size_t i = begin; i < end; ++i) {
    // Signs and inner blanks are refused, so "+5" and "1 0" fail while " 1024\t" gives 1024.
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  *length = value;
  return true;
}

}  // namespace

void SplitUrl(const wchar_t* url, std::wstring& host, std::wstring& path, unsigned short& port,
              bool* secure) {
  Split(url, host, path, port, secure);
}

void SplitUrlA(const char* url, std::string& host, std::string& path, unsigned short& port, bool* secure) {
  Split(url, host, path, port, secure);
}

std::wstring AnsiToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The first call only measures the output, and the second fills a buffer of exactly that size.
  // Any failure or short count gives an empty text.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n) != n) {
    return std::wstring();
  }
  return out;
}

std::string WideToAnsi(const std::wstring& text) {
  if (text.empty()) return std::string();
  // The conversion measures first and then converts into a buffer of that size. Characters the
  // ANSI code page cannot hold are replaced with its default character, since no flags are given.
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                          nullptr) != n) {
    return std::string();
  }
  return out;
}

bool ParseContentLength(const std::string& text, long long* length) {
  return ParseLength(text, length);
}

bool ParseContentLength(const std::wstring& text, long long* length) {
  return ParseLength(text, length);
}
