#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/pagesaves.h"

class CControlUI;
class ITabStrip;
class Page;
class TabCefBody;
class TabIeBody;

// The collection of all open tabs. It makes each Page with its tab control,
// keeps the pages in display order and in the order they became active,
// finds the page of a clicked tab, moves, activates and closes pages, picks
// the page that becomes active after a close, and ends the program when the
// last tab closes. It drives the tab strip through TabWnd, which it keeps
// listening to the active page's navigation list.
//
// One per process, made by the main window. Main thread only: what the
// engine reports reaches it there, keyed by browser id.
class Pages {
 public:
  // Becomes the process-wide collection.
  Pages();
  virtual ~Pages();
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  // The process-wide collection; null before the main window made it.
  static Pages* GetInstance();

  // The tab strip and toolbar controller (not owned).
  void SetTabWnd(ITabStrip* tabWnd) { m_tabWnd = tabWnd; }
  ITabStrip* GetTabWnd() const { return m_tabWnd; }

  int Count() const { return static_cast<int>(m_tabs.size()); }
  // |i| taken round the number of pages (-1 is the last); -1 when there are
  // none.
  int WrapIndex(int i) const;
  // The page at WrapIndex(i); null when there are none.
  Page* GetAt(int i) const;
  Page* GetLast() const;
  Page* GetActive() const;
  // Whether |page| is open. A page pointer that travelled in a posted
  // message may belong to a page closed meanwhile.
  bool Contains(const Page* page) const;
  // The page of a tab's option or close button; null when none.
  Page* FindByOption(CControlUI* option) const;
  Page* FindByCloseButton(CControlUI* button) const;
  // The pages in the order they became active, the active one last.
  const std::vector<Page*>& GetActivationHistory() const { return m_history; }

  // Opens |url| as it stands in a new tab of the engine it needs; the mirror
  // is loaded in place of a mirrored address. A Chromium tab arrives once
  // the engine has created its browser.
  void Open(const std::wstring& url);
  // A tab and a page for a new body, added at the end and made active.
  Page* CreateCefPage(TabCefBody* body);
  Page* CreateIePage(TabIeBody* body);

  // Inserts |page| (at the end when |index| is negative), makes it active and
  // selects its tab.
  void Add(Page* page, int index);
  void Insert(Page* page, int index);
  // Makes an open page the active one.
  void Activate(Page* page);
  void ActivateAt(int i);
  // Moves the page at |from| to |to| (both taken round the number of
  // pages), in the collection and in the tab bar, and selects its tab.
  void Move(int from, int to);
  // Closes an open page and deletes it; the page active before it becomes
  // active again. The last close shuts the engine down once its browser has
  // closed, and then ends the main loop (WM_QUIT). 0.
  int Close(Page* page);
  int CloseAt(int i);
  // The main window closes: closes every page, shuts the engine down (once
  // its browsers have closed), runs the end steps (RunEndSteps: the VPN
  // connection ends, the task queue stops, the browsing data the user asked
  // to clear at exit goes) and ends the process. 0 when the process goes on.
  int CloseAll();

  // The window every engine view is a child of; null without a tab strip.
  HWND BodyBarWindow() const;

  // The saves of pages running in the background. They use the engine's
  // cookie store, so they end before the engine shuts down: the last page's
  // close and CloseAll end them first.
  PageSaves& Saves() { return m_saves; }

 private:
  // Takes |page| out of the tab strip and of every container.
  void Remove(Page* page);
  void Follow(Page* page);

  std::vector<Page*> m_tabs;
  std::vector<Page*> m_history;
  std::map<CControlUI*, Page*> m_options;
  std::map<CControlUI*, Page*> m_closeButtons;
  ITabStrip* m_tabWnd = nullptr;
  // Pages closed by CloseAll, kept until the process ends.
  std::vector<std::unique_ptr<Page>> m_closed;
  PageSaves m_saves;
};
