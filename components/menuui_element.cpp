// The items of a menu: those that can be chosen and those only shown.
#include "components/menuui.h"

CMenuElementUI::CMenuElementUI() {
  SetMouseChildEnabled(false);
}

LPCTSTR CMenuElementUI::GetClass() const {
  return L"MenuElementUI";
}

LPVOID CMenuElementUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"MenuItem") == 0) return static_cast<CMenuElementUI*>(this);
  return CListContainerElementUI::GetInterface(pstrName);
}

void CMenuElementUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  if (name == L"extendmenu") {
    m_sExtendMenu = pstrValue ? pstrValue : L"";
    m_bHasExtendMenu = true;
  } else if (name == L"command") {
    SetCommand(pstrValue);
  } else {
    CListContainerElementUI::SetAttribute(pstrName, pstrValue);
  }
}

void CMenuElementUI::DoEvent(TEventUI& event) {
  bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
  if (mouse && (!IsMouseEnabled() || event.Type == UIEVENT_SCROLLWHEEL)) {
    // The list scrolls; an item without the mouse leaves it to the list.
    if (m_pOwner)
      m_pOwner->DoEvent(event);
    else
      CListContainerElementUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        Activate();
        Invalidate();
      }
      return;
    case UIEVENT_KEYDOWN:
      if (IsEnabled() && event.chKey == VK_RETURN) {
        Activate();
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      if (IsEnabled()) {
        Select(true);
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (IsEnabled()) {
        CMenuUI* menu = m_pOwnerMenu;
        if (m_pManager) m_pManager->SendNotify(this, L"itemclick");
        if (menu) menu->OnItemClick(this);
      }
      return;
    case UIEVENT_RBUTTONUP:
      if (IsEnabled() && m_pManager) m_pManager->SendNotify(this, L"rightclick");
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        SetHot(true);
        if (m_pOwnerMenu) m_pOwnerMenu->OnItemHover(this);
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsHot()) {
        SetHot(false);
        if (m_pOwnerMenu) m_pOwnerMenu->OnItemLeave(this);
      }
      return;
    default:
      break;
  }
  // Focus and timer events keep the kit's handling; the rest do nothing.
  if (!mouse && event.Type != UIEVENT_KEYUP && event.Type != UIEVENT_CHAR) CControlUI::DoEvent(event);
}

CStaticMenuElementUI::CStaticMenuElementUI() {
  SetMouseChildEnabled(false);
}

LPCTSTR CStaticMenuElementUI::GetClass() const {
  return L"StaticMenuElementUI";
}

LPVOID CStaticMenuElementUI::GetInterface(LPCTSTR pstrName) {
  if (!pstrName) return nullptr;
  if (_wcsicmp(pstrName, L"StaticMenuItem") == 0) return this;
  // Not a row of the list: never chosen, never reached by the keyboard.
  if (_wcsicmp(pstrName, L"ListItem") == 0 || _wcsicmp(pstrName, L"ListContainerElement") == 0)
    return nullptr;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

void CStaticMenuElementUI::DoEvent(TEventUI& event) {
  // The wheel still scrolls the menu; nothing else does anything.
  if (event.Type == UIEVENT_SCROLLWHEEL && m_pParent) m_pParent->DoEvent(event);
}
