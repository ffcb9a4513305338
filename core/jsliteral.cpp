/*
 * Builds a double-quoted JavaScript literal by copying each character and swapping those that
 * could end the string or the line for backslash escapes.
 */
#include "core/jsliteral.h"

#include <cwchar>

std::wstring JsStringLiteral(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + 2);
  out += L'"';
  for (wchar_t c : text) {
    switch (c) {
      case L'\\':
        out += L"\\\\";
        break;
      case L'"':
        out += L"\\\"";
        break;
      case L'\'':
        out += L"\\'";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\r':
        out += L"\\r";
        break;
      case L'\t':
        out += L"\\t";
        break;
      default:
        // Other controls, DEL and the two Unicode line terminators.
        if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
          wchar_t escape[8];
          swprintf(escape, 8, L"\\u%04X", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += L'"';
  return out;
}
