/*
 * A tab option that is styled on construction and joined to the given option group; GetInterface
 * answers "BrowserTab" in any letter case.
 */
#include "components/cbrowsertab.h"

CBrowserTab::CBrowserTab(LPCTSTR groupName) {
  ApplyAttributeList(
      L"maxwidth=\"120\" height=\"30\" bkcolor=\"#FFE9E9E9\" selectedtextcolor=\"#FF0000FF\" "
      L"selectedbkcolor=\"#FFF5F5F5\"");
  SetAttribute(L"group", groupName);
}

LPCTSTR CBrowserTab::GetClass() const {
  return L"BrowserTabUI";
}

LPVOID CBrowserTab::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"BrowserTab") == 0) return this;
  return COptionUI::GetInterface(pstrName);
}
