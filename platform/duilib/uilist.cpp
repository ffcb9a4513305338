/*
 * Implements a single-choice list and its rows. The list keeps the chosen index in m_iCurSel and
 * shifts it as AddAt and RemoveAt move items. SelectItem clears the old row's look, marks the new
 * row, scrolls it into view and notifies. Rows learn their list through SetOwner, send presses to
 * it through Select, and paint the list's hot or selected color over their own background.
 */
#include "platform/duilib/uilist.h"

#include "platform/duilib/uimanager.h"
#include "platform/duilib/uirender.h"
#include "platform/duilib/uiutil.h"

CListUI::CListUI() {
  EnableVScroll(true);
}

LPCTSTR CListUI::GetClass() const {
  return L"ListUI";
}

LPVOID CListUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"List") == 0) return this;
  return CVerticalLayoutUI::GetInterface(pstrName);
}

CListContainerElementUI* CListUI::ElementAt(int iIndex) const {
  CControlUI* item = GetItemAt(iIndex);
  // Null both for a missing index and for an item that does not answer to "ListItem", so plain
  // controls in the list are never chosen.
  return item ? static_cast<CListContainerElementUI*>(item->GetInterface(L"ListItem")) : nullptr;
}

bool CListUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!CVerticalLayoutUI::AddAt(pControl, iIndex)) return false;
  auto* element = static_cast<CListContainerElementUI*>(pControl->GetInterface(L"ListItem"));
  if (element) element->SetOwner(this);
  // Keeps the choice on the same row: with the choice at 2, inserting at 1 or 2 moves it to 3.
  if (m_iCurSel >= iIndex) ++m_iCurSel;
  return true;
}

bool CListUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
  // The row is detached and unmarked before the base removal, while it is still reachable by this
  // index.
  CListContainerElementUI* element = ElementAt(iIndex);
  if (element) {
    element->SetOwner(nullptr);
    element->SetSelectedState(false);
  }
  if (!CVerticalLayoutUI::RemoveAt(iIndex, bDoNotDestroy)) return false;
  // Removing the chosen row leaves no choice and sends no "itemselect"; removing an earlier row
  // shifts the index down by one.
  if (m_iCurSel == iIndex)
    m_iCurSel = -1;
  else if (m_iCurSel > iIndex)
    --m_iCurSel;
  return true;
}

bool CListUI::SelectItem(int iIndex) {
  // Choosing the current index again succeeds without a notification.
  if (iIndex == m_iCurSel) return true;
  CListContainerElementUI* next = nullptr;
  if (iIndex >= 0) {
    next = ElementAt(iIndex);
    // An index past the end or on a non-row control fails before anything changes.
    if (!next) return false;
  }
  int old = m_iCurSel;
  CListContainerElementUI* previous = ElementAt(old);
  if (previous) previous->SetSelectedState(false);
  // The index is stored before the new row is marked, so code reached from SetSelectedState or
  // EnsureVisible already sees the new choice.
  m_iCurSel = iIndex;
  if (next) {
    next->SetSelectedState(true);
    EnsureVisible(iIndex);
  }
  if (m_pManager) m_pManager->SendNotify(this, L"itemselect", static_cast<WPARAM>(iIndex), old);
  return true;
}

void CListUI::EnsureVisible(int iIndex) {
  CControlUI* item = GetItemAt(iIndex);
  if (!item) return;
  // Items added since the last layout get their places now.
  if (IsUpdateNeeded() && m_pManager) {
    RECT rc = m_rcItem;
    SetPos(rc, false);
  }
  RECT content = ContentRect();
  RECT itemRc = item->GetPos();
  int pos = m_nScrollPos;
  // Above the view, scroll up by the gap. Below it, scroll down by the overhang, but never so far
  // that the top leaves the view: with content 0..100 and the item at 80..240, the list scrolls
  // down 80, not 140.
  if (itemRc.top < content.top) {
    pos -= content.top - itemRc.top;
  } else if (itemRc.bottom > content.bottom) {
    int down = itemRc.bottom - content.bottom;
    int maxDown = itemRc.top - content.top;
    pos += down < maxDown ? down : maxDown;
  }
  SetScrollPos(SIZE{0, pos});
}

void CListUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  // A null name or value reads as empty, so a null name falls through to the layout.
  std::wstring name = pstrName ? pstrName : L"";
  if (name == L"itemhotbkcolor")
    m_dwItemHotBkColor = ParseColor(pstrValue ? pstrValue : L"");
  else if (name == L"itemselectedbkcolor")
    m_dwItemSelectedBkColor = ParseColor(pstrValue ? pstrValue : L"");
  else
    CVerticalLayoutUI::SetAttribute(pstrName, pstrValue);
}

LPCTSTR CListContainerElementUI::GetClass() const {
  return L"ListContainerElementUI";
}

LPVOID CListContainerElementUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && (_wcsicmp(pstrName, L"ListItem") == 0 || _wcsicmp(pstrName, L"ListContainerElement") == 0))
    return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

int CListContainerElementUI::GetIndex() const {
  return m_pOwner ? m_pOwner->GetItemIndex(const_cast<CListContainerElementUI*>(this)) : -1;
}

bool CListContainerElementUI::Select(bool bSelect) {
  if (!m_pOwner) return false;
  // Deselecting a row that is not the choice succeeds and does nothing; deselecting the choice
  // clears the list's choice.
  if (!bSelect) return IsSelected() ? m_pOwner->SelectItem(-1) : true;
  return m_pOwner->SelectItem(GetIndex());
}

void CListContainerElementUI::SetSelectedState(bool bSelected) {
  if (m_bSelected == bSelected) return;
  m_bSelected = bSelected;
  Invalidate();
}

void CListContainerElementUI::SetHot(bool bHot) {
  if (m_bHot == bHot) return;
  m_bHot = bHot;
  Invalidate();
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  // With mouse input off, mouse events go to the owning list, or to the base layout outside a
  // list, instead of being handled here.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pOwner)
      m_pOwner->DoEvent(event);
    else
      CHorizontalLayoutUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      if (IsEnabled()) {
        Select(true);
        // The notification may remove the row: nothing of it is used after.
        if (event.Type == UIEVENT_BUTTONDOWN && m_pManager) m_pManager->SendNotify(this, L"itemclick");
      }
      return;
    case UIEVENT_DBLCLICK:
      if (IsEnabled() && m_pManager) m_pManager->SendNotify(this, L"itemdbclick");
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) SetHot(true);
      return;
    case UIEVENT_MOUSELEAVE:
      SetHot(false);
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_RBUTTONUP:
    case UIEVENT_MOUSEMOVE:
      return;
    default:
      break;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(HDC hDC) {
  CHorizontalLayoutUI::PaintBkColor(hDC);
  // Hot and chosen colors come from the owner, so a row outside a list keeps only its own
  // background; chosen wins over hot.
  if (!m_pOwner) return;
  if (m_bSelected)
    DuiFillColor(hDC, m_rcItem, m_pOwner->GetItemSelectedBkColor());
  else if (m_bHot)
    DuiFillColor(hDC, m_rcItem, m_pOwner->GetItemHotBkColor());
}
