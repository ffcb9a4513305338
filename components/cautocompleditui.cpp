#include "components/cautocompleditui.h"

#include "components/caddressedit.h"

CAddressEditUI::CAddressEditUI() : m_edit(new CAddressEdit()) {}

CAddressEditUI::~CAddressEditUI() {
  // The window goes first, so that no message reaches the edit object
  // after it is deleted.
  HWND window = m_edit->GetHWND();
  if (::IsWindow(window)) ::DestroyWindow(window);
  delete m_edit;
  m_edit = nullptr;
}

LPCTSTR CAddressEditUI::GetClass() const {
  return L"AutoComplEditUI";
}

LPVOID CAddressEditUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"AutoComplEdit") == 0) return this;
  return CLabelUI::GetInterface(pstrName);
}

HWND CAddressEditUI::GetEditWindow() const {
  return m_edit ? m_edit->GetHWND() : nullptr;
}

void CAddressEditUI::DoInit() {
  if (!m_pManager) return;
  HWND window = m_edit->CreateIn(m_pManager->GetPaintWindow());
  if (!window) return;
  // An unknown index gives the window's default font.
  TFontInfo* font = GetFont() != -1 ? m_pManager->GetFontInfo(GetFont()) : m_pManager->GetDefaultFontInfo();
  if (!font || !font->hFont) font = m_pManager->GetDefaultFontInfo();
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font->hFont), TRUE);
}

void CAddressEditUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CLabelUI::SetPos(rc, bNeedInvalidate);
  HWND window = GetEditWindow();
  if (!::IsWindow(window)) return;
  // The text sits a little lower than the box's top, as the box is drawn.
  const RECT& pos = GetPos();
  RECT edit = {pos.left + 1, pos.top + 7, pos.right + 1, pos.bottom};
  ::MoveWindow(window, edit.left, edit.top, edit.right - edit.left, edit.bottom - edit.top, TRUE);
}

bool CAddressEditUI::IsVisible() const {
  return CLabelUI::IsVisible();
}

void CAddressEditUI::SetVisible(bool bVisible) {
  CLabelUI::SetVisible(bVisible);
  HWND window = GetEditWindow();
  if (::IsWindow(window)) ::ShowWindow(window, IsVisible() ? SW_SHOWNOACTIVATE : SW_HIDE);
}

CDuiString CAddressEditUI::GetText() const {
  return m_edit ? m_edit->GetText() : CDuiString();
}

void CAddressEditUI::SetText(LPCTSTR pstrText) {
  if (m_edit) m_edit->ShowAddress(pstrText ? pstrText : L"");
}
