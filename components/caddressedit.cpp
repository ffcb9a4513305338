#include "components/caddressedit.h"

#include <memory>
#include <string>

#include "base/windowmessages.h"
#include "core/pages.h"

namespace {

bool KeyHeld(int key) {
  return ::GetKeyState(key) < 0;
}

}  // namespace

CAddressEdit::CAddressEdit() = default;

CAddressEdit::~CAddressEdit() {
  // Never leave a window whose procedure points at a deleted object.
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

HWND CAddressEdit::CreateIn(HWND parent) {
  if (::IsWindow(m_hWnd)) {
    if (::GetParent(m_hWnd) != parent) ::SetParent(m_hWnd, parent);
    return m_hWnd;
  }
  return Create(parent, L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0, 0, 0, nullptr);
}

std::wstring CAddressEdit::GetText() const {
  if (!::IsWindow(m_hWnd)) return std::wstring();
  int len = ::GetWindowTextLengthW(m_hWnd);
  std::wstring text(static_cast<size_t>(len) + 1, L'\0');
  int got = ::GetWindowTextW(m_hWnd, &text[0], len + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

void CAddressEdit::ShowAddress(const std::wstring& address) {
  m_address = address;
  if (!IsUserEditing()) RestoreAddress();
}

bool CAddressEdit::IsUserEditing() const {
  return ::IsWindow(m_hWnd) && ::GetFocus() == m_hWnd && ::SendMessageW(m_hWnd, EM_GETMODIFY, 0, 0) != 0;
}

void CAddressEdit::RestoreAddress() {
  if (!::IsWindow(m_hWnd)) return;
  // The address already shown stays as it is, with what the user has
  // selected in it: a load that ends as the user clicks into the bar does
  // not turn the selection into a caret before the first character.
  if (GetText() != m_address) ::SetWindowTextW(m_hWnd, m_address.c_str());
  ::SendMessageW(m_hWnd, EM_SETMODIFY, FALSE, 0);
}

LRESULT CAddressEdit::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  BOOL handled = TRUE;
  LRESULT result = 0;
  switch (uMsg) {
    case WM_KEYDOWN:
      result = OnKeyDown(uMsg, wParam, lParam, handled);
      break;
    case WM_KEYUP:
      result = OnKeyUp(uMsg, wParam, lParam, handled);
      break;
    case WM_CHAR:
      result = OnChar(uMsg, wParam, lParam, handled);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      result = OnButtonUp(uMsg, wParam, lParam, handled);
      break;
    case WM_SETFOCUS:
      // A press that happened before the focus came here is not ours.
      m_enterPressed = false;
      handled = FALSE;
      break;
    case WM_KILLFOCUS:
      m_enterPressed = false;
      // An edit the user left without Enter gives way to the page's address.
      if (::SendMessageW(m_hWnd, EM_GETMODIFY, 0, 0)) RestoreAddress();
      handled = FALSE;
      break;
    default:
      handled = FALSE;
      break;
  }
  if (handled) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CAddressEdit::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (wParam == VK_RETURN) m_enterPressed = true;
  bHandled = FALSE;
  return 0;
}

LRESULT CAddressEdit::OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  const bool ctrl = KeyHeld(VK_CONTROL);
  const bool alt = KeyHeld(VK_MENU);
  if (wParam == 'W' && ctrl) {
    PostCommand(ID_CLOSE_TAB);
  } else if (wParam == 'H' && ctrl) {
    PostCommand(ID_HIDE_FAVOR_BAR);
  } else if (wParam == 'H' && alt) {
    PostCommand(ID_SHOW_FAVOR_BAR);
  } else if (wParam == VK_F11) {
    PostCommand(ID_TOGGLE_FULLSCREEN);
  } else if (wParam == VK_RETURN) {
    const bool pressedHere = m_enterPressed;
    m_enterPressed = false;
    if (pressedHere) PostNavigate();
  } else {
    bHandled = FALSE;
  }
  return 0;
}

LRESULT CAddressEdit::OnChar(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT CAddressEdit::OnButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // A click inside an address selects all of it; a click at either end, or
  // the end of a drag-selection, keeps what the edit made of it.
  DWORD start = 0, end = 0;
  ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const DWORD length = static_cast<DWORD>(::GetWindowTextLengthW(m_hWnd));
  if (start == end && start != 0 && start != length) ::SendMessageW(m_hWnd, EM_SETSEL, 0, length);
  bHandled = FALSE;
  return 0;
}

void CAddressEdit::PostCommand(UINT id) {
  ::PostMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(id, COMMAND_NOTIFY_CODE),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

void CAddressEdit::PostNavigate() {
  Pages* pages = Pages::GetInstance();
  Page* page = pages ? pages->GetActive() : nullptr;
  // Sent as typed: completing the address is the page's work. The string
  // belongs to the main window once the post succeeds.
  std::unique_ptr<std::wstring> url(new std::wstring(GetText()));
  if (::PostMessageW(::GetParent(m_hWnd), WM_NAVIGATE_URL, reinterpret_cast<WPARAM>(page),
                     reinterpret_cast<LPARAM>(url.get()))) {
    url.release();
    // The edit is done: the address of the page it asked for shows.
    ::SendMessageW(m_hWnd, EM_SETMODIFY, FALSE, 0);
  }
}
