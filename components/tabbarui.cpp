/*
 * Lays out the tab strip so that, when the tabs cannot all fit at kMinTabWidth, only a run of
 * consecutive tabs is shown. SetPos collects the tabs and works out how many fit in the width the
 * other items leave. It picks the first shown index so that the active tab stays in view, and
 * hides the rest before the horizontal layout places the shown ones. It then squeezes the hidden
 * tabs to zero width. DoEvent scrolls that run with the wheel, and m_first carries the scroll
 * position from one layout to the next.
 */
#include "components/tabbarui.h"

#include <algorithm>

#include "components/tabcontrols.h"

LPCTSTR TabBarUI::GetClass() const {
  return L"TabBarUI";
}

LPVOID TabBarUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"TabBar") == 0) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

std::vector<CControlUI*> TabBarUI::Tabs() const {
  std::vector<CControlUI*> tabs;
  for (CControlUI* item : m_items) {
    if (!item->IsFloat() && item->GetInterface(L"Tab")) tabs.push_back(item);
  }
  return tabs;
}

int TabBarUI::TabsWidth(const RECT& rc) const {
  // What the other items (the add button) take stays theirs.
  int width = (rc.right - rc.left) - m_rcInset.left - m_rcInset.right;
  int items = 0;
  for (CControlUI* item : m_items) {
    // Floating items, tabs and hidden items are skipped. Each other item, such as the add button,
    // gives up its estimated width, its padding and one child-padding gap.
    if (item->IsFloat() || item->GetInterface(L"Tab") || !item->IsVisible()) continue;
    RECT pad = item->GetPadding();
    width -= item->EstimateSize(SIZE{rc.right - rc.left, rc.bottom - rc.top}).cx + pad.left + pad.right;
    ++items;
  }
  return width - m_iChildPadding * items;
}

void TabBarUI::SetPos(RECT rc, bool bNeedInvalidate) {
  std::vector<CControlUI*> tabs = Tabs();
  const int count = static_cast<int>(tabs.size());
  // n tabs need n*44 plus (n-1) gaps, hence the padding added once. For example, 500 px with 4 px
  // padding gives 504/48 = 10. The result is at least 1 even when the width is tiny or negative.
  const int fit = std::max(1, (TabsWidth(rc) + m_iChildPadding) / (kMinTabWidth + m_iChildPadding));
  int active = -1;
  for (int i = 0; i < count; ++i) {
    Tab* tab = static_cast<Tab*>(tabs[i]->GetInterface(L"Tab"));
    if (tab->GetOption()->IsSelected()) active = i;
  }
  if (count <= fit) {
    m_first = 0;
    m_shown = count;
  } else {
    m_shown = fit;
    CControlUI* activeTab = active >= 0 ? tabs[active] : nullptr;
    // Only a new active tab or a new count moves the run, so wheel scrolling survives later
    // layouts. Example: count 12, fit 5, active 8, m_first 0 gives m_first 4, showing 4 to 8.
    if (active >= 0 && (activeTab != m_active || count != m_count)) {
      if (active < m_first) m_first = active;
      if (active >= m_first + m_shown) m_first = active - m_shown + 1;
    }
    // Keeps the run inside the tab list, for example after tabs close.
    m_first = std::max(0, std::min(m_first, count - m_shown));
  }
  m_active = active >= 0 ? tabs[active] : nullptr;
  m_count = count;
  for (int i = 0; i < count; ++i)
    tabs[i]->SetInternVisible(IsVisible() && i >= m_first && i < m_first + m_shown);
  CHorizontalLayoutUI::SetPos(rc, bNeedInvalidate);
  // Tabs out of view take no room.
  for (int i = 0; i < count; ++i) {
    if (i >= m_first && i < m_first + m_shown) continue;
    // A zero-width rectangle at the bar's left edge.
    RECT none = {m_rcItem.left, m_rcItem.top, m_rcItem.left, m_rcItem.bottom};
    tabs[i]->SetPos(none, false);
  }
}

void TabBarUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SCROLLWHEEL) {
    const int count = static_cast<int>(Tabs().size());
    if (m_shown < count) {
      // A quarter of the shown tabs, at least one: 10 shown gives a step of 2. SB_LINEUP moves
      // left and any other wheel code moves right.
      int step = std::max(1, m_shown / 4);
      m_first += LOWORD(event.wParam) == SB_LINEUP ? -step : step;
      m_first = std::max(0, std::min(m_first, count - m_shown));
      // The relayout keeps this m_first because the active tab and the count are unchanged.
      NeedUpdate();
    }
    // The wheel is consumed even when every tab fits.
    return;
  }
  CHorizontalLayoutUI::DoEvent(event);
}
