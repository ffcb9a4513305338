#include "components/taboption.h"

#include <algorithm>

#include "base/windowmessages.h"
#include "components/tabcontrols.h"

namespace {

const wchar_t kOptionAttributes[] =
    L"name=\"TabOption\" tooltip=\"\" normalimage=\"file='Tabbar\\normal_bg.png'\" "
    L"selectedimage=\"file='Tabbar\\selected_bg.png'\" hotimage=\"Tabbar\\hot_bg.png\" group=\"tabGroup\" "
    L"padding=\"0,0,0,4\"";

RECT Shifted(RECT rc, int dx) {
  OffsetRect(&rc, dx, 0);
  return rc;
}

bool Contains(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace

TabOption::TabOption() {
  ApplyAttributeList(kOptionAttributes);
}

TabOption::~TabOption() {
  // The strip owns the ghost and may be going away itself: only the window
  // is told that this option no longer watches its messages.
  if (m_filterManager) m_filterManager->RemoveMessageFilter(this);
}

LPCTSTR TabOption::GetClass() const {
  return L"TabOptionUI";
}

LPVOID TabOption::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"TabOption") == 0) return this;
  return COptionUI::GetInterface(pstrName);
}

Tab* TabOption::OwnTab() const {
  return m_pParent ? static_cast<Tab*>(m_pParent->GetInterface(L"Tab")) : nullptr;
}

CContainerUI* TabOption::Strip() const {
  Tab* tab = OwnTab();
  CControlUI* parent = tab ? tab->GetParent() : nullptr;
  return parent ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
}

void TabOption::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  if (m_dragging && pManager != m_pManager) CancelDrag();
  COptionUI::SetManager(pManager, pParent, bInit);
}

void TabOption::DoEvent(TEventUI& event) {
  // The button's own handling first: presses, clicks and hot state as for
  // any option.
  COptionUI::DoEvent(event);
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // Only the active tab moves; a press on another tab selects it through
      // the ordinary click. A press while a drag runs keeps that drag (and
      // its one ghost).
      if (IsSelected() && !m_dragging && Contains(m_rcItem, event.ptMouse) && IsEnabled()) {
        BeginDrag(event.ptMouse);
      }
      break;
    case UIEVENT_MOUSEMOVE:
      if ((m_uButtonState & UISTATE_CAPTURED) && m_dragging) DragMove(event.ptMouse);
      break;
    case UIEVENT_BUTTONUP:
      if (m_dragging) Drop(event.ptMouse);
      break;
    default:
      break;
  }
}

void TabOption::Selected(bool bSelected, bool bTriggerEvent) {
  const bool was = IsSelected();
  COptionUI::Selected(bSelected, bTriggerEvent);
  if (bSelected && !was) {
    if (CContainerUI* bar = Strip()) bar->NeedUpdate();
  }
}

void TabOption::BeginDrag(POINT pt) {
  Tab* tab = OwnTab();
  CContainerUI* bar = Strip();
  if (!tab || !bar || !m_pManager) return;

  m_dragging = true;
  m_releasing = false;
  m_pressPoint = pt;
  m_startRect = m_currentRect = tab->GetPos();
  m_savedRects.clear();
  const int n = bar->GetCount();

  m_ghost = new Tab();
  m_ghost->GetOption()->Selected(true, true);
  m_ghost->GetLabel()->SetText(tab->GetLabel()->GetText().c_str());
  m_ghost->GetIcon()->SetBkImage(tab->GetIcon()->GetBkImage().c_str());
  m_ghost->GetIcon()->SetNormalImage(tab->GetIcon()->GetNormalImage().c_str());
  m_ghost->GetIcon()->SetSelectedImage(tab->GetIcon()->GetSelectedImage().c_str());
  m_ghost->ApplyAttributeList(L"float=\"true\"");
  // A picture only: the mouse keeps going to the dragged tab.
  m_ghost->SetMouseEnabled(false);
  m_ghost->SetMouseChildEnabled(false);
  bar->Add(m_ghost);

  // The ghost floats, so it is placed relative to the strip.
  const RECT& barRect = bar->GetPos();
  m_ghostOffsetX = barRect.left;
  m_ghostOffsetY = barRect.top;
  MoveGhost();

  CControlUI* last = bar->GetItemAt(n - 1);
  m_rightLimit = last ? last->GetPos().left : m_startRect.right;
  for (int i = 0; i < n; ++i) m_savedRects.push_back(bar->GetItemAt(i)->GetPos());
  m_draggedIndex = bar->GetItemIndex(tab);
  m_tabWidth = m_startRect.right - m_startRect.left;

  m_filterManager = m_pManager;
  m_filterManager->AddMessageFilter(this);
  Invalidate();
}

