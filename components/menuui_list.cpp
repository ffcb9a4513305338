// One popup menu: its window, its hot item, its sub-menus and its keys.
#include "components/menuui.h"
#include "platform/duilib/uiutil.h"

namespace {

// The work area of the monitor nearest to |pt|.
RECT WorkAreaAt(POINT pt) {
  // Falls back to the primary screen's full size when the monitor's information cannot be read.
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  if (::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
  RECT screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  return screen;
}

}  // namespace

CMenuUI::CMenuUI() = default;

// The close is sent, not posted, so the window has let go of the menu before the menu is gone.
CMenuUI::~CMenuUI() {
  CMenuWnd* window = m_pWindow;
  m_pWindow = nullptr;
  // The window lets go of the menu and destroys itself.
  if (window && ::IsWindow(window->GetHWND())) ::SendMessageW(window->GetHWND(), WM_CLOSE, 0, 0);
}

LPCTSTR CMenuUI::GetClass() const {
  return L"MenuUI";
}

LPVOID CMenuUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"Menu") == 0) return static_cast<CMenuUI*>(this);
  return CListUI::GetInterface(pstrName);
}

bool CMenuUI::AddAt(CControlUI* pControl, int iIndex) {
  auto* item = pControl ? static_cast<CMenuElementUI*>(pControl->GetInterface(L"MenuItem")) : nullptr;
  if (item) item->SetOwnerMenu(this);
  return CListUI::AddAt(pControl, iIndex);
}

void CMenuUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  if (name == L"major")
    m_bMajor = ParseBool(pstrValue ? pstrValue : L"");
  else
    CListUI::SetAttribute(pstrName, pstrValue);
}

void CMenuUI::Notify(TNotifyUI&) {}

void CMenuUI::OnItemHot(CMenuElementUI*) {}

void CMenuUI::OnItemNormal(CMenuElementUI*) {}

// Returns true at once when the window exists; the window is created hidden with a default size,
// and Popup sizes and shows it.
bool CMenuUI::CreateMenuWindow(HWND hWndParent) {
  if (m_pWindow) return true;
  auto* window = new CMenuWnd(this);
  if (!window->Create(hWndParent, L"Menu", WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT)) {
    delete window;
    return false;
  }
  m_pWindow = window;
  window->GetManager()->AttachDialog(this);
  window->GetManager()->AddNotifier(this);
  return true;
}

HWND CMenuUI::GetMenuHwnd() const {
  return m_pWindow ? m_pWindow->GetHWND() : nullptr;
}

// Null for an index out of range or a control that is not a MenuItem, which is how the keyboard
// skips static items.
CMenuElementUI* CMenuUI::MenuItemAt(int iIndex) const {
  CControlUI* item = GetItemAt(iIndex);
  return item ? static_cast<CMenuElementUI*>(item->GetInterface(L"MenuItem")) : nullptr;
}

