/*
 * Parsers for attribute text: name="value" lists, comma-separated integers for rectangles and
 * sizes, hex colours and booleans. Case-insensitive comparison and rectangle helpers come with
 * them. On bad input each parser yields zeros or an empty result rather than failing.
 */
#include "platform/duilib/uiutil.h"

#include <cwctype>

#include "platform/duilib/uidefine.h"

void DuiAssertFailed(const char* expr, const char* file, int line) {
  char buf[512];
  // Only reports to the debugger; execution continues.
  wsprintfA(buf, "Assertion failed: %s (%s:%d)\n", expr, file, line);
  OutputDebugStringA(buf);
}

std::vector<std::pair<std::wstring, std::wstring>> ParseAttributeList(const std::wstring& list) {
  std::vector<std::pair<std::wstring, std::wstring>> out;
  size_t i = 0, n = list.size();
  while (i < n) {
    while (i < n && std::iswspace(list[i])) ++i;
    size_t nameStart = i;
    while (i < n && list[i] != L'=' && !std::iswspace(list[i])) ++i;
    std::wstring name = list.substr(nameStart, i - nameStart);
    while (i < n && std::iswspace(list[i])) ++i;
    // Parsing stops at the first malformed pair and keeps the pairs before it: a="1" b = "x y" c
    // gives (a,1) and (b,x y).
    if (name.empty() || i >= n || list[i] != L'=') break;
    ++i;
    while (i < n && std::iswspace(list[i])) ++i;
    if (i >= n || list[i] != L'"') break;
    ++i;
    size_t valueStart = i;
    while (i < n && list[i] != L'"') ++i;
    if (i >= n) break;
    out.emplace_back(name, list.substr(valueStart, i - valueStart));
    ++i;
  }
  return out;
}

int ParseIntList(const std::wstring& value, int* out, int count) {
  // All count slots are zeroed first, so unread ones stay 0.
  for (int k = 0; k < count; ++k) out[k] = 0;
  const wchar_t* p = value.c_str();
  int read = 0;
  while (*p && read < count) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) break;
    wchar_t* end = nullptr;
    long v = wcstol(p, &end, 10);
    // Stops at the first non-number. "1,,2" reads only 1, because one comma is skipped per value.
    if (end == p) break;
    out[read++] = static_cast<int>(v);
    p = end;
    while (*p == L' ' || *p == L'\t') ++p;
    if (*p == L',') ++p;
  }
  return read;
}

RECT ParseRect(const std::wstring& value) {
  int v[4];
  ParseIntList(value, v, 4);
  return RECT{v[0], v[1], v[2], v[3]};
}

SIZE ParseSize(const std::wstring& value) {
  int v[2];
  ParseIntList(value, v, 2);
  return SIZE{v[0], v[1]};
}

DWORD ParseColor(const std::wstring& value) {
  std::wstring s = value;
  while (!s.empty() && std::iswspace(s.front())) s.erase(s.begin());
  if (!s.empty() && s[0] == L'#') {
    s.erase(0, 1);
  } else if (s.size() > 2 && s[0] == L'0' && (s[1] == L'x' || s[1] == L'X')) {
    s.erase(0, 2);
  } else {
    return 0;
  }
  wchar_t* end = nullptr;
  unsigned long v = wcstoul(s.c_str(), &end, 16);
  if (end == s.c_str()) return 0;
  // Six or fewer parsed hex digits get full alpha, so "#FF0000" becomes 0xFFFF0000, while
  // "#80FF0000" keeps alpha 80.
  if (end - s.c_str() <= 6) v |= 0xFF000000UL;
  return static_cast<DWORD>(v);
}

bool ParseBool(const std::wstring& value) {
  // Only "true" in any case, or "1"; anything else is false.
  return EqualNoCase(value, L"true") || value == L"1";
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  // The length check first settles strings of different lengths.
  return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

RECT NormalizeRect(RECT rc) {
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

bool RectIsEmpty(const RECT& rc) {
  // Zero width or height counts as empty.
  return rc.right <= rc.left || rc.bottom <= rc.top;
}

bool PointInRect(const RECT& rc, POINT pt) {
  // The right and bottom edges are excluded.
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}
