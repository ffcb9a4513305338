#pragma once

#include "views/mainwndhooks.h"

// The parts of the main window that the browser does not have yet. They keep
// the window usable on its own: no pages, the kit's own controls for the
// layout's custom tags, and no dialogs (the system message box stands in
// for the skinned one).

class StandInPages : public MainWndPages {
 public:
  void AttachFrame(const MainWndFrameControls&) override {}
  void Open(const std::wstring&) override {}
  Page* GetActive() override { return nullptr; }
  bool Contains(Page*) override { return false; }
  void Activate(Page*) override {}
  void Move(int, int) override {}
  void Close(Page*) override {}
  // Nothing to close: the window closes and the application shuts down.
  void CloseAll() override {}
  int Count() override { return 0; }
  Page* GetAt(int) override { return nullptr; }
  Page* FindByOption(CControlUI*) override { return nullptr; }
  Page* FindByCloseButton(CControlUI*) override { return nullptr; }
  void Navigate(Page*, const std::wstring&) override {}
  void GoHome(Page*) override {}
  void GoBack(Page*) override {}
  void GoForward(Page*) override {}
  void Reload(Page*) override {}
  void Stop(Page*) override {}
  void ZoomIn(Page*) override {}
  void ZoomOut(Page*) override {}
  std::wstring GetTitle(Page*) override { return std::wstring(); }
  std::wstring GetDisplayUrl(Page*) override { return std::wstring(); }
  HWND GetBodyHwnd(Page*) override { return nullptr; }
  void UpdateToolbar(Page*) override {}
  void OpenIeTab(const std::wstring&) override {}
  bool IsIeBodyOpen(TabIeBody*) override { return false; }
  ITranslateAccelerator* IeBodyAccelerator(TabIeBody*) override { return nullptr; }
  void RemoveBodyWindow(HWND) override {}
};

class StandInWindows : public MainWndWindows {
 public:
  CControlUI* CreateAddressEdit() override;
  CControlUI* CreateBodyBar() override;
  CControlUI* CreateFavorBar(CPaintManagerUI* manager) override;
  INotifyUI* FavorBarNotifier(CControlUI*) override { return nullptr; }
  void CloseFavorBarMenus(CControlUI*) override {}
  void ShowDownloadWnd(POINT, bool) override {}
  void ShowHistoryWnd(POINT) override {}
  void ShowLoginWnd(HWND) override {}
  void ShowMainMenu(HWND, POINT) override {}
  void ShowProtectWnd(HWND, POINT) override {}
  void ShowFavorWnd(HWND, const std::wstring&, const std::wstring&, POINT) override {}
  std::wstring ShowRenameWnd(HWND, const std::wstring& title, POINT) override { return title; }
  int ShowSearchEngineWnd(POINT) override { return -1; }
  bool ShowMessageBox(HWND parent, const std::wstring& text, bool showCancel) override;
  void SetFirstWndCloseFlag() override {}
  void StartNewInstance(const std::wstring& parameters) override;
};
