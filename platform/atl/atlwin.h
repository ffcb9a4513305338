#pragma once

// Windows as C++ objects: CWindow wraps a handle, CWindowImpl<T> creates a
// window of a class of its own and routes its messages to T's message map
// (BEGIN_MSG_MAP ... END_MSG_MAP). A handler clears its bHandled flag to let
// the message go on to default processing.

#include <windows.h>

#include "platform/atl/atlbase.h"

// A window handle and the calls made on it; owns nothing.
class CWindow {
 public:
  CWindow(HWND window = nullptr) : m_hWnd(window) {}

  operator HWND() const { return m_hWnd; }
  void Attach(HWND window) { m_hWnd = window; }
  HWND Detach() {
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    return window;
  }

  BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
  BOOL DestroyWindow() { return ::DestroyWindow(m_hWnd); }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL GetClientRect(RECT* rect) const { return ::GetClientRect(m_hWnd, rect); }
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }

  // The rectangle that lets the system place a window.
  static RECT rcDefault;

  HWND m_hWnd;
};

// What a window's message map answers.
class CMessageMap {
 public:
  // True when the message was handled; *lResult is then its result.
  virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD dwMsgMapID) = 0;

 protected:
  ~CMessageMap() = default;
};

#define BEGIN_MSG_MAP(theClass)                                                                   \
 public:                                                                                          \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                            DWORD dwMsgMapID = 0) override {                                      \
    BOOL bHandled = TRUE;                                                                         \
    (void)hWnd;                                                                                   \
    (void)bHandled;                                                                               \
    if (dwMsgMapID != 0) return FALSE;

// func: LRESULT func(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled).
#define MESSAGE_HANDLER(msg, func)                  \
  if (uMsg == (msg)) {                              \
    bHandled = TRUE;                                \
    lResult = func(uMsg, wParam, lParam, bHandled); \
    if (bHandled) return TRUE;                      \
  }

#define CHAIN_MSG_MAP(theChainClass) \
  if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

#define END_MSG_MAP() \
  return FALSE;       \
  }

// The window class of a CWindowImpl, registered on first use.
struct CWndClassInfo {
  // Registers the class once; the atom, 0 on failure.
  ATOM Register();

  WNDCLASSEXW m_wc;
  ATOM m_atom;
  wchar_t m_szAutoName[32];
};

// Names the window class of a CWindowImpl (null: a generated name).
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                                  \
  static CWndClassInfo& GetWndClassInfo() {                                                               \
    static CWndClassInfo wc = {                                                                           \
        {sizeof(WNDCLASSEXW), static_cast<UINT>(style), StartWindowProc, 0, 0, nullptr, nullptr, nullptr, \
         reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((bkgnd) + 1)), nullptr, WndClassName, nullptr},    \
        0,                                                                                                \
        L""};                                                                                             \
    return wc;                                                                                            \
  }

#define DECLARE_WND_CLASS(WndClassName) \
  DECLARE_WND_CLASS_EX(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

// The window property that leads from a window to its object.
const wchar_t* AtlWindowObjectProperty();

// The message routing shared by every CWindowImpl over the window type TBase.
template <class TBase = CWindow>
class CWindowImplBaseT : public TBase, public CMessageMap {
 public:
  CWindowImplBaseT() = default;
  // A window that outlives its object no longer reaches it.
  virtual ~CWindowImplBaseT() {
    if (this->m_hWnd && ::GetPropW(this->m_hWnd, AtlWindowObjectProperty()) == this)
      ::RemovePropW(this->m_hWnd, AtlWindowObjectProperty());
  }
  CWindowImplBaseT(const CWindowImplBaseT&) = delete;
  CWindowImplBaseT& operator=(const CWindowImplBaseT&) = delete;

  // The procedure the window runs once it knows its object.
  virtual WNDPROC GetWindowProc() { return WindowProc; }
  // The window is gone (after WM_NCDESTROY); the object may delete itself.
  virtual void OnFinalMessage(HWND) {}

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(this->m_hWnd, message, wParam, lParam);
  }
  // The message being handled; null outside a handler.
  const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

  static LRESULT CALLBACK StartWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  HWND Create(HWND parent, const RECT* rect, LPCWSTR name, DWORD style, DWORD exStyle, HMENU menuOrId,
              ATOM atom, LPVOID param);

 private:
  const MSG* m_pCurrentMsg = nullptr;
  bool m_destroyPending = false;
};

