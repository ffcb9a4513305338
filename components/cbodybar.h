#pragma once

#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/duilib/UIlib.h"

class IBodyBar;

// The native window that holds every engine view (each Chromium browser
// window and each IE control host) and shows exactly one of them: the active
// page's. It fills the page area of the main window (CBodyBarUI keeps it
// there). New engine windows are created as its children and adopted on the
// main thread: a Chromium browser's through the tab strip, when the engine
// client's event arrives there; an IE host's through WM_ATTACH_IE_BODY
// (WM_ATTACH_CEF_BODY likewise; wParam: the engine window), which any thread
// may post. A window of the list that is destroyed leaves it by itself.
//
// Threads. The window and everything it shows belong to the main thread
// (the thread that created the window). The list of adopted windows is
// guarded by a mutex, held only around the list itself, so that any thread
// may read it.
class CBodyBar : public CWindowWnd {
 public:
  // The process-wide body bar, created on first use without a window and
  // kept until the process ends.
  static CBodyBar* GetInstance();

  CBodyBar();
  ~CBodyBar() override;

  // Creates the window as a child of |parent|, or moves the existing one
  // there. The window is placed later by its control.
  HWND CreateIn(HWND parent);

  // Adopts an engine window: makes it a child, puts it in the list once and
  // sizes it to the client area. A window that is not the one shown is
  // hidden, so the selected page stays the only one on screen.
  void AttachWindow(HWND window);
  void AddBody(IBodyBar* body);
  // Shows |body|'s window, alone, on top. A body whose window does not exist
  // yet waits as the pending body until its window is adopted (only the
  // latest one waits).
  void SelectBody(IBodyBar* body);
  void ShowIfPending(HWND window);
  // Takes |window| out of the list; true when it was there.
  bool RemoveWindow(HWND window);
  // Takes the body's window out and shows the last adopted window instead;
  // the result of the placement, 0 when there was nothing to do.
  int RemoveBody(IBodyBar* body);
  // Forgets |body| as the pending one: called before a body goes, so that
  // nothing is ever asked of it afterwards.
  void ForgetBody(IBodyBar* body);

  std::vector<HWND> GetWindows();
  HWND GetCurrentWindow() const { return m_currentWindow; }
  IBodyBar* GetPendingBody() const { return m_pendingBody; }

 protected:
  LPCTSTR GetWindowClassName() const override { return L"Body_Bar"; }
  UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  // The message map: true when the message was handled (|result| then is
  // its answer).
  bool ProcessWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  LRESULT OnAttachBody(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

  bool RegisterBodyBarClass();
  RECT ClientRect() const;
  // Puts |window| in the list once (under the mutex) and sizes it.
  void Adopt(HWND window);
  void EraseWindow(HWND window, bool* found);

  std::mutex m_mutex;
  std::vector<HWND> m_windows;  // guarded by m_mutex
  // Main thread only.
  IBodyBar* m_pendingBody = nullptr;
  HWND m_currentWindow = nullptr;
};
