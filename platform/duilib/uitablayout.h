#pragma once

#include "platform/duilib/uicontainer.h"

// Shows one of its items at a time, each filling the layout.
class CTabLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
  void RemoveAll() override;

  int GetCurSel() const { return m_iCurSel; }
  // Sends "tabselect" (wParam new index, lParam old index) when asked to.
  virtual bool SelectItem(int iIndex, bool bTriggerEvent = true);
  virtual bool SelectItem(CControlUI* pControl, bool bTriggerEvent = true);

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

 private:
  int m_iCurSel = -1;
};
