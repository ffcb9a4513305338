#pragma once

#include "platform/duilib/UIlib.h"

// A plain tab for a strip of tabs (CBrowserTabBar): an option of a named
// option group, so that selecting one tab of the group deselects the others.
// Grey, at most 120 pixels wide and 30 high; the selected tab is lighter
// with a blue title.
class CBrowserTab : public COptionUI {
 public:
  explicit CBrowserTab(LPCTSTR groupName);

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
};
