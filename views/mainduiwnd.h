#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/mainframe.h"
#include "platform/duilib/UIlib.h"
#include "views/mainwndhooks.h"

// The browser's one top-level window: caption and toolbar, tab strip,
// address and search boxes, favourites bar and the body area that holds the
// engines' windows, all from the layout "newmainwnd.xml".
//
// It receives the work other code hands to the user interface: its private
// window messages and command ids (base/windowmessages.h), the notifications
// of its controls, the topics of the message bus (drained every 200 ms) and
// the completions of the task queue (one per idle pass of its modal loop).
//
// The implementation is split by job: mainduiwnd.cpp (frame, messages,
// commands, full screen, favourites bar), mainduiwnd_notify.cpp (control
// notifications and the dialogs they open), mainduiwnd_topics.cpp (topic
// drain, idle hook, start pages) and mainduiwnd_protect.cpp (the protection
// button).
class MainDuiWnd : public WindowImplBase, public IMainFrame {
 public:
  // The browser's own parts (CreateMainWndParts).
  MainDuiWnd();
  // Given parts; every member of |parts| must be set.
  explicit MainDuiWnd(MainWndParts parts);
  ~MainDuiWnd() override;

  // The main window object: the one built last and not yet destroyed; null
  // when none.
  static MainDuiWnd* GetInstance();

  // ---- Start-up (IMainFrame) ----
  int AddStartUrl(std::wstring url) override;
  void CreateFrame() override;
  void SetAccelerator(HACCEL accel) override { CWindowWnd::SetAccelerator(accel); }
  void OpenStartPages() override;
  UINT ShowModal(bool takeFocus) override { return CWindowWnd::ShowModal(takeFocus); }

  MainWndPages* GetPages() { return m_parts.pages.get(); }
  CPaintManagerUI* GetPaintManager() { return &m_PaintManager; }
  const std::vector<std::wstring>& GetStartUrls() const { return m_startUrls; }
  bool IsFavorBarShown() const { return m_favorBar != nullptr; }
  bool IsFullScreen() const { return m_fullScreen; }

  // ---- Window states ----
  // Full screen: the active page's body covers the monitor; again: back to
  // the window's former place and state.
  void ToggleFullScreen();
  // Replaces the favourites bar with a new one at the top of the client area.
  void ShowFavorBar();
  void HideFavorBar();
  // Tooltips of the frame and toolbar buttons in the current language.
  void ApplyTooltips();

  // ---- Actions ----
  // Stores |text| among the typed searches and opens the current search
  // engine's address for it in a new tab; an empty text searches too.
  void DoSearch(std::wstring text);
  void ShowDownloadWnd(bool autoClose);
  void OnDownloadStarted();
  void ShowHistoryWnd();
  void ShowLoginWnd();
  void ShowMainMenu();
  void SyncMirrorList();

  // ---- The protection button ----
  void UpdateProtectButton();
  void OnProtectClick();
  void OnProtectRightClick();
  void ShowProtectWnd();

  // ---- The UI kit ----
  void Notify(TNotifyUI& msg) override;
  CControlUI* CreateControl(LPCTSTR pstrClass) override;

  // The main window's own timer, which drains the message bus.
  static constexpr UINT_PTR kTopicTimerId = 0;
  static constexpr UINT kTopicTimerMs = 200;

 protected:
  int OnIdle() override;
  LPCTSTR GetWindowClassName() const override { return L"ZRMainFrm"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"newmainwnd.xml"; }
  // Enter and Escape never close the main window.
  LRESULT ResponseDefaultKeyEvent(WPARAM) override { return 0; }
  LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  void OnCommand(UINT id);
  // Drains the message bus, whatever the timer.
  void OnTimer(UINT_PTR id);
  void OnWindowInit();

 private:
  // A private message (base/windowmessages.h); false for any other message.
  bool HandlePrivateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnSize(WPARAM sizeType);
  void OnClose();
  void OnFavoriteClick(CControlUI* button);
  void OnSearchEngineClick(CControlUI* button);
  void ShowProtectFailure(int result);

  // The active page, or null.
  Page* ActivePage();
  // A control's rectangle in screen coordinates; empty when it is missing.
  RECT ScreenRectOf(LPCTSTR name);
  // Starts another instance of the browser.
  void StartNewInstance(const std::wstring& parameters);

  // Topic drain helpers (mainduiwnd_topics.cpp).
  void DrainWindowOpenUrl();
  void DrainTabOpenUrl();
  void DrainTabOpenAllUrl();
  void DrainWindowOpenAllUrl();
  void DrainCopyUrl();
  void DrainShowFavorWnd();
  void DrainHideFavorBar();
  void DrainReflashFavorBar();
  void DrainShowRenameWnd();
  void DrainLogout();
  void DrainShowQrCode();

  MainWndParts m_parts;
  // The favourites bar on show (owned by its container), or null.
  CControlUI* m_favorBar = nullptr;
  std::vector<std::wstring> m_startUrls;
  bool m_fullScreen = false;
  RECT m_savedRect = {0, 0, 0, 0};
  bool m_wasMaximized = false;
  // The size type of the last WM_SIZE: the maximised place is taken once
  // per maximise.
  WPARAM m_lastSizeType = SIZE_RESTORED;
};
