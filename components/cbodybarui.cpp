/*
 * Ties a layout control to a CBodyBar window. DoInit creates that window in the manager's paint
 * window, or moves it there. Each later SetPos and SetVisible then copies the control's rectangle
 * and visibility onto it, and does nothing until the window exists.
 */
#include "components/cbodybarui.h"

#include "components/cbodybar.h"

CBodyBarUI::CBodyBarUI() : CBodyBarUI(CBodyBar::GetInstance()) {}

CBodyBarUI::CBodyBarUI(CBodyBar* bar) : m_bar(bar) {}

// Only drops the pointer: the body bar is not owned, and its window stays as it is.
CBodyBarUI::~CBodyBarUI() {
  m_bar = nullptr;
}

LPCTSTR CBodyBarUI::GetClass() const {
  return L"BodyBarUI";
}

LPVOID CBodyBarUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"BodyBar") == 0) return this;
  return CControlUI::GetInterface(pstrName);
}

void CBodyBarUI::DoInit() {
  if (!m_bar || !m_pManager) return;
  // Placed by the next SetPos.
  m_bar->CreateIn(m_pManager->GetPaintWindow());
}

void CBodyBarUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  if (!m_bar || !::IsWindow(m_bar->GetHWND())) return;
  const RECT& pos = GetPos();
  ::MoveWindow(m_bar->GetHWND(), pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top, TRUE);
}

void CBodyBarUI::SetVisible(bool bVisible) {
  CControlUI::SetVisible(bVisible);
  if (!m_bar || !::IsWindow(m_bar->GetHWND())) return;
  ::ShowWindow(m_bar->GetHWND(), IsVisible() ? SW_SHOWNOACTIVATE : SW_HIDE);
}
