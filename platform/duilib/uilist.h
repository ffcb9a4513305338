#pragma once

// Lists: a vertical list whose items can be chosen one at a time, and the
// item that holds controls of its own.
//
// A list scrolls (wheel, EnsureVisible) when its items are taller than the
// list itself. Its items are CListContainerElementUI rows; any other control
// added to it is laid out like an item of a vertical layout but never chosen.

#include "platform/duilib/uihorizontallayout.h"
#include "platform/duilib/uiverticallayout.h"

class CListContainerElementUI;

class CListUI : public CVerticalLayoutUI {
 public:
  CListUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  // Add, Remove and RemoveAll go through these two.
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;

  // The index of the chosen item; -1 when none is.
  int GetCurSel() const { return m_iCurSel; }
  // Chooses the item at |iIndex| (-1 chooses none) and sends "itemselect"
  // (wParam the new index, lParam the old one) when the choice changes.
  // False for an index that holds no list item.
  virtual bool SelectItem(int iIndex);
  // Scrolls as little as needed to show the item at |iIndex| whole (its top
  // when it is taller than the list).
  void EnsureVisible(int iIndex);

  DWORD GetItemHotBkColor() const { return m_dwItemHotBkColor; }
  DWORD GetItemSelectedBkColor() const { return m_dwItemSelectedBkColor; }
  // "itemhotbkcolor", "itemselectedbkcolor", and the layout's own.
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

 protected:
  CListContainerElementUI* ElementAt(int iIndex) const;

  int m_iCurSel = -1;
  DWORD m_dwItemHotBkColor = 0xFFE8F0FB;
  DWORD m_dwItemSelectedBkColor = 0xFFCCDDF6;
};

// One row of a list, holding any controls side by side. A press chooses it
// and sends "itemclick", a double click sends "itemdbclick"; the row shows
// itself hot under the mouse and chosen while it is the list's choice.
class CListContainerElementUI : public CHorizontalLayoutUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  // The list holding the row (set by the list), or null.
  CListUI* GetOwner() const { return m_pOwner; }
  void SetOwner(CListUI* pOwner) { m_pOwner = pOwner; }
  // The row's index in its list; -1 outside a list.
  int GetIndex() const;

  bool IsSelected() const { return m_bSelected; }
  // Makes the row its list's choice (or no choice); false outside a list.
  virtual bool Select(bool bSelect = true);
  // The chosen look, set by the list.
  void SetSelectedState(bool bSelected);
  bool IsHot() const { return m_bHot; }
  void SetHot(bool bHot);

  void DoEvent(TEventUI& event) override;
  void PaintBkColor(HDC hDC) override;

 protected:
  CListUI* m_pOwner = nullptr;
  bool m_bSelected = false;
  bool m_bHot = false;
};
