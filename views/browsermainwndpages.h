#pragma once

#include <memory>

#include "views/mainwndhooks.h"

class Pages;

// The main window's page collection, tab strip and body bar: the browser's
// Pages, the process-wide TabWnd and CBodyBar. Made with the main window
// (before any window exists).
class BrowserMainWndPages : public MainWndPages {
 public:
  BrowserMainWndPages();
  ~BrowserMainWndPages() override;
  BrowserMainWndPages(const BrowserMainWndPages&) = delete;
  BrowserMainWndPages& operator=(const BrowserMainWndPages&) = delete;

  // Hands the frame's controls to TabWnd, and TabWnd to the pages.
  void AttachFrame(const MainWndFrameControls& controls) override;

  void Open(const std::wstring& url) override;
  Page* GetActive() override;
  bool Contains(Page* page) override;
  void Activate(Page* page) override;
  void Move(int from, int to) override;
  void Close(Page* page) override;
  void CloseAll() override;
  int Count() override;
  Page* GetAt(int index) override;
  Page* FindByOption(CControlUI* option) override;
  Page* FindByCloseButton(CControlUI* button) override;

  void Navigate(Page* page, const std::wstring& url) override;
  void GoHome(Page* page) override;
  void GoBack(Page* page) override;
  void GoForward(Page* page) override;
  void Reload(Page* page) override;
  void Stop(Page* page) override;
  void ZoomIn(Page* page) override;
  void ZoomOut(Page* page) override;
  std::wstring GetTitle(Page* page) override;
  std::wstring GetDisplayUrl(Page* page) override;
  HWND GetBodyHwnd(Page* page) override;

  void UpdateToolbar(Page* page) override;

  void OpenIeTab(const std::wstring& url) override;
  bool IsIeBodyOpen(TabIeBody* body) override;
  // IE bodies do not filter keys yet: none.
  ITranslateAccelerator* IeBodyAccelerator(TabIeBody* body) override;
  void RemoveBodyWindow(HWND browserWindow) override;

 private:
  // Never deleted while the program runs: pages may still be reached from
  // the engine's last events while the process ends.
  Pages* m_pages;
};
