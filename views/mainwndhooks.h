#pragma once

#include <windows.h>

#include <memory>
#include <string>

// The parts of the browser that the main window drives but does not build:
// the page collection with its pages, the tab strip controller and the body
// bar; the dialogs, menus and custom controls of the skin; and the account
// and mirror-list services. The main window reaches each through one small
// interface, so that every part can be supplied (and tests can stand in for
// it) without the window knowing its classes.

class CControlUI;
class CPaintManagerUI;
class INotifyUI;
class ITranslateAccelerator;
class Page;       // one tab's model
class TabIeBody;  // the body of an IE tab

// The controls of the main window's layout that the tab strip controller
// keeps, found by name once the window exists.
struct MainWndFrameControls {
  CControlUI* tabBar = nullptr;         // "browser_tabhead"
  CControlUI* addButton = nullptr;      // "browser_tabadd"
  CControlUI* homeButton = nullptr;     // "home_go"
  CControlUI* backButton = nullptr;     // "back_btn"
  CControlUI* forwardButton = nullptr;  // "forward_btn"
  CControlUI* refreshButton = nullptr;  // "refresh_btn"
  CControlUI* stopButton = nullptr;     // "stop_btn"
  CControlUI* addressEdit = nullptr;    // "AddressEdit"
  CControlUI* favorButton = nullptr;    // "favor_btn"
  CControlUI* protectButton = nullptr;  // "protect_btn"
  CControlUI* protectIcon = nullptr;    // "protect_icon"
  CControlUI* httpsIcon = nullptr;      // "https_icon"
  CControlUI* bodyBar = nullptr;        // "body_bar"
};

// The page collection (Pages) with its pages (Page), the tab strip and
// toolbar controller (TabWnd) and the tab-body container (CBodyBar). Page
// pointers are the collection's own; the main window only passes them back.
class MainWndPages {
 public:
  virtual ~MainWndPages() = default;

  // Hands the frame's controls to TabWnd and TabWnd to the collection.
  virtual void AttachFrame(const MainWndFrameControls& controls) = 0;

  // ---- The collection ----
  // Opens |url| in a new tab.
  virtual void Open(const std::wstring& url) = 0;
  // The active page; null when there is none.
  virtual Page* GetActive() = 0;
  // Whether |page| is one of the open pages (a pointer that arrived in a
  // posted message may belong to a page closed meanwhile).
  virtual bool Contains(Page* page) = 0;
  virtual void Activate(Page* page) = 0;
  virtual void Move(int from, int to) = 0;
  virtual void Close(Page* page) = 0;
  // Closes every page, ends an open VPN connection and ends the process.
  virtual void CloseAll() = 0;
  virtual int Count() = 0;
  virtual Page* GetAt(int index) = 0;
  // The page of a tab's option or close button; null when none.
  virtual Page* FindByOption(CControlUI* option) = 0;
  virtual Page* FindByCloseButton(CControlUI* button) = 0;

  // ---- One open page ----
  virtual void Navigate(Page* page, const std::wstring& url) = 0;
  virtual void GoHome(Page* page) = 0;
  virtual void GoBack(Page* page) = 0;
  virtual void GoForward(Page* page) = 0;
  virtual void Reload(Page* page) = 0;
  virtual void Stop(Page* page) = 0;
  virtual void ZoomIn(Page* page) = 0;
  virtual void ZoomOut(Page* page) = 0;
  virtual std::wstring GetTitle(Page* page) = 0;
  virtual std::wstring GetDisplayUrl(Page* page) = 0;
  // The window of the page's active body; null when it has none.
  virtual HWND GetBodyHwnd(Page* page) = 0;

  // ---- Tab strip and toolbar ----
  // Brings the toolbar in step with |page| (may be null).
  virtual void UpdateToolbar(Page* page) = 0;

  // ---- Tab bodies ----
  // Opens |url| in a new IE tab inside the body bar.
  virtual void OpenIeTab(const std::wstring& url) = 0;
  // Whether |body| belongs to an open page.
  virtual bool IsIeBodyOpen(TabIeBody* body) = 0;
  // The part of |body| that sees the keys first.
  virtual ITranslateAccelerator* IeBodyAccelerator(TabIeBody* body) = 0;
  // Takes a closed browser's window out of the body bar.
  virtual void RemoveBodyWindow(HWND browserWindow) = 0;
};

