#include "platform/cef/engine/line_breaks.h"

#include <usp10.h>
#include <windows.h>

namespace line_breaks {
namespace {

bool IsHighSurrogate(wchar_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

const wchar_t kZeroWidthJoiner = 0x200D;

// Marks that take space of their own yet belong to the letter before them
// and that the system counts as letters (Thai and Lao SARA AM), and
// variation selectors.
bool IsSpacingMark(wchar_t c) {
  return c == 0x0E33 || c == 0x0EB3 || (c >= 0xFE00 && c <= 0xFE0F);
}

// The system's script breaker over `text`; false when it fails.
bool ScriptBreaks(const wchar_t* text, int length, std::vector<SCRIPT_LOGATTR>* attrs) {
  std::vector<SCRIPT_ITEM> items(length + 1);
  int count = 0;
  if (FAILED(ScriptItemize(text, length, length + 1, nullptr, nullptr, items.data(), &count))) return false;
  attrs->assign(length, SCRIPT_LOGATTR());
  for (int i = 0; i < count; ++i) {
    int start = items[i].iCharPos;
    int end = items[i + 1].iCharPos;
    if (end > start && FAILED(ScriptBreak(text + start, end - start, &items[i].a, attrs->data() + start)))
      return false;
  }
  return true;
}

// Whether the system's breaker knows the words of the scripts that need it:
// it finds the two words of the Thai "ภาษาไทย" ("Thai language"). Asked once.
bool BreakerKnowsWords() {
  static const bool knows = []() {
    const wchar_t kTwoWords[] = L"\x0E20\x0E32\x0E29\x0E32\x0E44\x0E17\x0E22";
    std::vector<SCRIPT_LOGATTR> attrs;
    return ScriptBreaks(kTwoWords, 7, &attrs) && attrs[4].fSoftBreak;
  }();
  return knows;
}

}  // namespace

bool NeedsWordBreaker(wchar_t c) {
  return (c >= 0x0E00 && c <= 0x0EFF) ||  // Thai, Lao
         (c >= 0x1000 && c <= 0x109F) ||  // Myanmar
         (c >= 0x1780 && c <= 0x17FF) ||  // Khmer
         (c >= 0x1A20 && c <= 0x1AAF) ||  // Tai Tham
         (c >= 0xAA80 && c <= 0xAADF);    // Tai Viet
}

void SoftBreaks(const wchar_t* text, size_t length, std::vector<bool>* breaks) {
  breaks->assign(length, false);
  if (length < 2) return;
  std::vector<SCRIPT_LOGATTR> attrs;
  if (ScriptBreaks(text, static_cast<int>(length), &attrs)) {
    for (size_t i = 1; i < length; ++i) (*breaks)[i] = attrs[i].fSoftBreak != 0;
  }
  if (BreakerKnowsWords()) return;
  // Without the words, such a script breaks between its clusters.
  std::vector<bool> starts;
  ClusterStarts(text, length, &starts);
  for (size_t i = 1; i < length; ++i)
    if (starts[i] && NeedsWordBreaker(text[i - 1]) && NeedsWordBreaker(text[i])) (*breaks)[i] = true;
}

void ClusterStarts(const wchar_t* text, size_t length, std::vector<bool>* starts) {
  starts->assign(length, true);
  if (length == 0) return;
  std::vector<WORD> types(length);
  if (!GetStringTypeW(CT_CTYPE3, text, static_cast<int>(length), types.data())) types.assign(length, 0);
  for (size_t i = 1; i < length; ++i) {
    wchar_t c = text[i];
    wchar_t before = text[i - 1];
    bool joined = (IsLowSurrogate(c) && IsHighSurrogate(before)) || c == kZeroWidthJoiner ||
                  before == kZeroWidthJoiner || IsSpacingMark(c) || (types[i] & C3_NONSPACING) ||
                  ((types[i] & C3_VOWELMARK) && !(types[i] & C3_ALPHA));
    (*starts)[i] = !joined;
  }
}

}  // namespace line_breaks
