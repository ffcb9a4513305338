/*
 * Lays out a container's visible, non-floating items in a row inside its content rect. Floating
 * items are placed afterwards by SetFloatPos.
 */
#include "platform/duilib/uihorizontallayout.h"

#include "platform/duilib/uilinearlayout.h"

LPCTSTR CHorizontalLayoutUI::GetClass() const {
  return L"HorizontalLayoutUI";
}

LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"HorizontalLayout") == 0) return this;
  return CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT content = ContentRect();
  int height = content.bottom - content.top;
  std::vector<int> fixed, mins, maxs, order;
  int paddingSum = 0;
  // Each laid-out item contributes its estimated width and min and max width, and order maps each
  // entry back to its index in m_items.
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* item = m_items[i];
    if (!item->IsVisible() || item->IsFloat()) continue;
    SIZE sz = item->EstimateSize(SIZE{content.right - content.left, height});
    RECT pad = item->GetPadding();
    fixed.push_back(sz.cx);
    mins.push_back(item->GetMinWidth());
    maxs.push_back(item->GetMaxWidth());
    order.push_back(i);
    paddingSum += pad.left + pad.right;
  }
  // The width shared out is the content width minus item paddings and the gaps between items. For
  // example, 300 px with three items, child padding 5 and no item padding leaves 300 - 10 = 290
  // for DistributeLength.
  int gaps = order.empty() ? 0 : m_iChildPadding * static_cast<int>(order.size() - 1);
  int available = (content.right - content.left) - paddingSum - gaps;
  std::vector<int> widths = DistributeLength(fixed, mins, maxs, available);
  int x = content.left;
  for (size_t k = 0; k < order.size(); ++k) {
    CControlUI* item = m_items[order[k]];
    RECT pad = item->GetPadding();
    SIZE sz = item->EstimateSize(SIZE{widths[k], height});
    // An item with no estimated height fills the content height minus its vertical padding, and is
    // then clamped to its min and max height.
    int h = sz.cy > 0 ? sz.cy : height - pad.top - pad.bottom;
    if (h < item->GetMinHeight()) h = item->GetMinHeight();
    if (h > item->GetMaxHeight()) h = item->GetMaxHeight();
    int left = x + pad.left;
    RECT itemRc = {left, content.top + pad.top, left + widths[k], content.top + pad.top + h};
    item->SetPos(itemRc, false);
    x = left + widths[k] + pad.right + m_iChildPadding;
  }
  for (int i = 0; i < GetCount(); ++i) {
    if (m_items[i]->IsFloat()) SetFloatPos(i);
  }
}
