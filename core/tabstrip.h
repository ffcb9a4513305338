#pragma once

#include <windows.h>

#include "core/listener.h"

class CContainerUI;
class COptionUI;
class CControlUI;
class IBodyBar;
class Page;

// The page model's view of the tab strip. The strip's controls live in the
// user interface; the pages reach them only through these two interfaces,
// which the tab control (Tab) and the tab strip and toolbar controller
// (TabWnd) implement. Main thread only.

// One tab: a container of four parts, each an option of its own group.
class ITab {
 public:
  // The selection background: the part a click on the tab hits.
  virtual COptionUI* GetOption() = 0;
  // The favicon.
  virtual COptionUI* GetIcon() = 0;
  // The title; its "text" attribute is the page's title.
  virtual COptionUI* GetLabel() = 0;
  virtual COptionUI* GetCloseBtn() = 0;
  // The tab itself as an item of the tab bar.
  virtual CControlUI* GetControl() = 0;
  // Puts the default favicon images back.
  virtual void SetDefaultIcon() = 0;

 protected:
  ~ITab() = default;
};

// The tab strip and toolbar controller; also the one listener of the active
// page's navigation list. Besides the pages' own calls it takes what the
// engine client reports and cannot carry out in the core layer itself: an
// engine window that opens or closes, and a toolbar to refresh.
class ITabStrip : public IListener<TabWndListenData> {
 public:
  // A new tab with its four parts, not yet in the bar; InsertTab adds it and
  // RemoveTab destroys it.
  virtual ITab* CreateTab() = 0;
  // Adds the page's tab to the bar in front of the add button (an index out
  // of range means there).
  virtual void InsertTab(Page* page, int index) = 0;
  // Takes the page's tab out of the bar and destroys it; 0.
  virtual int RemoveTab(Page* page) = 0;
  // Shows the page's tab as selected, its body in the body bar and its
  // state in the toolbar. Null does nothing.
  virtual void SelectTab(Page* page) = 0;
  // The container of the tabs, whose last item is the add button.
  virtual CContainerUI* GetTabBar() = 0;
  // The window that every engine view is a child of (the body bar).
  virtual HWND GetBodyBarWindow() = 0;
  // A Chromium browser's window exists for |body|: the body bar adopts it,
  // and shows it when its page is the one selected meanwhile.
  virtual void OnBodyWindowCreated(HWND window, IBodyBar* body) = 0;
  // An engine window has closed: the body bar forgets it (before its body
  // goes).
  virtual void OnBodyWindowClosed(HWND window) = 0;
  // Brings the toolbar in step with |page|; nothing happens unless it is
  // the active page.
  virtual void UpdateToolbar(Page* page) = 0;

 protected:
  ~ITabStrip() = default;
};
