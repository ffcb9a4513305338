#pragma once

// The window base of the kit. Every top-level window runs in ShowModal,
// whose loop polls the queue, calls the idle hook when it is empty, and
// translates the window's accelerator table against each message's own
// target window before the message is dispatched.

#include "platform/duilib/uidefine.h"

class CWindowWnd {
 public:
  // The virtual operations, in slot order: the idle hook comes first.
  // Called by the modal loop whenever the message queue is empty; the base
  // sleeps 10 ms, which paces the loop.
  virtual int OnIdle();
  virtual LPCTSTR GetWindowClassName() const = 0;
  virtual LPCTSTR GetSuperClassName() const;
  virtual UINT GetClassStyle() const;
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  virtual void OnFinalMessage(HWND hWnd);

  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  bool RegisterWindowClass();
  bool RegisterSuperclass();

  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc,
              HMENU hMenu = nullptr);
  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
  HWND Subclass(HWND hWnd);
  void Unsubclass();
  void ShowWindow(bool bShow = true, bool bTakeFocus = true);
  UINT ShowModal(bool bTakeFocus = true);
  // Posts WM_CLOSE carrying the result for ShowModal.
  void Close(UINT nRet = IDOK);
  void CenterWindow(bool bIgnoreOwner = false);
  void SetIcon(UINT nRes);
  void SetAccelerator(HACCEL hAccel) { m_hAccel = hAccel; }
  HACCEL GetAccelerator() const { return m_hAccel; }

  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0L);
  LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0L);
  void ResizeClient(int cx = -1, int cy = -1);

 protected:
  static LRESULT CALLBACK __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK __ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;
  WNDPROC m_OldWndProc;
  bool m_bSubclassed = false;
  HACCEL m_hAccel = nullptr;
};
