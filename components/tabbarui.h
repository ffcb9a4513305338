#pragma once

#include "platform/duilib/UIlib.h"

// The tab strip's container (the layout tag TabBar, "browser_tabhead"): its
// tabs share its width, each at most the tab's own maximum, as a horizontal
// layout shares it, and the add button follows the last tab shown.
//
// With more tabs than fit at the narrowest width that still shows a tab's
// icon and close button (kMinTabWidth), only as many as fit are shown, side
// by side: whenever the active tab or the set of tabs changes, the shown
// ones are moved to take in the active tab; the mouse wheel over the strip
// moves them by a quarter of the shown tabs. With fewer tabs the strip lays
// them out exactly as a horizontal layout does.
class TabBarUI : public CHorizontalLayoutUI {
 public:
  static constexpr int kMinTabWidth = 44;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(TEventUI& event) override;

  // The index, among the tabs, of the first tab shown, and how many are
  // shown (all of them when they fit).
  int FirstShownTab() const { return m_first; }
  int ShownTabCount() const { return m_shown; }

 private:
  // The tabs, in strip order (floating items, such as a dragged tab's
  // picture, left out), and the width the tabs may share.
  std::vector<CControlUI*> Tabs() const;
  int TabsWidth(const RECT& rc) const;

  int m_first = 0;
  int m_shown = 0;
  // The active tab and the tab count of the last layout: a change brings
  // the active tab into view.
  CControlUI* m_active = nullptr;
  int m_count = 0;
};
