// The menu controller: building the menus from XML, running them, and the
// root container that owns them.
#include "components/menuui.h"

#include "platform/duilib/uiutil.h"

LPCTSTR CMenuContainer::GetClass() const {
  return L"MenuContainerUI";
}

// Matches the name without regard to case; Init relies on this to tell whether the layout's root
// is a menu container.
LPVOID CMenuContainer::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"MenuContainer") == 0) return this;
  return CContainerUI::GetInterface(pstrName);
}

bool CMenuContainer::AddAt(CControlUI* pControl, int iIndex) {
  // An index equal to GetCount() appends; a null control or an index outside 0..GetCount() is
  // refused.
  if (!pControl || iIndex < 0 || iIndex > GetCount()) return false;
  // A menu is laid out and painted by its own window, never inside the
  // container: it keeps no parent.
  m_items.insert(m_items.begin() + iIndex, pControl);
  return true;
}

void CMenuContainer::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  // A missing or non-numeric interval reads as 0; the value is the horizontal gap ShowSubMenu
  // leaves between an item and its sub-menu.
  if (name == L"interval")
    m_iInterval = _wtoi(pstrValue ? pstrValue : L"0");
  else if (name == L"keyevent")
    m_bKeyEvent = ParseBool(pstrValue ? pstrValue : L"");
  else
    CContainerUI::SetAttribute(pstrName, pstrValue);
}

namespace {

// Menus run on the main thread only.
CDuiMenu* g_running = nullptr;

}  // namespace

CDuiMenu* CDuiMenu::GetRunningForTesting() {
  return g_running;
}

CDuiMenu::CDuiMenu(std::wstring xml) : m_sXml(std::move(xml)) {}

CDuiMenu::~CDuiMenu() {
  DestroyMenus();
}

// Called by the builder for each tag and matched without regard to case; null lets the builder
// make the kit's own control.
CControlUI* CDuiMenu::CreateControl(LPCTSTR pstrClass) {
  std::wstring tag = pstrClass ? pstrClass : L"";
  if (EqualNoCase(tag, L"MenuContainer")) return new CMenuContainer();
  if (EqualNoCase(tag, L"Menu")) return new CMenuUI();
  if (EqualNoCase(tag, L"MenuItem")) return new CMenuElementUI();
  if (EqualNoCase(tag, L"StaticMenuItem")) return new CStaticMenuElementUI();
  return nullptr;
}

bool CDuiMenu::Init(LPCTSTR xml) {
  // Menus from an earlier Init are deleted first, so calling Init again replaces them.
  DestroyMenus();
  CDialogBuilder builder;
  CControlUI* root = builder.Create(xml ? xml : m_sXml.c_str(), nullptr, this, nullptr, nullptr);
  auto* container = root ? static_cast<CMenuContainer*>(root->GetInterface(L"MenuContainer")) : nullptr;
  if (!container) {
    delete root;
    return false;
  }
  m_pRoot = container;
  m_bMenusExsit = true;
  // Every menu gets its window before any item is linked, so an item may name a menu later in the
  // layout, as "main" names "more".
  for (int i = 0; i < m_pRoot->GetCount(); ++i) {
    auto* menu = static_cast<CMenuUI*>(m_pRoot->GetItemAt(i)->GetInterface(L"Menu"));
    DUI_ASSERT(menu != nullptr);  // a menu layout holds menus only
    if (!menu) continue;
    menu->CreateMenuWindow(nullptr);
    menu->SetOwnerTree(this);
    if (menu->IsMajor()) {
      DUI_ASSERT(m_pMajorMenu == nullptr);  // one major menu per layout
      m_pMajorMenu = menu;
    }
  }
  for (int i = 0; i < m_pRoot->GetCount(); ++i) {
    auto* menu = static_cast<CMenuUI*>(m_pRoot->GetItemAt(i)->GetInterface(L"Menu"));
    if (!menu) continue;
    for (int k = 0; k < menu->GetCount(); ++k) {
      auto* item = static_cast<CMenuElementUI*>(menu->GetItemAt(k)->GetInterface(L"MenuItem"));
      if (!item || !item->HasExtendMenu()) continue;
      CMenuUI* sub = FindMenu(item->GetExtendMenuName().c_str());
      DUI_ASSERT(sub != nullptr);  // "extendmenu" names a menu of the layout
      if (!sub) continue;
      item->SetSubMenu(sub);
      sub->SetSuperMenu(menu);
    }
  }
  return true;
}

// With two menus of one name, the first in the root is found.
CMenuUI* CDuiMenu::FindMenu(LPCTSTR name) const {
  if (!m_pRoot || !name) return nullptr;
  for (int i = 0; i < m_pRoot->GetCount(); ++i) {
    auto* menu = static_cast<CMenuUI*>(m_pRoot->GetItemAt(i)->GetInterface(L"Menu"));
    if (menu && menu->GetName() == name) return menu;
  }
  return nullptr;
}

bool CDuiMenu::IsMenuWindow(HWND hWnd) const {
  if (!m_pRoot || !hWnd) return false;
  for (int i = 0; i < m_pRoot->GetCount(); ++i) {
    auto* menu = static_cast<CMenuUI*>(m_pRoot->GetItemAt(i)->GetInterface(L"Menu"));
    if (menu && menu->GetMenuHwnd() == hWnd) return true;
  }
  return false;
}

// The loop checks m_bChosen at the top of each turn; a null command still counts as chosen, with
// an empty result.
void CDuiMenu::SetCommand(LPCTSTR command) {
  m_bChosen = true;
  m_sCommand = command ? command : L"";
}

LPCTSTR CDuiMenu::TrackPopupMenu(HWND hWndOwner, int x, int y) {
  m_bChosen = false;
  m_sCommand = L"null";
  // With no major menu, no menus built, or this object's loop already running, nothing is shown
  // and the result stays "null".
  if (m_pMajorMenu && m_bMenusExsit && !m_bRunning) {
    m_hWndOwner = hWndOwner;
    m_pMajorMenu->Popup(x, y);
    m_pKeyEvent = m_pMajorMenu;
    m_bRunning = true;
    // The previous innermost menu is put back after the loop, so GetRunningForTesting stays right
    // when loops nest.
    CDuiMenu* outer = g_running;
    g_running = this;
    RunMenuLoop();
    g_running = outer;
    m_bRunning = false;
  }
  // Runs whichever branch was taken; after the loop the menus are already gone and this does
  // nothing.
  DestroyMenus();
  m_hWndOwner = nullptr;
  m_pMajorMenu = nullptr;
  return m_sCommand.c_str();
}

void CDuiMenu::DestroyMenus() {
  // Clears the flag and pointers before the delete, so a second call, or IsMenuWindow reached
  // while windows close, finds no menus.
  if (!m_bMenusExsit) return;
  m_bMenusExsit = false;
  CMenuContainer* root = m_pRoot;
  m_pRoot = nullptr;
  m_pMajorMenu = nullptr;
  m_pKeyEvent = nullptr;
  // Each menu closes its window as it goes.
  delete root;
}
