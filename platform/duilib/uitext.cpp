/*
 * Sets a wrapping, top-aligned text style at construction; everything else comes from the label
 * base.
 */
#include "platform/duilib/uitext.h"

CTextUI::CTextUI() {
  m_uTextStyle = DT_WORDBREAK | DT_TOP;
}

LPCTSTR CTextUI::GetClass() const {
  return L"TextUI";
}

LPVOID CTextUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"Text") == 0) return this;
  return CLabelUI::GetInterface(pstrName);
}