template <class TBase>
LRESULT CALLBACK CWindowImplBaseT<TBase>::StartWindowProc(HWND window, UINT message, WPARAM wParam,
                                                          LPARAM lParam) {
  auto* self = static_cast<CWindowImplBaseT<TBase>*>(_Module.ExtractCreateWndData());
  if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
  self->m_hWnd = window;
  ::SetPropW(window, AtlWindowObjectProperty(), self);
  WNDPROC proc = self->GetWindowProc();
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  return proc(window, message, wParam, lParam);
}

template <class TBase>
LRESULT CALLBACK CWindowImplBaseT<TBase>::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam) {
  auto* self = static_cast<CWindowImplBaseT<TBase>*>(::GetPropW(window, AtlWindowObjectProperty()));
  if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
  MSG current = {window, message, wParam, lParam, 0, {0, 0}};
  const MSG* outer = self->m_pCurrentMsg;
  self->m_pCurrentMsg = &current;
  LRESULT result = 0;
  if (!self->ProcessWindowMessage(window, message, wParam, lParam, result, 0))
    result = ::DefWindowProcW(window, message, wParam, lParam);
  self->m_pCurrentMsg = outer;
  if (message == WM_NCDESTROY) {
    ::RemovePropW(window, AtlWindowObjectProperty());
    self->m_destroyPending = true;
  }
  // A window destroyed inside one of its own handlers is finished when the
  // outermost handler returns, so that no handler runs on a deleted object.
  if (self->m_destroyPending && !outer) {
    self->m_destroyPending = false;
    self->m_hWnd = nullptr;
    self->OnFinalMessage(window);
  }
  return result;
}

template <class TBase>
HWND CWindowImplBaseT<TBase>::Create(HWND parent, const RECT* rect, LPCWSTR name, DWORD style, DWORD exStyle,
                                     HMENU menuOrId, ATOM atom, LPVOID param) {
  if (!atom || this->m_hWnd) return nullptr;
  const RECT& place = rect ? *rect : CWindow::rcDefault;
  _Module.AddCreateWndData(this);
  HWND window = ::CreateWindowExW(exStyle, MAKEINTATOM(atom), name, style, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, parent, menuOrId,
                                  _Module.GetModuleInstance(), param);
  // A window that never got a first message leaves its object waiting.
  if (!window) _Module.RemoveCreateWndData(this);
  return window;
}

// A window of T's own class (DECLARE_WND_CLASS in T names it) whose messages
// go to T's message map.
template <class T, class TBase = CWindow>
class CWindowImpl : public CWindowImplBaseT<TBase> {
 public:
  static CWndClassInfo& GetWndClassInfo() {
    static CWndClassInfo wc = {{sizeof(WNDCLASSEXW), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                CWindowImplBaseT<TBase>::StartWindowProc, 0, 0, nullptr, nullptr, nullptr,
                                reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, nullptr, nullptr},
                               0,
                               L""};
    return wc;
  }

  // The window, or null when it could not be made (its WM_CREATE said -1).
  HWND Create(HWND parent, const RECT* rect = nullptr, LPCWSTR name = nullptr, DWORD style = 0,
              DWORD exStyle = 0, HMENU menuOrId = nullptr, LPVOID param = nullptr) {
    ATOM atom = T::GetWndClassInfo().Register();
    return CWindowImplBaseT<TBase>::Create(parent, rect, name, style, exStyle, menuOrId, atom, param);
  }
};
