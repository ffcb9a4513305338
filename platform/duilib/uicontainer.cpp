/*
 * Holds an ordered list of child controls, lays them out inside its inset rect and scrolls them
 * vertically. Adding, removing or moving a child marks the layout stale through NeedUpdate; SetPos
 * then places every visible child, float ones at their fixed spot and the rest over the whole
 * content rect shifted up by the scroll position. Painting walks the children in list order under
 * a clip, so later children cover earlier ones, which is why hit tests with UIFIND_TOP_FIRST walk
 * backwards. Children are deleted with the container only when auto-destroy is on.
 */
#include "platform/duilib/uicontainer.h"

#include <algorithm>

#include "platform/duilib/uimanager.h"
#include "platform/duilib/uirender.h"
#include "platform/duilib/uiutil.h"

namespace {
// Pixels taken from the right of the content for the scroll bar while there is something to
// scroll.
const int kScrollBarWidth = 6;
// Pixels moved per line step or wheel notch.
const int kScrollLine = 40;
}  // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  for (CControlUI* item : m_items) {
    // Without auto-destroy the children are left for their owner to delete.
    if (m_bAutoDestroy) delete item;
  }
  m_items.clear();
}

LPCTSTR CContainerUI::GetClass() const {
  return L"ContainerUI";
}

LPVOID CContainerUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
  if (pstrName && _wcsicmp(pstrName, L"Container") == 0) return static_cast<CContainerUI*>(this);
  return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const {
  if (iIndex < 0 || iIndex >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[iIndex];
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const {
  auto it = std::find(m_items.begin(), m_items.end(), pControl);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::SetItemIndex(CControlUI* pControl, int iIndex) {
  int from = GetItemIndex(pControl);
  // iIndex must name an existing slot, so GetCount() is refused. It counts after removal: moving A
  // to 2 in [A, B, C] gives [B, C, A].
  if (from < 0 || iIndex < 0 || iIndex >= static_cast<int>(m_items.size())) return false;
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + iIndex, pControl);
  NeedUpdate();
  return true;
}

int CContainerUI::GetCount() const {
  return static_cast<int>(m_items.size());
}

bool CContainerUI::Add(CControlUI* pControl) {
  return AddAt(pControl, GetCount());
}

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex) {
  // Unlike SetItemIndex, GetCount() is allowed here and means append.
  if (!pControl || iIndex < 0 || iIndex > GetCount()) return false;
  // With a manager, its InitControls is called with this container as parent; without one only the
  // parent link is set.
  if (m_pManager)
    m_pManager->InitControls(pControl, this);
  else
    pControl->SetParentLink(this);
  // A child added to a hidden container starts hidden too.
  pControl->SetInternVisible(IsVisible());
  m_items.insert(m_items.begin() + iIndex, pControl);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* pControl, bool bDoNotDestroy) {
  int index = GetItemIndex(pControl);
  if (index < 0) return false;
  return RemoveAt(index, bDoNotDestroy);
}

bool CContainerUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
  CControlUI* pControl = GetItemAt(iIndex);
  if (!pControl) return false;
  // Erased first, so the list never holds a pointer to a deleted control.
  m_items.erase(m_items.begin() + iIndex);
  NeedUpdate();
  if (bDoNotDestroy || !m_bAutoDestroy) {
    // The caller keeps it: it must not point at this window any more.
    if (m_pManager) m_pManager->ReapObjects(pControl);
    pControl->SetManager(nullptr, nullptr, false);
    return true;
  }
  // With delayed destroy the control goes to its manager's AddDelayedCleanup instead of being
  // deleted here; a control with no manager is deleted at once.
  if (m_bDelayedDestroy && pControl->GetManager()) {
    pControl->GetManager()->AddDelayedCleanup(pControl);
  } else {
    delete pControl;
  }
  return true;
}

void CContainerUI::RemoveAll() {
  while (!m_items.empty()) RemoveAt(GetCount() - 1);
  // With no children nothing is left to scroll.
  m_nScrollPos = 0;
  m_nScrollRange = 0;
}

void CContainerUI::SetInset(RECT rcInset) {
  m_rcInset = rcInset;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int iPadding) {
  m_iChildPadding = iPadding;
  NeedUpdate();
}

