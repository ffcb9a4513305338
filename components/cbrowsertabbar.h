#pragma once

#include "platform/duilib/UIlib.h"

// A row of CBrowserTab controls, laid out left to right.
class CBrowserTabBar : public CHorizontalLayoutUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
};
