/*
 * Lays out visible, non-floating items top to bottom in SetPos. It gathers each item's estimated
 * height, limits and padding, then lets DistributeLength share the remaining height. It sets the
 * scroll range from the total and places items shifted by the scroll position. Floating items are
 * placed last through SetFloatPos.
 */
#include "platform/duilib/uiverticallayout.h"

#include "platform/duilib/uilinearlayout.h"

LPCTSTR CVerticalLayoutUI::GetClass() const {
  return L"VerticalLayoutUI";
}

LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"VerticalLayout") == 0) return this;
  return CContainerUI::GetInterface(pstrName);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  // Lay out once without a scroll bar to learn whether one is needed.
  for (int pass = 0; pass < 2; ++pass) {
    RECT content = ContentRect();
    int width = content.right - content.left;
    std::vector<int> fixed, mins, maxs, order;
    int paddingSum = 0;
    for (int i = 0; i < GetCount(); ++i) {
      CControlUI* item = m_items[i];
      if (!item->IsVisible() || item->IsFloat()) continue;
      SIZE sz = item->EstimateSize(SIZE{width, content.bottom - content.top});
      RECT pad = item->GetPadding();
      fixed.push_back(sz.cy);
      mins.push_back(item->GetMinHeight());
      maxs.push_back(item->GetMaxHeight());
      order.push_back(i);
      paddingSum += pad.top + pad.bottom;
    }
    // Child padding goes only between items: three items with padding 5 add 10.
    int gaps = order.empty() ? 0 : m_iChildPadding * static_cast<int>(order.size() - 1);
    int available = (content.bottom - content.top) - paddingSum - gaps;
    std::vector<int> heights = DistributeLength(fixed, mins, maxs, available);
    int total = paddingSum + gaps;
    for (int h : heights) total += h;
    int oldRange = m_nScrollRange;
    SetScrollRange(total - (content.bottom - content.top));
    // When the first pass switches the scroll range on or off, the layout is redone with the
    // content rectangle as it then stands. The second pass always places the items.
    if (pass == 0 && (oldRange > 0) != (m_nScrollRange > 0)) continue;
    // Subtracting the scroll position moves the content up as the view scrolls.
    int y = content.top - m_nScrollPos;
    for (size_t k = 0; k < order.size(); ++k) {
      CControlUI* item = m_items[order[k]];
      RECT pad = item->GetPadding();
      SIZE sz = item->EstimateSize(SIZE{width, heights[k]});
      // An item with no estimated width fills the content width less its horizontal padding. The
      // width is then clamped to the item's minimum and maximum.
      int w = sz.cx > 0 ? sz.cx : width - pad.left - pad.right;
      if (w < item->GetMinWidth()) w = item->GetMinWidth();
      if (w > item->GetMaxWidth()) w = item->GetMaxWidth();
      int top = y + pad.top;
      RECT itemRc = {content.left + pad.left, top, content.left + pad.left + w, top + heights[k]};
      item->SetPos(itemRc, false);
      // Padding and gap advance y: top 0, height 30, bottom padding 2 and child padding 5 put the
      // next item's origin at 37.
      y = top + heights[k] + pad.bottom + m_iChildPadding;
    }
    break;
  }
  for (int i = 0; i < GetCount(); ++i) {
    if (m_items[i]->IsFloat()) SetFloatPos(i);
  }
}
