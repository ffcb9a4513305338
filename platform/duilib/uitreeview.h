#pragma once

// A tree shown as a list: every node is one row of the tree view, placed
// right after its parent's earlier descendants and indented one step per
// level. All nodes stay expanded.
//
// A node's row holds a folder picture (attribute "folderattr" styles it) and
// its item button, which shows the node's text. A tree node added to a node
// becomes its child; any other control added to a node lies over the item
// button (an in-place editor, for example) until it is removed.

#include <vector>

#include "platform/duilib/uibutton.h"
#include "platform/duilib/uilist.h"

class CTreeNodeUI;

class CTreeViewUI : public CListUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  // A node comes with its descendants, each on its own row; removing a node
  // removes its descendants too.
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;

 private:
  friend class CTreeNodeUI;
  // Puts |node| at |iIndex| and its descendants after it; the index after
  // the last row placed.
  int InsertSubtree(CTreeNodeUI* node, int iIndex);
};

class CTreeNodeUI : public CListContainerElementUI {
 public:
  CTreeNodeUI();
  ~CTreeNodeUI() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;

  CTreeNodeUI* GetParentNode() const { return m_pParentNode; }
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  CTreeNodeUI* GetChildNode(int iIndex) const;
  // 0 for a node at the top of its tree.
  int GetTreeLevel() const;
  CTreeViewUI* GetTreeView() const;

  CButtonUI* GetFolderButton() const { return m_pFolderButton; }
  CButtonUI* GetItemButton() const { return m_pItemButton; }
  // The item button's text.
  CDuiString GetText() const override;
  void SetText(LPCTSTR pstrText) override;

  // "text" (the item button's), "folderattr" and "itemattr" (attribute
  // lists for the folder picture and the item button), "indent" (pixels per
  // level), and the row's own.
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;

 private:
  friend class CTreeViewUI;
  // Unlinks the node from its parent node (its subtree stays with it).
  void DetachFromParent();
  // The last row of this node's subtree.
  CTreeNodeUI* LastDescendant();

  CButtonUI* m_pFolderButton;
  CButtonUI* m_pItemButton;
  CTreeNodeUI* m_pParentNode = nullptr;
  std::vector<CTreeNodeUI*> m_children;
  int m_iIndent = 16;
};
