/*
 * Gives the horizontal layout its own class name and answers "BrowserTabBar", in any letter case,
 * before the base interfaces.
 */
#include "components/cbrowsertabbar.h"

LPCTSTR CBrowserTabBar::GetClass() const {
  return L"BrowserTabBarUI";
}

LPVOID CBrowserTabBar::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"BrowserTabBar") == 0) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}
