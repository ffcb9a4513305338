/*
 * Hosts the browser engines' windows as children of one child window of the main window, and keeps
 * the selected one on top and filling the client area while the others stay hidden. Windows come
 * in through AddBody and SelectBody, or as WM_ATTACH_CEF_BODY and WM_ATTACH_IE_BODY messages
 * carrying the handle. A SelectBody made before its window exists is kept in m_pendingBody and
 * completed when that window is attached. Destroy notifications and RemoveBody drop handles from
 * the list. The mutex guards only the list of adopted windows, not the current or pending body.
 */
#include "components/cbodybar.h"

#include <algorithm>

#include "base/windowmessages.h"
#include "core/ibodybar.h"

namespace {

// Nothing sends it; the window takes it without effect.
const UINT WM_BODYBAR_RESERVED = WM_USER + 29;

HINSTANCE KitInstance() {
  // Falls back to the executable's module when the UI kit has no instance set.
  HINSTANCE inst = CPaintManagerUI::GetInstance();
  return inst ? inst : GetModuleHandleW(nullptr);
}

}  // namespace

CBodyBar* CBodyBar::GetInstance() {
  static CBodyBar* instance = new CBodyBar();  // lives until the process ends
  return instance;
}

CBodyBar::CBodyBar() = default;

CBodyBar::~CBodyBar() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

bool CBodyBar::RegisterBodyBarClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = GetClassStyle();
  wc.lpfnWndProc = CWindowWnd::__WndProc;
  wc.hInstance = KitInstance();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = GetWindowClassName();
  // A class that is already registered counts as success, so a later call finds the class in
  // place.
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CBodyBar::CreateIn(HWND parent) {
  // An existing window is moved to the new parent rather than created again.
  if (::IsWindow(m_hWnd)) {
    if (::GetParent(m_hWnd) != parent) ::SetParent(m_hWnd, parent);
    return m_hWnd;
  }
  if (!RegisterBodyBarClass()) return nullptr;
  return Create(parent, L"bodyBar", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
}

RECT CBodyBar::ClientRect() const {
  RECT rc = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  return rc;
}

std::vector<HWND> CBodyBar::GetWindows() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_windows;
}

void CBodyBar::EraseWindow(HWND window, bool* found) {
  std::lock_guard<std::mutex> hold(m_mutex);
  // Every copy of the handle is moved to the end and erased; |found| tells whether there was any.
  auto end = std::remove(m_windows.begin(), m_windows.end(), window);
  *found = end != m_windows.end();
  m_windows.erase(end, m_windows.end());
}

void CBodyBar::Adopt(HWND window) {
  bool found = false;
  // Erasing first keeps each handle in the list once and moves it to the back, where RemoveBody
  // looks for the window to show next.
  EraseWindow(window, &found);
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_windows.push_back(window);
  }
  RECT rc = ClientRect();
  ::MoveWindow(window, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void CBodyBar::AttachWindow(HWND window) {
  if (!::IsWindow(window)) return;
  if (m_hWnd && ::GetParent(window) != m_hWnd) ::SetParent(window, m_hWnd);
  Adopt(window);
  // Engine windows are created visible; only the selected one may show.
  if (window != m_currentWindow) ::ShowWindow(window, SW_HIDE);
}

void CBodyBar::AddBody(IBodyBar* body) {
  if (body) AttachWindow(body->GetHWND());
}

void CBodyBar::SelectBody(IBodyBar* body) {
  if (!body) return;
  HWND window = body->GetHWND();
  // Without the engine window or the bar's own window nothing can be shown yet.
  if (!window || !m_hWnd) {
    // A Chromium browser whose window is not there yet: its adoption
    // selects it.
    m_pendingBody = body;
    return;
  }
  // The previously selected window is hidden so only one engine shows.
  if (m_currentWindow && m_currentWindow != window) ::ShowWindow(m_currentWindow, SW_HIDE);
  if (::GetParent(window) != m_hWnd) ::SetParent(window, m_hWnd);
  m_pendingBody = nullptr;
  Adopt(window);
  RECT rc = ClientRect();
  ::SetWindowPos(window, HWND_TOP, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_SHOWWINDOW);
  m_currentWindow = window;
}

void CBodyBar::ShowIfPending(HWND window) {
  // Only the attachment of the pending body's own window completes the selection.
  if (m_pendingBody && m_pendingBody->GetHWND() == window) SelectBody(m_pendingBody);
}

bool CBodyBar::RemoveWindow(HWND window) {
  bool found = false;
  EraseWindow(window, &found);
  // A closed window is never hidden or shown again as the current one.
  if (window == m_currentWindow) m_currentWindow = nullptr;
  return found;
}

int CBodyBar::RemoveBody(IBodyBar* body) {
  // The return value is SetWindowPos's result for the most recently adopted remaining window,
  // which is brought to the top and shown; 0 when there is no handle or nothing is left.
  HWND window = body ? body->GetHWND() : nullptr;
  if (!window) return 0;
  RemoveWindow(window);
  ::ShowWindow(window, SW_HIDE);
  HWND last = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_windows.empty()) return 0;
    last = m_windows.back();
  }
  RECT rc = ClientRect();
  return ::SetWindowPos(last, HWND_TOP, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_SHOWWINDOW);
}

void CBodyBar::ForgetBody(IBodyBar* body) {
  // Clearing it keeps ShowIfPending from calling GetHWND on a body that is gone.
  if (body && m_pendingBody == body) m_pendingBody = nullptr;
}

LRESULT CBodyBar::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ProcessWindowMessage(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

bool CBodyBar::ProcessWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  BOOL handled = TRUE;
  switch (uMsg) {
    case WM_SIZE:
      result = OnSize(uMsg, wParam, lParam, handled);
      break;
    case WM_ATTACH_CEF_BODY:
    case WM_ATTACH_IE_BODY:
      result = OnAttachBody(uMsg, wParam, lParam, handled);
      break;
    case WM_BODYBAR_RESERVED:
      result = 0;
      break;
    case WM_PARENTNOTIFY:
      // An engine window that is destroyed (an IE tab's closing with its
      // page, say) leaves the list, so its handle is never used again.
      if (LOWORD(wParam) == WM_DESTROY) RemoveWindow(reinterpret_cast<HWND>(lParam));
      // The notification also goes on to the default procedure.
      handled = FALSE;
      break;
    default:
      handled = FALSE;
      break;
  }
  // Messages left unhandled here fall through to CWindowWnd's default handling in HandleMessage.
  return handled != FALSE;
}

LRESULT CBodyBar::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  std::vector<HWND> windows = GetWindows();
  RECT rc = ClientRect();
  // Windows of browsers that closed meanwhile are skipped.
  for (HWND window : windows) {
    if (::IsWindow(window))
      ::MoveWindow(window, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
  }
  // The default procedure still sees WM_SIZE.
  bHandled = FALSE;
  return 0;
}

LRESULT CBodyBar::OnAttachBody(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // wParam carries the engine window; lParam's body pointer is not used here.
  HWND window = reinterpret_cast<HWND>(wParam);
  AttachWindow(window);
  ShowIfPending(window);
  return 0;
}
