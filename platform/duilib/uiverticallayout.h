#pragma once

#include "platform/duilib/uicontainer.h"

// Stacks its items top to bottom: fixed heights first, the rest of the
// height shared by the items without one.
class CVerticalLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};
