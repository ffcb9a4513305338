#include "data/sqlquote.h"

namespace {

template <typename String>
String Quote(const String& value) {
  using Char = typename String::value_type;
  String out;
  out.reserve(value.size() + 2);
  out.push_back(Char('\''));
  for (Char c : value) {
    // A NUL would end the statement text in the middle of the literal.
    if (c == Char(0)) continue;
    if (c == Char('\'')) out.push_back(c);
    out.push_back(c);
  }
  out.push_back(Char('\''));
  return out;
}

}  // namespace

std::wstring SqlQuote(const std::wstring& value) {
  return Quote(value);
}
std::string SqlQuote(const std::string& value) {
  return Quote(value);
}
