#include "data/urldata.h"

#include <cstring>
#include <cwchar>

namespace {

// Copies at most 255 characters and never leaves half of a surrogate pair at
// the cut, which would show as a broken character.
void CopyText(wchar_t* out, const wchar_t* text) {
  size_t length = 0;
  if (text) {
    while (length < CUrlData::kTextSize - 1 && text[length]) ++length;
    if (length == CUrlData::kTextSize - 1 && text[length] && text[length - 1] >= 0xD800 &&
        text[length - 1] <= 0xDBFF)
      --length;
    wmemcpy(out, text, length);
  }
  out[length] = L'\0';
}

}  // namespace

CUrlData::CUrlData() : m_parentId(0), m_id(0), m_isFolder(false) {
  wmemset(m_url, 0, kTextSize);
  wmemset(m_title, 0, kTextSize);
  wmemset(m_icon, 0, kTextSize);
}

void CUrlData::SetUrl(const wchar_t* url) {
  CopyText(m_url, url);
}
void CUrlData::SetTitle(const wchar_t* title) {
  CopyText(m_title, title);
}
void CUrlData::SetIcon(const wchar_t* icon) {
  CopyText(m_icon, icon);
}

bool CUrlData::operator==(const CUrlData& other) const {
  return m_parentId == other.m_parentId && m_id == other.m_id && wcscmp(m_url, other.m_url) == 0 &&
         wcscmp(m_title, other.m_title) == 0 && wcscmp(m_icon, other.m_icon) == 0;
}
