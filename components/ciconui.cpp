/*
 * Paints an icon control. SetAttribute records the icon file and parses the inset. DoPaint
 * stretches either the owner's handle or a file loaded just for that paint into the rectangle left
 * inside the inset.
 */
#include "components/ciconui.h"

#include <cwchar>

namespace {

HICON LoadIconFile(const std::wstring& path) {
  if (path.empty()) return nullptr;
  return static_cast<HICON>(
      LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE));
}

// Reads "l,t,r,b": four decimal integers, each separated by one character.
bool ParseInset(const wchar_t* text, RECT* out) {
  if (!text) return false;
  long values[4];
  const wchar_t* p = text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (*p == L'\0') return false;
      ++p;  // the separator
    }
    wchar_t* end = nullptr;
    values[i] = wcstol(p, &end, 10);
    if (end == p) return false;
    p = end;
  }
  // Trailing text fails the whole parse, so "1,2,3,4x" is rejected; on any failure |out| is left
  // untouched.
  if (*p != L'\0') return false;
  *out = RECT{values[0], values[1], values[2], values[3]};
  return true;
}

}  // namespace

CIconUI::CIconUI() {
  SetAttribute(L"bkcolor", L"#00000000");
}

CIconUI::~CIconUI() = default;

LPCTSTR CIconUI::GetClass() const {
  return L"IconUI";
}

LPVOID CIconUI::GetInterface(LPCTSTR pstrName) {
  // Unlike the other controls here, the name "Icon" is matched with case.
  if (pstrName && wcscmp(pstrName, L"Icon") == 0) return this;
  return CControlUI::GetInterface(pstrName);
}

void CIconUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (pstrName && wcscmp(pstrName, L"icon") == 0) {
    m_iconFile = pstrValue ? pstrValue : L"";
  } else if (pstrName && wcscmp(pstrName, L"inset") == 0) {
    RECT inset;
    if (ParseInset(pstrValue, &inset)) SetInset(inset.left, inset.top, inset.right, inset.bottom);
  }
  // Every attribute, not only the two handled here, invalidates the control before the base class
  // applies it.
  Invalidate();
  CControlUI::SetAttribute(pstrName, pstrValue);
}

void CIconUI::SetIcon(HICON icon) {
  m_icon = icon;
  Invalidate();
}

void CIconUI::SetInset(int left, int top, int right, int bottom) {
  m_inset = RECT{left, top, right, bottom};
  Invalidate();
}

bool CIconUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  RECT visible;
  if (!IntersectRect(&visible, &rcPaint, &m_rcItem)) return false;
  // As for a rectangle outside the paint area, the stop control returns false and paints nothing.
  if (pStopControl == this) return false;
  int x = m_rcItem.left + m_inset.left;
  int y = m_rcItem.top + m_inset.top;
  // For a rectangle 0,0,32,32 with inset 2,2,2,2: x=2, y=2, width=(32-2)-2=28, height=28.
  int width = (m_rcItem.right - m_inset.right) - x;
  int height = (m_rcItem.bottom - m_inset.bottom) - y;
  // DrawIconEx takes a zero size as the icon's own size: an empty or
  // inverted area draws nothing instead.
  if (width <= 0 || height <= 0) return true;
  HICON icon = m_icon;
  bool loaded = false;
  if (!icon) {
    icon = LoadIconFile(m_iconFile);
    if (!icon) icon = LoadIconFile(CPaintManagerUI::GetInstancePath() + L"Favicon\\blank_favicon.ico");
    loaded = icon != nullptr;
  }
  if (!icon) return true;
  DrawIconEx(hDC, x, y, icon, width, height, 0, nullptr, DI_NORMAL);
  // Only an icon loaded here is destroyed; a handle set through SetIcon stays the owner's.
  if (loaded) DestroyIcon(icon);
  return true;
}
