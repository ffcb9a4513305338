#pragma once

#include <string>

// The one way a text from outside the program enters an SQL text that is not
// run with bound parameters: a single-quoted literal in which every single
// quote is doubled, so no value can end its literal early. Callers build
// statements for Database::Exec and Database::Query with it:
//   L"insert into history (url) values(" + SqlQuote(url) + L");"
std::wstring SqlQuote(const std::wstring& value);
std::string SqlQuote(const std::string& value);
