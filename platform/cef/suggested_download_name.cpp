#include "platform/cef/suggested_download_name.h"

#include <cwchar>

namespace {

bool IsUnsafe(wchar_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c == 0x061C || c == 0x200E || c == 0x200F) return true;
  if (c >= 0x202A && c <= 0x202E) return true;
  if (c >= 0x2066 && c <= 0x2069) return true;
  return c != L'\0' && wcschr(L"<>:\"/\\|?*", c) != nullptr;
}

void DropTrailingDotsAndSpaces(std::wstring* name) {
  size_t end = name->find_last_not_of(L". ");
  name->erase(end == std::wstring::npos ? 0 : end + 1);
}

wchar_t Upper(wchar_t c) {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Whether Windows reads |name| as a device: its part before the first dot,
// trailing spaces aside, is one of the reserved device names.
bool NamesDevice(const std::wstring& name) {
  std::wstring stem = name.substr(0, name.find(L'.'));
  size_t end = stem.find_last_not_of(L' ');
  stem.erase(end == std::wstring::npos ? 0 : end + 1);
  for (wchar_t& c : stem) c = Upper(c);
  if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL") return true;
  if (stem.size() != 4 || (stem.compare(0, 3, L"COM") != 0 && stem.compare(0, 3, L"LPT") != 0)) return false;
  // The digits 1 to 9, and the superscript one, two and three, which
  // Windows reads as the same digits here.
  wchar_t digit = stem[3];
  return (digit >= L'1' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
}

// The first |length| units of |text|, without half a surrogate pair at the end.
std::wstring Head(const std::wstring& text, size_t length) {
  if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
    --length;
  return text.substr(0, length);
}

// Cuts |name| to kSuggestedDownloadNameMax units before its extension.
void CutToLength(std::wstring* name) {
  if (name->size() <= kSuggestedDownloadNameMax) return;
  size_t dot = name->find_last_of(L'.');
  std::wstring extension = dot == std::wstring::npos || dot == 0 ? std::wstring() : name->substr(dot);
  if (extension.size() >= kSuggestedDownloadNameMax) extension.clear();
  std::wstring stem = name->substr(0, name->size() - extension.size());
  *name = Head(stem, kSuggestedDownloadNameMax - extension.size()) + extension;
  DropTrailingDotsAndSpaces(name);
}

}  // namespace

std::wstring SuggestedDownloadName(const std::wstring& serverName) {
  size_t slash = serverName.find_last_of(L"/\\");
  std::wstring name = slash == std::wstring::npos ? serverName : serverName.substr(slash + 1);
  for (wchar_t& c : name)
    if (IsUnsafe(c)) c = L'_';
  DropTrailingDotsAndSpaces(&name);
  CutToLength(&name);
  if (NamesDevice(name)) {
    // The leading '_' may take the name past the limit: cut once more (the
    // '_' stays in front, so it names no device any more).
    name.insert(0, 1, L'_');
    CutToLength(&name);
  }
  if (name.empty()) name = L"download";
  return name;
}
