/*
 * Looks up named character references in the generated table by binary search, comparing names
 * byte by byte with UTF-16 input. It prefers a full name ended by a semicolon and falls back to
 * the longest legacy prefix of the run.
 */
#include "platform/cef/engine/html_entities.h"

#include <algorithm>

namespace {

// The longest name of the table.
const size_t kLongestName = 32;

bool IsAsciiAlnum(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// Compares an entry's name with text[0, length) in byte order.
int CompareName(const HtmlEntity& entry, const wchar_t* text, size_t length) {
  const char* name = HtmlEntityNames + entry.offset;
  size_t common = std::min<size_t>(entry.length, length);
  for (size_t i = 0; i < common; ++i) {
    unsigned char a = static_cast<unsigned char>(name[i]);
    wchar_t b = text[i];
    if (a != b) return a < b ? -1 : 1;
  }
  if (entry.length == length) return 0;
  return entry.length < length ? -1 : 1;
}

const HtmlEntity* Find(const wchar_t* text, size_t length) {
  const HtmlEntity* end = HtmlEntityTable + HtmlEntityCount;
  // The comparator ignores the value 0 and finds the first entry not less than text[0, length).
  // The equality test below then decides the match.
  const HtmlEntity* it = std::lower_bound(HtmlEntityTable, end, 0, [&](const HtmlEntity& entry, int) {
    return CompareName(entry, text, length) < 0;
  });
  return it != end && CompareName(*it, text, length) == 0 ? it : nullptr;
}

}  // namespace

size_t MatchHtmlEntity(const wchar_t* text, size_t length, const HtmlEntity** entity) {
  size_t run = 0;
  while (run < length && run <= kLongestName && IsAsciiAlnum(text[run])) ++run;
  if (run < length && text[run] == L';' && run <= kLongestName) {
    if (const HtmlEntity* found = Find(text, run)) {
      *entity = found;
      return run + 1;
    }
  }
  // Without a semicolon-ended name, prefixes are tried longest first. For example, for "ampx;" it
  // tries "ampx", then "amp", and takes 3 characters if that entry is legacy.
  for (size_t n = std::min(run, kLongestName); n > 0; --n) {
    const HtmlEntity* found = Find(text, n);
    if (found && found->legacy) {
      *entity = found;
      return n;
    }
  }
  return 0;
}
