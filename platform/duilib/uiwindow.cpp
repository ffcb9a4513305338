/*
 * Wraps a Win32 window in a C++ object. Create registers a class or a superclass and passes the
 * object through CreateWindowExW; the static procedures then find it on every message and forward
 * that message to HandleMessage. The object is found through GWLP_USERDATA for windows of its own
 * class, and through a window property for superclassed or subclassed controls. On WM_NCDESTROY
 * the link is cut, the handle is cleared and OnFinalMessage is called last. ShowModal runs its own
 * message loop until the window is gone, disabling the owner meanwhile.
 */
#include "platform/duilib/uiwindow.h"

#include "platform/duilib/uidispatch.h"
#include "platform/duilib/uimanager.h"

namespace {

const wchar_t kWndProp[] = L"DuiWndX";

// Falls back to the executable's module when no instance was set on the paint manager.
HINSTANCE KitInstance() {
  HINSTANCE inst = CPaintManagerUI::GetInstance();
  return inst ? inst : GetModuleHandleW(nullptr);
}

}  // namespace

// DefWindowProcW until a superclass or subclass supplies another procedure for HandleMessage to
// forward to.
CWindowWnd::CWindowWnd() : m_OldWndProc(::DefWindowProcW) {}

CWindowWnd::~CWindowWnd() = default;

int CWindowWnd::OnIdle() {
  // This sleep is what makes the modal loop wait when the queue is empty; an override that returns
  // at once keeps the loop polling without pause.
  Sleep(10);
  return 0;
}

LPCTSTR CWindowWnd::GetSuperClassName() const {
  return nullptr;
}

UINT CWindowWnd::GetClassStyle() const {
  return 0;
}

bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = GetClassStyle();
  wc.lpfnWndProc = CWindowWnd::__WndProc;
  wc.hInstance = KitInstance();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = GetWindowClassName();
  ATOM atom = ::RegisterClassExW(&wc);
  // An existing class counts as success, so every window of the class can safely register it
  // again.
  return atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWindowWnd::RegisterSuperclass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // Looks first among the system classes, then in the kit's module. The original procedure is kept
  // for HandleMessage, and the class is registered again under the kit's name with __ControlProc.
  if (!::GetClassInfoExW(nullptr, GetSuperClassName(), &wc) &&
      !::GetClassInfoExW(KitInstance(), GetSuperClassName(), &wc)) {
    return false;
  }
  m_OldWndProc = wc.lpfnWndProc;
  wc.lpfnWndProc = CWindowWnd::__ControlProc;
  wc.hInstance = KitInstance();
  wc.lpszClassName = GetWindowClassName();
  ATOM atom = ::RegisterClassExW(&wc);
  return atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc,
                        HMENU hMenu) {
  return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left,
                rc.bottom - rc.top, hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y,
                        int cx, int cy, HMENU hMenu) {
  // A non-null superclass name selects the superclassing path.
  if (GetSuperClassName() != nullptr && !RegisterSuperclass()) return nullptr;
  if (GetSuperClassName() == nullptr && !RegisterWindowClass()) return nullptr;
  // this goes as the creation parameter, which the static procedures read on WM_NCCREATE.
  m_hWnd = ::CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent,
                             hMenu, KitInstance(), this);
  DUI_ASSERT(m_hWnd != nullptr);
  return m_hWnd;
}

HWND CWindowWnd::Subclass(HWND hWnd) {
  DUI_ASSERT(::IsWindow(hWnd));
  DUI_ASSERT(m_hWnd == nullptr);
  // Fails on a dead handle or when this object already holds a window.
  if (!::IsWindow(hWnd) || m_hWnd) return nullptr;
  m_OldWndProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CWindowWnd::__ControlProc)));
  // A null return means the procedure was not replaced.
  if (!m_OldWndProc) return nullptr;
  m_bSubclassed = true;
  m_hWnd = hWnd;
  ::SetPropW(hWnd, kWndProp, this);
  return m_hWnd;
}

void CWindowWnd::Unsubclass() {
  if (!::IsWindow(m_hWnd) || !m_bSubclassed) return;
  ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OldWndProc));
  // Reset so HandleMessage no longer forwards to the restored procedure.
  m_OldWndProc = ::DefWindowProcW;
  m_bSubclassed = false;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
  if (!::IsWindow(m_hWnd)) return;
  ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal(bool bTakeFocus) {
  DUI_ASSERT(::IsWindow(m_hWnd));
  if (!::IsWindow(m_hWnd)) return 0;
  UINT nRet = 0;
  HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
  ShowWindow(true, bTakeFocus);
  // The owner stays disabled while the loop runs, which makes the window modal.
  if (hWndOwner) ::EnableWindow(hWndOwner, FALSE);
  duidispatch::ModalScope modal;
  MSG msg = {};
  // The loop ends when the window is destroyed or on WM_QUIT.
  while (::IsWindow(m_hWnd)) {
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      duidispatch::FlushIfIdle();
      OnIdle();
      continue;
    }
    // The message's own target: a key pressed in a child window gives that
    // child the command.
    if (m_hAccel && ::TranslateAcceleratorW(msg.hwnd, m_hAccel, &msg)) continue;
    if (msg.message == WM_CLOSE && msg.hwnd == m_hWnd) {
      nRet = static_cast<UINT>(msg.wParam);
      // The result comes from Close's wParam. The owner is enabled before WM_CLOSE is dispatched,
      // so it can take back activation when the window is destroyed.
      if (hWndOwner) {
        ::EnableWindow(hWndOwner, TRUE);
        ::SetFocus(hWndOwner);
      }
    }
    // Messages the paint manager handles skip the normal translate and dispatch.
    if (!CPaintManagerUI::TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (msg.message == WM_QUIT) break;
  }
  // Runs again after the loop, covering a window destroyed without WM_CLOSE.
  if (hWndOwner) {
    ::EnableWindow(hWndOwner, TRUE);
    ::SetFocus(hWndOwner);
  }
  // An enclosing modal loop must end as well.
  if (msg.message == WM_QUIT) ::PostQuitMessage(static_cast<int>(msg.wParam));
  return nRet;
}

