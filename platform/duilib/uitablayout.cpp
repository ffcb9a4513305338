/*
 * Keeps one item visible by tracking the selected index in m_iCurSel and correcting it as items
 * are added or removed, so the index keeps naming the same control. Insertion and removal go
 * through the container base first and adjust the index only when that succeeds. SelectItem then
 * sets the visibility of every item and may notify the manager.
 */
#include "platform/duilib/uitablayout.h"

#include "platform/duilib/uimanager.h"

LPCTSTR CTabLayoutUI::GetClass() const {
  return L"TabLayoutUI";
}

LPVOID CTabLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"TabLayout") == 0) return this;
  return CContainerUI::GetInterface(pstrName);
}

bool CTabLayoutUI::Add(CControlUI* pControl) {
  return AddAt(pControl, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!CContainerUI::AddAt(pControl, iIndex)) return false;
  // The first item added becomes the selection. An insert at or before the selected index pushes
  // the selection down: selection 2 plus an insert at 1 gives 3.
  if (m_iCurSel < 0) {
    m_iCurSel = iIndex;
  } else if (iIndex <= m_iCurSel) {
    ++m_iCurSel;
  }
  pControl->SetVisible(GetItemIndex(pControl) == m_iCurSel);
  return true;
}

bool CTabLayoutUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
  if (!GetItemAt(iIndex)) return false;
  bool wasSelected = iIndex == m_iCurSel;
  if (!CContainerUI::RemoveAt(iIndex, bDoNotDestroy)) return false;
  if (GetCount() == 0) {
    m_iCurSel = -1;
  } else if (wasSelected) {
    // Cleared first so SelectItem does not return early on an equal index. The item that slid into
    // the removed slot is chosen, or else the new last item, without an event: removing selected
    // index 2 of 3 selects 1.
    m_iCurSel = -1;
    SelectItem(iIndex < GetCount() ? iIndex : GetCount() - 1, false);
  } else if (iIndex < m_iCurSel) {
    --m_iCurSel;
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int iIndex, bool bTriggerEvent) {
  // An out-of-range index leaves the selection as it is; reselecting the current item succeeds
  // without an event.
  if (iIndex < 0 || iIndex >= GetCount()) return false;
  if (iIndex == m_iCurSel) return true;
  int old = m_iCurSel;
  m_iCurSel = iIndex;
  for (int i = 0; i < GetCount(); ++i) m_items[i]->SetVisible(i == iIndex);
  NeedUpdate();
  if (bTriggerEvent && m_pManager) m_pManager->SendNotify(this, L"tabselect", iIndex, old);
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl, bool bTriggerEvent) {
  return SelectItem(GetItemIndex(pControl), bTriggerEvent);
}

void CTabLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CContainerUI::SetPos(rc, bNeedInvalidate);
}

void CTabLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  // The index takes effect only if that item already exists, since SelectItem rejects anything out
  // of range.
  if (pstrName && wcscmp(pstrName, L"selectedid") == 0) {
    SelectItem(_wtoi(pstrValue), false);
    return;
  }
  CContainerUI::SetAttribute(pstrName, pstrValue);
}
