/*
 * Finds literal window.open, window.close and self.close calls in script text without parsing
 * JavaScript. It jumps to the earliest of the three names, checks that the name stands alone and
 * is followed by '('. For open it reads up to three quoted literals separated by commas. Calls
 * with any other arguments are dropped, and results follow source order.
 */
#include "platform/cef/engine/script_scan.h"

#include <cwctype>

namespace {

void SkipSpace(const std::wstring& s, size_t& i) {
  while (i < s.size() && iswspace(s[i])) ++i;
}

// Reads a quoted literal at `i`; false when there is none.
bool ReadLiteral(const std::wstring& s, size_t& i, std::wstring* out) {
  SkipSpace(s, i);
  if (i >= s.size() || (s[i] != L'\'' && s[i] != L'"')) return false;
  wchar_t quote = s[i++];
  out->clear();
  // Escapes other than n, r, t, u and x give the escaped character itself, such as \' giving a
  // quote.
  while (i < s.size() && s[i] != quote) {
    wchar_t c = s[i++];
    // A backslash as the last character is kept literally.
    if (c != L'\\' || i >= s.size()) {
      *out += c;
      continue;
    }
    wchar_t e = s[i++];
    switch (e) {
      case L'n':
        *out += L'\n';
        break;
      case L'r':
        *out += L'\r';
        break;
      case L't':
        *out += L'\t';
        break;
      case L'u':
        if (i + 4 <= s.size()) {
          *out += static_cast<wchar_t>(wcstol(s.substr(i, 4).c_str(), nullptr, 16));
          i += 4;
        }
        break;
      case L'x':
        if (i + 2 <= s.size()) {
          *out += static_cast<wchar_t>(wcstol(s.substr(i, 2).c_str(), nullptr, 16));
          i += 2;
        }
        break;
      default:
        *out += e;
    }
  }
  // An unterminated literal fails.
  if (i >= s.size()) return false;
  ++i;
  return true;
}

bool IsIdentChar(wchar_t c) {
  return iswalnum(c) || c == L'_' || c == L'$';
}

}  // namespace

std::vector<ScriptCall> ScanScript(const std::wstring& code) {
  std::vector<ScriptCall> calls;
  size_t i = 0;
  while (i < code.size()) {
    size_t open = code.find(L"window.open", i);
    size_t close1 = code.find(L"window.close", i);
    size_t close2 = code.find(L"self.close", i);
    size_t next = open;
    // npos is the largest size_t, so a name that is absent never becomes `next`.
    if (close1 < next) next = close1;
    if (close2 < next) next = close2;
    if (next == std::wstring::npos) break;
    bool isOpen = next == open;
    // 11, 12 and 10 are the lengths of the three names.
    size_t nameLen = isOpen ? 11 : (next == close1 ? 12 : 10);
    i = next + nameLen;
    // Rejects names embedded in longer ones, such as "mywindow.open" or "a.window.close"; `i` is
    // already past the name, so scanning moves on.
    if (next > 0 && (IsIdentChar(code[next - 1]) || code[next - 1] == L'.')) continue;
    if (i < code.size() && IsIdentChar(code[i])) continue;
    size_t p = i;
    SkipSpace(code, p);
    if (p >= code.size() || code[p] != L'(') continue;
    ++p;
    ScriptCall call;
    if (!isOpen) {
      SkipSpace(code, p);
      // Only an empty argument list counts; "window.close(x)" is skipped.
      if (p < code.size() && code[p] == L')') {
        call.kind = ScriptCall::kClose;
        calls.push_back(call);
        i = p + 1;
      }
      continue;
    }
    std::wstring* args[] = {&call.url, &call.name, &call.features};
    bool ok = true;
    // Example: window.open('a.html', "w") gives url "a.html", name "w" and empty features;
    // window.open(url) fails in ReadLiteral and is dropped.
    for (int a = 0; a < 3 && ok; ++a) {
      SkipSpace(code, p);
      if (p < code.size() && code[p] == L')') break;
      if (a > 0) {
        if (code[p] != L',') {
          ok = false;
          break;
        }
        ++p;
      }
      ok = ReadLiteral(code, p, args[a]);
    }
    SkipSpace(code, p);
    // A fourth argument or a missing ')' drops the whole call.
    if (ok && p < code.size() && code[p] == L')') {
      call.kind = ScriptCall::kOpen;
      calls.push_back(call);
      i = p + 1;
    }
  }
  return calls;
}