void CMenuUI::Popup(int x, int y) {
  if (m_pOwnerTree) m_pOwnerTree->SetKeyEventMenu(this);
  HWND hwnd = GetMenuHwnd();
  if (!hwnd) return;
  RECT work = WorkAreaAt(POINT{x, y});
  int cx = GetFixedWidth(), cy = GetFixedHeight();
  // Never larger than the work area (a long menu scrolls), never outside it.
  if (cx > work.right - work.left) cx = work.right - work.left;
  if (cy > work.bottom - work.top) cy = work.bottom - work.top;
  // Example: work area 0..1920 by 0..1040, menu 200 by 60 asked at (1800, 1000): x becomes 1720
  // and y 980, so the menu ends at the work area's edges.
  if (x + cx > work.right) x = work.right - cx;
  if (x < work.left) x = work.left;
  if (y + cy > work.bottom) y = work.bottom - cy;
  if (y < work.top) y = work.top;
  ::SetWindowPos(hwnd, HWND_TOPMOST, x, y, cx, cy, SWP_NOACTIVATE);
  ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

void CMenuUI::Hide() {
  // The major menu never hides here; a sub-menu hands the keyboard back to its super menu, and
  // closing its hot item's sub-menu hides the deeper ones in turn.
  if (!m_bMajor) {
    if (m_pOwnerTree) m_pOwnerTree->SetKeyEventMenu(m_pSuperMenu);
    if (GetMenuHwnd()) ::ShowWindow(GetMenuHwnd(), SW_HIDE);
  }
  if (m_pHotItem) m_pHotItem->CloseSubMenu();
}

void CMenuUI::OnItemClick(CMenuElementUI* item) {
  // An item with a sub-menu sets no result; hovering it already opened the sub-menu.
  if (!item || item->HasExtendMenu()) return;
  if (m_pOwnerTree) m_pOwnerTree->SetCommand(item->GetCommand().c_str());
}

void CMenuUI::OnItemHover(CMenuElementUI* item) {
  SetHotItem(item);
  ExpandItem(item);
}

void CMenuUI::OnItemLeave(CMenuElementUI* item) {
  // An item whose sub-menu is open stays hot while the mouse moves into that sub-menu.
  if (!item || item->IsSubMenuShown()) return;
  OnItemNormal(item);
  item->SetHot(false);
  if (m_pHotItem == item) m_pHotItem = nullptr;
}

void CMenuUI::SetHotItem(CMenuElementUI* item) {
  m_pHotItem = item;
  for (int i = 0; i < GetCount(); ++i) {
    CMenuElementUI* other = MenuItemAt(i);
    if (other) other->SetHot(other == item);
  }
  // A null or disabled item still updates the hot flags but triggers no hot or normal callbacks
  // and no scrolling.
  if (!item || !item->IsEnabled()) return;
  OnItemHot(item);
  for (int i = 0; i < GetCount(); ++i) {
    CMenuElementUI* other = MenuItemAt(i);
    if (other && other != item) OnItemNormal(other);
  }
  EnsureVisible(GetItemIndex(item));
}

void CMenuUI::ExpandItem(CMenuElementUI* item) {
  for (int i = 0; i < GetCount(); ++i) {
    CMenuElementUI* other = MenuItemAt(i);
    // Sibling sub-menus close first, so at most one chain of sub-menus is open from this menu.
    if (other && other != item && other->IsSubMenuShown()) other->CloseSubMenu();
  }
  m_pHotItem = item;
  if (item && item->HasExtendMenu() && item->GetSubMenu()) {
    if (!item->IsSubMenuShown()) item->ShowSubMenu();
    m_bHasOpenSubMenu = true;
    m_pOpenSubMenu = item->GetSubMenu();
  } else {
    m_bHasOpenSubMenu = false;
    m_pOpenSubMenu = nullptr;
  }
}

CMenuElementUI* CMenuUI::GetNextItem() const {
  int count = GetCount();
  // Example: four rows, a static row at 2, hot item at 1: the scan starts at 2, gets null there
  // and returns row 3; with no rows the loop never runs and nothing divides by zero.
  int start = m_pHotItem ? GetItemIndex(m_pHotItem) + 1 : 0;
  for (int k = 0; k < count; ++k) {
    CMenuElementUI* item = MenuItemAt((start + k) % count);
    if (item) return item;
  }
  return nullptr;
}

CMenuElementUI* CMenuUI::GetPrevItem() const {
  int count = GetCount();
  int start = m_pHotItem ? GetItemIndex(m_pHotItem) - 1 : count - 1;
  for (int k = 0; k < count; ++k) {
    // The second modulo keeps the index non-negative: with the hot item at 0 of four rows, start
    // is -1 and ((-1 % 4) + 4) % 4 gives 3.
    CMenuElementUI* item = MenuItemAt(((start - k) % count + count) % count);
    if (item) return item;
  }
  return nullptr;
}

void CMenuUI::OnKeyDown() {
  SetHotItem(GetNextItem());
}

void CMenuUI::OnKeyUp() {
  SetHotItem(GetPrevItem());
}

void CMenuUI::OnKeyRight() {
  if (!m_pHotItem) return;
  ExpandItem(m_pHotItem);
  // After opening, the first MenuItem of the sub-menu becomes hot, so the keys continue there.
  if (m_bHasOpenSubMenu && m_pOpenSubMenu) m_pOpenSubMenu->SetHotItem(m_pOpenSubMenu->GetNextItem());
}

void CMenuUI::OnKeyLeft() {
  // Left does nothing in the major menu; elsewhere it closes this menu through the super menu's
  // hot item, which opened it.
  if (m_bMajor || !m_pSuperMenu) return;
  CMenuElementUI* opener = m_pSuperMenu->GetHotItem();
  if (opener) opener->CloseSubMenu();
}

void CMenuUI::OnKeyEnter() {
  // A disabled item is chosen by Enter no more than by a click.
  if (!m_pHotItem || !m_pHotItem->IsEnabled()) return;
  if (m_pHotItem->HasExtendMenu()) {
    OnKeyRight();
    return;
  }
  if (m_pOwnerTree) m_pOwnerTree->SetCommand(m_pHotItem->GetCommand().c_str());
}

void CMenuElementUI::ShowSubMenu() {
  if (!m_pSubMenu || !m_pManager) return;
  CMenuContainer* root = m_pSubMenu->GetOwnerTree() ? m_pSubMenu->GetOwnerTree()->GetRoot() : nullptr;
  int interval = root ? root->GetInterval() : 0;
  POINT pt = {m_rcItem.right + interval, m_rcItem.top};
  ::ClientToScreen(m_pManager->GetPaintWindow(), &pt);
  RECT work = WorkAreaAt(pt);
  int width = m_pSubMenu->GetFixedWidth();
  // Example: interval 2, sub-menu 200 wide, work area right at 1920, point at 1800 beside an item
  // 200 wide: 2000 passes the edge, so x becomes 1800 - 200 - 200 - 4 = 1396, 2 pixels left of the
  // item.
  if (pt.x + width > work.right) pt.x = pt.x - GetWidth() - width - 2 * interval;
  m_pSubMenu->Popup(pt.x, pt.y);
  m_bSubMenuShown = true;
}

void CMenuElementUI::CloseSubMenu() {
  if (!m_bHasExtendMenu || !m_bSubMenuShown || !m_pSubMenu) return;
  // Hiding goes down the chain first; clearing the sub-menu's hot item afterwards makes it open
  // again with no row hot.
  m_pSubMenu->Hide();
  m_bSubMenuShown = false;
  m_pSubMenu->SetHotItem(nullptr);
}
