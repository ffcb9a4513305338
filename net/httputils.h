#pragma once

#include <string>

// Address splitting and text conversions shared by the HTTP clients.
//
// SplitUrl cuts an address into host, path (what follows the authority:
// path, query and fragment, with a '/' put in front when it does not start
// with one; empty when nothing follows) and port. The authority is cut as
// everywhere in the browser (CutAuthority, base/urlutils.h): it ends at '/',
// '?', '#' or '\', and user info is no part of the host. The scheme counts
// only at the very start: "http://" gives port 80, "https://" port 443 and
// sets *secure; an address without either is split whole with port 80. An
// explicit ":port" that is not a number in 1..65535 gives port 0, which no
// connection accepts.
void SplitUrl(const wchar_t* url, std::wstring& host, std::wstring& path, unsigned short& port,
              bool* secure = nullptr);
void SplitUrlA(const char* url, std::string& host, std::string& path, unsigned short& port,
               bool* secure = nullptr);

// Text in the system's ANSI code page to UTF-16 and back; empty input or a
// failed conversion gives an empty result.
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);

// Reads a Content-Length value: decimal digits only (surrounding blanks
// allowed), no sign, no overflow. False for anything else.
bool ParseContentLength(const std::string& text, long long* length);
bool ParseContentLength(const std::wstring& text, long long* length);

// True for the statuses every client treats as failure (400..599).
inline bool IsHttpErrorStatus(int status) {
  return status >= 400 && status <= 599;
}