// The windows the main window opens and the custom controls of its layout.
// Every dialog is created, placed as its launcher says, run with ShowModal
// (true) and destroyed before the call returns. Points are screen
// coordinates.
class MainWndWindows {
 public:
  virtual ~MainWndWindows() = default;

  // ---- Custom tags of the layout; null lets the kit use its own control ----
  virtual CControlUI* CreateAddressEdit() = 0;  // "AddressEdit"
  virtual CControlUI* CreateBodyBar() = 0;      // "BodyBar"
  // A new favourites bar that builds its own items, given |manager|.
  virtual CControlUI* CreateFavorBar(CPaintManagerUI* manager) = 0;
  // The bar's notification receiver (null when it has none) and its menus.
  virtual INotifyUI* FavorBarNotifier(CControlUI* bar) = 0;
  virtual void CloseFavorBarMenus(CControlUI* bar) = 0;

  // ---- Dialogs ----
  // Downloads window "download_dialog", no parent, its right edge at
  // |rightTop|.x and its top at |rightTop|.y; |autoClose| lets it close
  // itself.
  virtual void ShowDownloadWnd(POINT rightTop, bool autoClose) = 0;
  // Clear-data window "empty_history_list", no parent, placed as above.
  virtual void ShowHistoryWnd(POINT rightTop) = 0;
  // Login window "login_dialog", owned by |mainWnd|, centred on it.
  virtual void ShowLoginWnd(HWND mainWnd) = 0;
  // Main menu "option_dialog", no parent but told |mainWnd|, its top-left
  // corner at |topLeft|.
  virtual void ShowMainMenu(HWND mainWnd, POINT topLeft) = 0;
  // Protection panel "protect_dialog", owned by |mainWnd|, placed as the
  // downloads window.
  virtual void ShowProtectWnd(HWND mainWnd, POINT rightTop) = 0;
  // Add-favourite window "add_favor", owned by |mainWnd|, starting with
  // |title| and |url|, placed as the downloads window.
  virtual void ShowFavorWnd(HWND mainWnd, const std::wstring& title, const std::wstring& url,
                            POINT rightTop) = 0;
  // Rename window "rename_favor", owned by |mainWnd|, starting with |title|,
  // placed as the downloads window; the title it ends with.
  virtual std::wstring ShowRenameWnd(HWND mainWnd, const std::wstring& title, POINT rightTop) = 0;
  // Search-engine chooser "search_engine", no parent, its top-left corner at
  // |leftTop|; the chosen engine's index (0 to 3), negative when none.
  virtual int ShowSearchEngineWnd(POINT leftTop) = 0;
  // The skinned message box; true only for its confirm button.
  virtual bool ShowMessageBox(HWND parent, const std::wstring& text, bool showCancel) = 0;
  // Tells the start-up splash that the main window is ready.
  virtual void SetFirstWndCloseFlag() = 0;

  // ---- Another browser instance ----
  // Starts the browser's own executable with |parameters| (may be empty).
  virtual void StartNewInstance(const std::wstring& parameters) = 0;
};

// The account and protection services the toolbar's protection button and
// the window's start use (AccountSession, DomainListManager). Results as the
// services give them: negative on failure, -3 for a refused VPN.
class MainWndServices {
 public:
  virtual ~MainWndServices() = default;

  virtual bool RestoreLogin() = 0;
  virtual bool CanSelectNode() = 0;
  virtual bool IsConnected() = 0;
  virtual bool IsProxyApplied() = 0;
  virtual int FetchNodeList() = 0;
  virtual int ConnectFirstNode() = 0;
  virtual int ConnectAnonymous() = 0;
  virtual int CancelConnection() = 0;
  virtual int CancelAnonymousConnection() = 0;
  virtual int ApplyProxy() = 0;
  virtual int RemoveProxy() = 0;
  // One synchronisation of the domain mirror list with the web service.
  virtual int SyncMirrorList() = 0;
};

struct MainWndParts {
  std::unique_ptr<MainWndPages> pages;
  std::unique_ptr<MainWndWindows> windows;
  std::unique_ptr<MainWndServices> services;
};

// The parts of the real browser (views/mainwndparts.cpp): where a part is
// not built yet, a stand-in that does nothing visible.
MainWndParts CreateMainWndParts();
