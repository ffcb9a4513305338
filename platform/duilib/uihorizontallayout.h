#pragma once

#include "platform/duilib/uicontainer.h"

// Lines its items up left to right: fixed widths first, the rest of the
// width shared by the items without one.
class CHorizontalLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};
