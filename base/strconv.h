#pragma once

#include <string>

// UTF-16 <-> UTF-8 and ANSI conversions. Invalid input never fails: bad
// sequences become U+FFFD, as the system's converters do.
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
