/*
 * Wraps the native EDIT window for one CEditUI. Init creates it as a child of the manager's paint
 * window at the owner's padded rect. HandleMessage turns text changes, Enter and focus loss into
 * calls on the owner. OnFinalMessage frees the brush and the object itself. The message handlers
 * check m_pOwner because it becomes null once the owner detaches.
 */
#include "platform/duilib/uieditwnd.h"

#include "platform/duilib/uiedit.h"
#include "platform/duilib/uimanager.h"
#include "platform/duilib/uirender.h"

CEditWnd::CEditWnd(CEditUI* owner) : m_pOwner(owner) {}

LPCTSTR CEditWnd::GetWindowClassName() const {
  return L"DuiEditWnd";
}

LPCTSTR CEditWnd::GetSuperClassName() const {
  return L"EDIT";
}

void CEditWnd::Init() {
  CPaintManagerUI* manager = m_pOwner->GetManager();
  RECT rc = m_pOwner->NativeRect();
  DWORD style = WS_CHILD | ES_AUTOHSCROLL;
  if (m_pOwner->IsPasswordMode()) style |= ES_PASSWORD;
  if (m_pOwner->IsReadOnly()) style |= ES_READONLY;
  Create(manager->GetPaintWindow(), nullptr, style, 0, rc);
  // If creation failed, no font, limit, text or brush is set and the window is never shown.
  if (!m_hWnd) return;
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(m_pOwner->GetFont())), TRUE);
  ::SendMessageW(m_hWnd, EM_LIMITTEXT, m_pOwner->GetMaxChar(), 0);
  ::SendMessageW(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  // The initial text is written under m_bSettingText so it raises no "textchanged".
  m_pOwner->m_bSettingText = true;
  ::SetWindowTextW(m_hWnd, m_pOwner->GetText().c_str());
  m_pOwner->m_bSettingText = false;
  m_hBkBrush = ::CreateSolidBrush(DuiRgb(m_pOwner->m_dwEditBkColor));
  ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  ::SetFocus(m_hWnd);
}

LRESULT CEditWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_DUI_REFLECTCOMMAND:
      if (HIWORD(wParam) == EN_CHANGE && m_pOwner) {
        int len = ::GetWindowTextLengthW(m_hWnd);
        // The buffer has room for the terminator that GetWindowTextW writes, and is then cut back
        // to len characters.
        std::wstring text(static_cast<size_t>(len) + 1, L'\0');
        ::GetWindowTextW(m_hWnd, &text[0], len + 1);
        text.resize(static_cast<size_t>(len));
        m_pOwner->OnNativeTextChanged(text);
        return 1;
      }
      return 0;
    case WM_DUI_REFLECTCTLCOLOR:
      if (!m_hBkBrush) return 0;
      ::SetBkColor(reinterpret_cast<HDC>(wParam), DuiRgb(m_pOwner ? m_pOwner->m_dwEditBkColor : 0xFFFFFFFF));
      return reinterpret_cast<LRESULT>(m_hBkBrush);
    // Enter sends "return" and is eaten, as is Tab, so neither character reaches the EDIT control.
    case WM_CHAR:
      if (wParam == VK_RETURN) {
        if (m_pOwner && m_pOwner->GetManager()) m_pOwner->GetManager()->SendNotify(m_pOwner, L"return");
        return 0;
      }
      if (wParam == VK_TAB) return 0;
      break;
    case WM_KILLFOCUS: {
      // Default handling runs first; the owner is told afterwards, with the window that gains the
      // focus.
      LRESULT lRes = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
      if (m_pOwner) m_pOwner->OnNativeKillFocus(reinterpret_cast<HWND>(wParam));
      return lRes;
    }
    default:
      break;
  }
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CEditWnd::OnFinalMessage(HWND) {
  if (m_hBkBrush) ::DeleteObject(m_hBkBrush);
  // The owner's pointer is only cleared if it still points here; after Detach, m_pOwner is null
  // and the owner is left alone. delete this comes last, since no member may be read after it.
  if (m_pOwner && m_pOwner->m_pWindow == this) {
    m_pOwner->m_pWindow = nullptr;
    m_pOwner->Invalidate();
  }
  delete this;
}