void CContainerUI::EnableVScroll(bool bEnable) {
  m_bVScroll = bEnable;
  // Turning scrolling off also scrolls back to the top.
  if (!bEnable) m_nScrollPos = 0;
  NeedUpdate();
}

SIZE CContainerUI::GetScrollPos() const {
  return SIZE{0, m_nScrollPos};
}

SIZE CContainerUI::GetScrollRange() const {
  return SIZE{0, m_nScrollRange};
}

void CContainerUI::SetScrollPos(SIZE szPos) {
  // Clamped to [0, range]: with a range of 120, a request of 150 gives 120 and one of -40 gives 0.
  int pos = std::max(0, std::min(static_cast<int>(szPos.cy), m_nScrollRange));
  if (pos == m_nScrollPos) return;
  m_nScrollPos = pos;
  // Lays out again at the same rect, so the children move by the new offset.
  SetPos(m_rcItem, true);
}

void CContainerUI::LineUp() {
  SetScrollPos(SIZE{0, m_nScrollPos - kScrollLine});
}

void CContainerUI::LineDown() {
  SetScrollPos(SIZE{0, m_nScrollPos + kScrollLine});
}

void CContainerUI::SetScrollRange(int cy) {
  // Stays 0 while scrolling is off, whatever height is given; a negative height counts as 0.
  m_nScrollRange = m_bVScroll ? std::max(0, cy) : 0;
  // Keeps the position within the new range, but does not lay out again.
  if (m_nScrollPos > m_nScrollRange) m_nScrollPos = m_nScrollRange;
}

void CContainerUI::SetVisible(bool bVisible) {
  // Children are touched only when visibility actually changes.
  if (m_bVisible == bVisible) return;
  CControlUI::SetVisible(bVisible);
  // Each child is passed IsVisible() rather than bVisible.
  for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool bVisible) {
  CControlUI::SetInternVisible(bVisible);
  for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  // Children are switched first, each with this container as parent, then the container itself.
  for (CControlUI* item : m_items) item->SetManager(pManager, this, bInit);
  CControlUI::SetManager(pManager, pParent, bInit);
}

RECT CContainerUI::ContentRect() const {
  RECT rc = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
             m_rcItem.bottom - m_rcInset.bottom};
  // The bar's width comes off only when there is a range to scroll: rect {0, 0, 200, 100} with
  // inset 5 on every side and range 50 gives {5, 5, 189, 95}.
  if (m_bVScroll && m_nScrollRange > 0) rc.right -= kScrollBarWidth;
  return NormalizeRect(rc);
}

void CContainerUI::SetFloatPos(int iIndex) {
  CControlUI* item = GetItemAt(iIndex);
  // Hidden float children are not placed.
  if (!item || !item->IsVisible()) return;
  SIZE xy = item->GetFixedXY();
  // The fixed XY is used as given, with the fixed width and height: XY (10, 20) and a 30 by 40
  // size give {10, 20, 40, 60}.
  RECT rc = {xy.cx, xy.cy, xy.cx + item->GetFixedWidth(), xy.cy + item->GetFixedHeight()};
  item->SetPos(rc, false);
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT content = ContentRect();
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* item = m_items[i];
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    RECT padding = item->GetPadding();
    // Every non-float child gets the whole content rect less its own padding, raised by the scroll
    // position: content top 5, padding top 2 and scroll 40 give a top of -33.
    RECT itemRc = {content.left + padding.left, content.top + padding.top - m_nScrollPos,
                   content.right - padding.right, content.bottom - padding.bottom - m_nScrollPos};
    item->SetPos(itemRc, false);
  }
}

void CContainerUI::DoEvent(TEventUI& event) {
  // Wheel events are taken here only when there is something to scroll; otherwise they go to the
  // base control.
  if (event.Type == UIEVENT_SCROLLWHEEL && m_bVScroll && m_nScrollRange > 0) {
    // SB_LINEUP in the low word scrolls up; any other code scrolls down.
    if (LOWORD(event.wParam) == SB_LINEUP)
      LineUp();
    else
      LineDown();
    return;
  }
  CControlUI::DoEvent(event);
}

