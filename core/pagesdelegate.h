#pragma once

#include <windows.h>

#include <string>

class INotifyIcon;
class TabIeBody;

// What the pages ask of the rest of the browser: new engine views, favicons,
// and the end of the program. The pages call these and nothing else outside
// the page model and the tab strip, so that the program uses the real parts
// and tests can stand in for them (SetPagesDelegate). Main thread only.
class PagesDelegate {
 public:
  virtual ~PagesDelegate() = default;

  // ---- New tabs ----
  // A new Chromium browser as a child of |parent|; its page arrives later,
  // when the engine has created it.
  virtual void CreateCefBrowser(HWND parent, const std::wstring& url) = 0;
  // A new IE tab as a child of |parent|; its page exists when this returns.
  virtual TabIeBody* CreateIeTab(HWND parent, const std::wstring& url) = 0;

  // ---- Favicons ----
  virtual void AddIconListener(INotifyIcon* listener) = 0;
  // Takes out every occurrence of |listener|.
  virtual void RemoveIconListener(INotifyIcon* listener) = 0;
  // Loads |iconUrl|; the listeners hear of it when it is ready.
  virtual void RequestIcon(const std::wstring& iconUrl) = 0;

  // ---- The end ----
  // The last page has closed: the engine shuts down once its last browser
  // has closed, and then the main loop ends.
  virtual void ShutdownAndQuit() = 0;
  // The main window closes with its pages: an open VPN connection is ended
  // and the process ends at once.
  virtual void EndProcess() = 0;
};

// The process-wide delegate. Never null: until one is set, the browser's
// own parts stand behind it.
PagesDelegate* GetPagesDelegate();
// Not owned; it must outlive the pages. Null restores the browser's own.
void SetPagesDelegate(PagesDelegate* delegate);