int TabOption::PlaceDraggedTab(POINT pt) {
  const int dx = pt.x - m_pressPoint.x;
  int left = m_startRect.left + dx;
  int right = m_startRect.right + dx;
  // Not past the window's left edge, not past the add button; the width
  // stays.
  right = std::max(right, right - left);
  left = std::max(left, 0);
  left = std::min(left, m_rightLimit + left - right);
  right = std::min(right, m_rightLimit);
  m_currentRect = RECT{left, m_startRect.top, right, m_startRect.bottom};
  if (Tab* tab = OwnTab()) tab->SetPos(m_currentRect, true);
  return dx;
}

void TabOption::MoveGhost() {
  if (!m_ghost) return;
  RECT rc = m_currentRect;
  OffsetRect(&rc, -m_ghostOffsetX, -m_ghostOffsetY);
  m_ghost->SetPos(rc, true);
}

int TabOption::ShiftNeighbours(int dx) {
  CContainerUI* bar = Strip();
  int target = m_draggedIndex;
  if (!bar) return target;
  const int saved = static_cast<int>(m_savedRects.size());
  // Every pass starts from the saved places, so neighbours the tab no longer
  // passes go back.
  for (int i = 0; i < saved; ++i) {
    CControlUI* item = bar->GetItemAt(i);
    if (i != m_draggedIndex && item) item->SetPos(m_savedRects[i], true);
  }
  // Tabs the strip does not show end the way in either direction.
  if (dx < 0) {
    for (int k = m_draggedIndex - 1; k >= 0; --k) {
      CControlUI* item = bar->GetItemAt(k);
      const int mid = (m_savedRects[k].left + m_savedRects[k].right) / 2;
      if (!item || !item->IsVisible() || mid < m_currentRect.left) break;
      item->SetPos(Shifted(m_savedRects[k], m_tabWidth), true);
      target = k;
    }
  } else {
    // The add button never moves: the tab's right edge stops at its left.
    for (int k = m_draggedIndex + 1; k < saved; ++k) {
      CControlUI* item = bar->GetItemAt(k);
      const int mid = (m_savedRects[k].left + m_savedRects[k].right) / 2;
      if (!item || !item->IsVisible() || m_currentRect.right < mid) break;
      item->SetPos(Shifted(m_savedRects[k], -m_tabWidth), true);
      target = k;
    }
  }
  return target;
}

void TabOption::DragMove(POINT pt) {
  const int dx = PlaceDraggedTab(pt);
  MoveGhost();
  ShiftNeighbours(dx);
  Invalidate();
}

void TabOption::Drop(POINT pt) {
  const int dx = PlaceDraggedTab(pt);
  RemoveGhost();
  const int target = ShiftNeighbours(dx);
  const int from = m_draggedIndex;
  if (target == from) {
    if (Tab* tab = OwnTab()) tab->SetPos(m_startRect, true);
  }
  HWND window = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  EndDrag();
  // The window's answer (re-activating the tab, or moving it in the page
  // list) lays the strip out again.
  if (window) ::PostMessageW(window, WM_MOVE_TAB, static_cast<WPARAM>(from), static_cast<LPARAM>(target));
  Invalidate();
}

void TabOption::CancelDrag() {
  if (!m_dragging) return;
  RemoveGhost();
  CContainerUI* bar = Strip();
  if (bar) {
    const int saved = std::min(static_cast<int>(m_savedRects.size()), bar->GetCount());
    for (int i = 0; i < saved; ++i) bar->GetItemAt(i)->SetPos(m_savedRects[i], true);
    if (Tab* tab = OwnTab()) tab->SetPos(m_startRect, true);
    bar->NeedUpdate();
  }
  // The ghost took the selection while it was shown.
  Selected(true, false);
  EndDrag();
  Invalidate();
}

void TabOption::RemoveGhost() {
  Tab* ghost = m_ghost;
  m_ghost = nullptr;
  CContainerUI* bar = Strip();
  if (ghost && bar && bar->GetItemIndex(ghost) >= 0) bar->Remove(ghost);
}

void TabOption::EndDrag() {
  m_dragging = false;
  m_releasing = false;
  m_savedRects.clear();
  if (m_filterManager) m_filterManager->RemoveMessageFilter(this);
  m_filterManager = nullptr;
}

LRESULT TabOption::MessageHandler(UINT uMsg, WPARAM, LPARAM lParam, bool& bHandled) {
  bHandled = false;
  if (!m_dragging) return 0;
  switch (uMsg) {
    case WM_LBUTTONUP:
      m_releasing = true;
      break;
    case WM_CAPTURECHANGED:
      // The release lets the capture go itself; any other loss (another
      // window took the mouse) ends the drag where it started.
      if (!m_releasing && m_filterManager &&
          reinterpret_cast<HWND>(lParam) != m_filterManager->GetPaintWindow()) {
        CancelDrag();
      }
      break;
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
      CancelDrag();
      break;
    default:
      break;
  }
  return 0;
}