void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  std::wstring value = pstrValue ? pstrValue : L"";
  if (name == L"inset")
    SetInset(ParseRect(value));
  else if (name == L"childpadding")
    SetChildPadding(_wtoi(value.c_str()));
  else if (name == L"mousechild")
    SetMouseChildEnabled(ParseBool(value));
  else if (name == L"vscrollbar")
    EnableVScroll(ParseBool(value));
  else if (name == L"autodestroy")
    SetAutoDestroy(ParseBool(value));
  else if (name == L"delayeddestroy")
    SetDelayedDestroy(ParseBool(value));
  else
    CControlUI::SetAttribute(pstrName, pstrValue);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) {
  if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if (uFlags & UIFIND_HITTEST) {
    // For hit tests pData is a POINT; a point outside the container misses all its children too.
    if (!PointInRect(m_rcItem, *static_cast<const POINT*>(pData))) return nullptr;
    // With mouse-to-child off, only the container itself can be hit.
    if (!m_bMouseChildEnabled) return CControlUI::FindControl(Proc, pData, uFlags);
  }
  if (uFlags & UIFIND_ME_FIRST) {
    // ME_FIRST tries the container before its children.
    CControlUI* self = CControlUI::FindControl(Proc, pData, uFlags);
    if (self) return self;
  }
  if (uFlags & UIFIND_TOP_FIRST) {
    // The last child is tried first, because it is painted on top.
    for (int i = GetCount() - 1; i >= 0; --i) {
      CControlUI* found = m_items[i]->FindControl(Proc, pData, uFlags);
      if (found) return found;
    }
  } else {
    for (CControlUI* item : m_items) {
      CControlUI* found = item->FindControl(Proc, pData, uFlags);
      if (found) return found;
    }
  }
  // Under ME_FIRST the container was already tried, so it is not tried again.
  if (uFlags & UIFIND_ME_FIRST) return nullptr;
  return CControlUI::FindControl(Proc, pData, uFlags);
}

bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  RECT rcTemp;
  // No part of this container needs painting: true lets the caller go on to the next sibling.
  if (!IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return true;
  m_rcPaint = rcTemp;
  // Reaching pStopControl halts painting: false passes up through every parent's DoPaint and skips
  // all that would follow it.
  if (pStopControl == this) return false;
  PaintBkColor(hDC);
  PaintBkImage(hDC);
  PaintStatusImage(hDC);
  PaintText(hDC);
  int saved = SaveDC(hDC);
  // Children are clipped to the part of this container being painted; the saved clip is restored
  // before the bar and border.
  IntersectClipRect(hDC, rcTemp.left, rcTemp.top, rcTemp.right, rcTemp.bottom);
  bool go = true;
  for (CControlUI* item : m_items) {
    if (!item->IsVisible()) continue;
    RECT itemRc = item->GetPos();
    RECT visible;
    if (!IntersectRect(&visible, &rcTemp, &itemRc)) continue;
    // Each child gets only the part of the painted rect that it covers.
    if (!item->DoPaint(hDC, visible, pStopControl)) {
      go = false;
      break;
    }
  }
  RestoreDC(hDC, saved);
  if (!go) return false;
  // Bar and border are painted after the children so they stay on top, and not at all once
  // painting has stopped.
  PaintScrollBar(hDC);
  PaintBorder(hDC);
  return true;
}

void CContainerUI::PaintScrollBar(HDC hDC) {
  if (!m_bVScroll || m_nScrollRange <= 0) return;
  RECT content = ContentRect();
  int viewH = content.bottom - content.top;
  int totalH = viewH + m_nScrollRange;
  if (viewH <= 0 || totalH <= 0) return;
  RECT track = {content.right, content.top, content.right + kScrollBarWidth, content.bottom};
  // The thumb's height is the visible share of the view, at least 16: a view of 100 and a range of
  // 300 give 100 * 100 / 400 = 25.
  int thumbH = std::max(16, viewH * viewH / totalH);
  // The thumb moves from the track top at position 0 down by viewH - thumbH at the full range:
  // with the numbers above and position 300 it sits 75 below the top and ends at the content
  // bottom.
  int thumbTop = track.top + (viewH - thumbH) * m_nScrollPos / m_nScrollRange;
  DuiFillColor(hDC, track, 0xFFF0F0F0);
  // The thumb is one pixel narrower than the track on each side.
  DuiFillColor(hDC, RECT{track.left + 1, thumbTop, track.right - 1, thumbTop + thumbH}, 0xFFB8B8B8);
}