void CWindowWnd::Close(UINT nRet) {
  if (!::IsWindow(m_hWnd)) return;
  // Posted rather than sent, so ShowModal's loop sees it and reads the result before dispatching
  // it.
  PostMessage(WM_CLOSE, static_cast<WPARAM>(nRet), 0L);
}

void CWindowWnd::CenterWindow(bool bIgnoreOwner) {
  DUI_ASSERT(::IsWindow(m_hWnd));
  if (!::IsWindow(m_hWnd)) return;
  DUI_ASSERT((::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_CHILD) == 0);
  if ((::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_CHILD) != 0) return;
  RECT rcDlg = {};
  ::GetWindowRect(m_hWnd, &rcDlg);
  int width = rcDlg.right - rcDlg.left;
  int height = rcDlg.bottom - rcDlg.top;
  // Centers over the owner unless told not to or the owner is minimized; otherwise centers over
  // the work area of the nearest monitor.
  HWND hWndCenter = bIgnoreOwner ? nullptr : ::GetWindow(m_hWnd, GW_OWNER);
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  ::GetMonitorInfoW(::MonitorFromWindow(hWndCenter ? hWndCenter : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
  RECT rcArea = mi.rcWork;
  if (hWndCenter && !::IsIconic(hWndCenter)) ::GetWindowRect(hWndCenter, &rcArea);
  // An owner spanning 100 to 500 and a 200-wide window give left 200. The result is then pulled
  // back inside the monitor's work area.
  int left = (rcArea.left + rcArea.right) / 2 - width / 2;
  int top = (rcArea.top + rcArea.bottom) / 2 - height / 2;
  if (left < mi.rcWork.left)
    left = mi.rcWork.left;
  else if (left + width > mi.rcWork.right)
    left = mi.rcWork.right - width;
  if (top < mi.rcWork.top)
    top = mi.rcWork.top;
  else if (top + height > mi.rcWork.bottom)
    top = mi.rcWork.bottom - height;
  ::SetWindowPos(m_hWnd, nullptr, left, top, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes) {
  // The same icon resource is loaded twice, at the system's large and small icon sizes; a size
  // that fails to load is skipped.
  HICON big = static_cast<HICON>(::LoadImageW(KitInstance(), MAKEINTRESOURCEW(nRes), IMAGE_ICON,
                                              ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON),
                                              LR_DEFAULTCOLOR));
  if (big) ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  HICON small = static_cast<HICON>(::LoadImageW(KitInstance(), MAKEINTRESOURCEW(nRes), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXSMICON),
                                                ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  if (small) ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  RECT rc = {};
  if (!::GetClientRect(m_hWnd, &rc)) return;
  // -1 keeps the current dimension. GetClientRect's origin is 0, so right and bottom are the width
  // and height, which AdjustWindowRectEx then grows by the frame for the current styles, without a
  // menu.
  if (cx != -1) rc.right = cx;
  if (cy != -1) rc.bottom = cy;
  ::AdjustWindowRectEx(&rc, static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Unhandled messages go to the saved procedure, which is DefWindowProcW for the kit's own class.
  return ::CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CALLBACK CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  duidispatch::Scope scope;
  CWindowWnd* pThis = nullptr;
  // WM_NCCREATE links the object: the handle is stored and the pointer goes into GWLP_USERDATA.
  // Messages that arrive before it find no object and go to DefWindowProcW.
  if (uMsg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<LPCREATESTRUCTW>(lParam);
    pThis = static_cast<CWindowWnd*>(cs->lpCreateParams);
    pThis->m_hWnd = hWnd;
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
  } else {
    pThis = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (uMsg == WM_NCDESTROY && pThis) {
      // The previous procedure sees WM_NCDESTROY first. The link is then cleared so no later
      // message reaches the object, and OnFinalMessage is the last use of pThis here, so an
      // override may free it.
      LRESULT lRes = ::CallWindowProcW(pThis->m_OldWndProc, hWnd, uMsg, wParam, lParam);
      ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
      if (pThis->m_bSubclassed) pThis->Unsubclass();
      pThis->m_hWnd = nullptr;
      pThis->OnFinalMessage(hWnd);
      return lRes;
    }
  }
  if (pThis) return pThis->HandleMessage(uMsg, wParam, lParam);
  return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::__ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  duidispatch::Scope scope;
  CWindowWnd* pThis = nullptr;
  if (uMsg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<LPCREATESTRUCTW>(lParam);
    // Same scheme as __WndProc but through a window property, leaving GWLP_USERDATA to the
    // control's own procedure.
    pThis = static_cast<CWindowWnd*>(cs->lpCreateParams);
    ::SetPropW(hWnd, kWndProp, pThis);
    pThis->m_hWnd = hWnd;
  } else {
    pThis = static_cast<CWindowWnd*>(::GetPropW(hWnd, kWndProp));
    if (uMsg == WM_NCDESTROY && pThis) {
      LRESULT lRes = ::CallWindowProcW(pThis->m_OldWndProc, hWnd, uMsg, wParam, lParam);
      if (pThis->m_bSubclassed) pThis->Unsubclass();
      ::RemovePropW(hWnd, kWndProp);
      pThis->m_hWnd = nullptr;
      pThis->OnFinalMessage(hWnd);
      return lRes;
    }
  }
  if (pThis) return pThis->HandleMessage(uMsg, wParam, lParam);
  return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
