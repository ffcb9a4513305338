/*
 * Stateless string, conversion and whole-file helpers built on the Windows conversion and file
 * APIs.
 */
#include "platform/cef/engine/text_util.h"

#include <windows.h>

#include <cwctype>

namespace text_util {

// Two passes: the first call sizes the output and the second fills it; a failed size query yields
// an empty string.
std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring FromCodePage(unsigned cp, const char* text, size_t size) {
  if (size == 0) return std::wstring();
  int n = MultiByteToWideChar(cp, 0, text, static_cast<int>(size), nullptr, 0);
  // A zero count covers both a code page the system lacks and bytes it cannot convert; either
  // gives empty text.
  if (n <= 0) return std::wstring();
  std::wstring out(n, L'\0');
  MultiByteToWideChar(cp, 0, text, static_cast<int>(size), &out[0], n);
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  return FromCodePage(CP_UTF8, text.data(), text.size());
}

std::wstring ToLower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Lowers only ASCII A to Z, so bytes of UTF-8 sequences pass through unchanged.
std::string ToLowerA(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::wstring Trim(const std::wstring& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::iswspace(text[b])) ++b;
  while (e > b && std::iswspace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// The unsigned char cast keeps negative char values away from isspace.
std::string TrimA(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
  if (from.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::wstring::npos) {
    text.replace(pos, from.size(), to);
    // Scanning resumes after the inserted text, so it is not rescanned: replacing "a" with "aa" in
    // "aa" gives "aaaa".
    pos += to.size();
  }
  return text;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && ToLower(text.substr(0, prefix.size())) == ToLower(prefix);
}

// Returns at least one piece: "" gives {""}, "a,,b" gives {"a", "", "b"} and "a," gives {"a", ""}.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t sep) {
  std::vector<std::wstring> out;
  size_t start = 0;
  for (;;) {
    size_t pos = text.find(sep, start);
    out.push_back(text.substr(start, pos == std::wstring::npos ? std::wstring::npos : pos - start));
    if (pos == std::wstring::npos) break;
    start = pos + 1;
  }
  return out;
}

// Three bytes give four characters; one or two leftover bytes are zero-padded and marked with "=="
// or "=". "Man" gives "TWFu", "M" gives "TQ==" and "Ma" gives "TWE=".
std::string Base64(const std::string& bytes) {
  static const char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  while (i + 2 < bytes.size()) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out += kTable[(v >> 18) & 63];
    out += kTable[(v >> 12) & 63];
    out += kTable[(v >> 6) & 63];
    out += kTable[v & 63];
    i += 3;
  }
  if (i + 1 == bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kTable[(v >> 18) & 63];
    out += kTable[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    unsigned v =
        (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kTable[(v >> 18) & 63];
    out += kTable[(v >> 12) & 63];
    out += kTable[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Reads 64 KB chunks until end of file, a read error or the limit, then trims the excess: with a
// 100 KB limit, two chunks make 128 KB, cut to 100 KB. On a read error it returns false but keeps
// what was read.
bool ReadWholeFile(const std::wstring& path, std::string* out, size_t limit) {
  out->clear();
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char buf[64 * 1024];
  DWORD got = 0;
  bool ok = true;
  while (out->size() < limit) {
    if (!ReadFile(f, buf, sizeof(buf), &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    out->append(buf, got);
  }
  CloseHandle(f);
  if (out->size() > limit) out->resize(limit);
  return ok;
}

// CREATE_ALWAYS replaces any existing file; an empty string leaves an empty file and succeeds, and
// a short write returns false.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE f =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok =
      bytes.empty() || (WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                        written == bytes.size());
  CloseHandle(f);
  return ok;
}

}  // namespace text_util
