/*
 * Keeps each tree node's parent and child links and mirrors them in the list's rows in preorder: a
 * node's row comes right before the rows of its subtree. The view's AddAt and a node's AddAt both
 * go through InsertSubtree, which places a node and then recurses into its children. Removal takes
 * the subtree's rows from the last one back. Each node lays out its own row, shifting its folder
 * picture and item button right by its depth times the indent.
 */
#include "platform/duilib/uitreeview.h"

#include <algorithm>

#include "platform/duilib/uiutil.h"

namespace {

CTreeNodeUI* AsNode(CControlUI* control) {
  // Null for controls that do not answer the tree node interface; those are treated as plain list
  // items.
  return control ? static_cast<CTreeNodeUI*>(control->GetInterface(L"TreeNode")) : nullptr;
}

}  // namespace

LPCTSTR CTreeViewUI::GetClass() const {
  return L"TreeViewUI";
}

LPVOID CTreeViewUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"TreeView") == 0) return this;
  return CListUI::GetInterface(pstrName);
}

int CTreeViewUI::InsertSubtree(CTreeNodeUI* node, int iIndex) {
  // Preorder placement: a node at 3 with children A (whose child is A1) and B puts A at 4, A1 at 5
  // and B at 6, then returns 7. A failed insert returns the index unchanged.
  if (!CListUI::AddAt(node, iIndex)) return iIndex;
  int next = iIndex + 1;
  for (CTreeNodeUI* child : node->m_children) next = InsertSubtree(child, next);
  return next;
}

bool CTreeViewUI::AddAt(CControlUI* pControl, int iIndex) {
  CTreeNodeUI* node = AsNode(pControl);
  if (!node) return CListUI::AddAt(pControl, iIndex);
  // The range is checked here because InsertSubtree does not check it.
  if (iIndex < 0 || iIndex > GetCount()) return false;
  InsertSubtree(node, iIndex);
  return true;
}

bool CTreeViewUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
  CTreeNodeUI* node = AsNode(GetItemAt(iIndex));
  if (!node) return CListUI::RemoveAt(iIndex, bDoNotDestroy);
  // The descendants' rows follow the node's: take them from the last one.
  int last = GetItemIndex(node->LastDescendant());
  // Unlinked first so the parent's child list no longer names this node.
  node->DetachFromParent();
  // Going backwards keeps the lower indices valid: for a node at 3 with descendants at 4 and 5,
  // rows 5 and then 4 go, then 3.
  for (int i = last; i > iIndex; --i) CListUI::RemoveAt(i, bDoNotDestroy);
  return CListUI::RemoveAt(iIndex, bDoNotDestroy);
}

CTreeNodeUI::CTreeNodeUI() {
  // The folder picture sits at item 0 and the item button at 1; RemoveAt and SetPos rely on these
  // two fixed positions.
  m_pFolderButton = new CButtonUI();
  m_pFolderButton->SetMouseEnabled(false);
  m_pFolderButton->SetFixedWidth(16);
  m_pItemButton = new CButtonUI();
  m_pItemButton->SetMouseEnabled(false);
  m_pItemButton->SetTextStyle(DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
  m_pItemButton->SetTextPadding(RECT{4, 0, 4, 0});
  CListContainerElementUI::AddAt(m_pFolderButton, 0);
  CListContainerElementUI::AddAt(m_pItemButton, 1);
}

CTreeNodeUI::~CTreeNodeUI() {
  // Children are only orphaned, not deleted, and their rows are not touched here.
  DetachFromParent();
  for (CTreeNodeUI* child : m_children) child->m_pParentNode = nullptr;
  m_children.clear();
}

LPCTSTR CTreeNodeUI::GetClass() const {
  return L"TreeNodeUI";
}

LPVOID CTreeNodeUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"TreeNode") == 0) return this;
  return CListContainerElementUI::GetInterface(pstrName);
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int iIndex) const {
  if (iIndex < 0 || iIndex >= GetChildCount()) return nullptr;
  return m_children[iIndex];
}

int CTreeNodeUI::GetTreeLevel() const {
  int level = 0;
  // Counts ancestors, so a top node is 0 and its grandchild is 2.
  for (CTreeNodeUI* p = m_pParentNode; p; p = p->m_pParentNode) ++level;
  return level;
}

CTreeViewUI* CTreeNodeUI::GetTreeView() const {
  return m_pOwner ? static_cast<CTreeViewUI*>(m_pOwner->GetInterface(L"TreeView")) : nullptr;
}

CTreeNodeUI* CTreeNodeUI::LastDescendant() {
  CTreeNodeUI* last = this;
  while (!last->m_children.empty()) last = last->m_children.back();
  return last;
}

void CTreeNodeUI::DetachFromParent() {
  if (!m_pParentNode) return;
  auto& siblings = m_pParentNode->m_children;
  // Erase-remove drops every occurrence of this node from the sibling list.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  m_pParentNode = nullptr;
}

bool CTreeNodeUI::AddAt(CControlUI* pControl, int iIndex) {
  CTreeNodeUI* node = AsNode(pControl);
  if (!node) return CListContainerElementUI::AddAt(pControl, iIndex);
  // A node can have only one parent and cannot be its own child. iIndex is ignored for nodes,
  // because the child always goes last.
  if (node == this || node->m_pParentNode) return false;
  CTreeViewUI* view = GetTreeView();
  // The new child's row goes after the rows of this node's subtree.
  int row = view ? view->GetItemIndex(LastDescendant()) + 1 : -1;
  // The row is computed before linking, since afterwards LastDescendant would reach into the new
  // child. With this node at row 2 and its subtree ending at row 5, the child goes to 6. Without a
  // view only the links are set; the rows are made when the tree is inserted through a view's
  // AddAt.
  node->m_pParentNode = this;
  m_children.push_back(node);
  if (view) view->InsertSubtree(node, row);
  return true;
}

bool CTreeNodeUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
  // The folder picture and the item button are part of the node.
  if (iIndex < 2) return false;
  return CListContainerElementUI::RemoveAt(iIndex, bDoNotDestroy);
}

CDuiString CTreeNodeUI::GetText() const {
  return m_pItemButton->GetText();
}

void CTreeNodeUI::SetText(LPCTSTR pstrText) {
  m_pItemButton->SetText(pstrText);
}

void CTreeNodeUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  if (name == L"text")
    SetText(pstrValue);
  else if (name == L"folderattr")
    m_pFolderButton->ApplyAttributeList(pstrValue);
  else if (name == L"itemattr")
    m_pItemButton->ApplyAttributeList(pstrValue);
  else if (name == L"indent")
    m_iIndent = _wtoi(pstrValue ? pstrValue : L"0");
  else
    CListContainerElementUI::SetAttribute(pstrName, pstrValue);
}

void CTreeNodeUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT content = ContentRect();
  // Depth 2, indent 16 and content left 10 give x 42. A visible 16-pixel folder with no padding
  // then starts the item button at 58.
  int x = content.left + GetTreeLevel() * m_iIndent;
  RECT pad = m_pFolderButton->GetPadding();
  int folderWidth = m_pFolderButton->IsVisible() ? m_pFolderButton->GetFixedWidth() : 0;
  RECT folder = {x + pad.left, content.top + pad.top, x + pad.left + folderWidth,
                 content.bottom - pad.bottom};
  m_pFolderButton->SetPos(NormalizeRect(folder), false);
  // A hidden folder takes no room, so the item button starts right at the indent.
  if (folderWidth > 0) x += pad.left + folderWidth + pad.right;
  pad = m_pItemButton->GetPadding();
  RECT item = {x + pad.left, content.top + pad.top, content.right - pad.right, content.bottom - pad.bottom};
  item = NormalizeRect(item);
  // NormalizeRect keeps the rectangle from inverting when the row is narrower than the indent plus
  // padding.
  m_pItemButton->SetPos(item, false);
  // Whatever else the row holds covers the item button.
  for (int i = 2; i < GetCount(); ++i) {
    CControlUI* extra = m_items[i];
    if (!extra->IsVisible()) continue;
    if (extra->IsFloat())
      SetFloatPos(i);
    else
      extra->SetPos(item, false);
  }
}
