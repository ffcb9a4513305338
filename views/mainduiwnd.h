#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/downloadmanager.h"
#include "core/mainframe.h"
#include "platform/duilib/UIlib.h"

class FavorBar;
class Page;
class Pages;
class TabIeBody;
class TabWnd;

// The browser's one top-level window: caption and toolbar, tab strip,
// address and search boxes, favourites bar and the body area that holds the
// engines' windows, all from the layout "newmainwnd.xml".
//
// It receives the work other code hands to the user interface: its private
// window messages and command ids (base/windowmessages.h), the notifications
// of its controls, the topics of the message bus (drained every 200 ms) and
// the completions of the task queue (one per idle pass of its modal loop).
// A button, a command id and a private message that ask for the same thing
// reach one action through one table (mainduiwnd_actions.cpp). It also asks
// the download manager's questions, in boxes it owns.
//
// The implementation is split by job: mainduiwnd.cpp (frame, messages,
// full screen, favourites bar), mainduiwnd_actions.cpp (the action table and
// the actions with their dialogs), mainduiwnd_topics.cpp (topic drain, idle
// hook, start pages) and mainduiwnd_protect.cpp (the protection button).
class MainDuiWnd : public WindowImplBase, public IMainFrame, public DownloadDelegate {
 public:
  // Creates the page collection and takes the process-wide tab strip
  // controller; the window itself comes with CreateFrame. The object becomes
  // the process-wide main window.
  MainDuiWnd();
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

  // The page collection (never deleted) and the tab strip controller.
  Pages* GetPages() { return m_pages; }
  TabWnd* GetTabWnd() { return m_tabWnd; }
  CPaintManagerUI* GetPaintManager() { return &m_PaintManager; }
  const std::vector<std::wstring>& GetStartUrls() const { return m_startUrls; }
  bool IsFavorBarShown() const { return m_favorBar != nullptr; }
  bool IsFullScreen() const { return m_fullScreen; }

  // ---- The download manager's questions (DownloadDelegate) ----
  // The system's Save dialog, owned by this window, for any file type,
  // asking before an existing file is replaced.
  std::wstring ChooseTarget(const std::wstring& suggestedName) override;
  // The skinned message box, owned by this window.
  bool Confirm(const std::wstring& text, bool showCancel) override;

  // ---- Window states ----
  // Full screen: the active page's body covers the monitor, the window in
  // the topmost band while it is the active window; again: back to the
  // window's former place and state.
  void ToggleFullScreen();
  // Replaces the favourites bar with a new one at the top of the client area.
  void ShowFavorBar();
  void HideFavorBar();
  // Tooltips of the frame and toolbar buttons (the protection button's
  // included) in the current language.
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
  // The panel, told the result of the node list fetch before it.
  void ShowProtectWnd(int nodeListResult);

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

  // A command id (WM_COMMAND with code 1).
  void OnCommand(UINT id);
  // Drains the message bus, whatever the timer.
  void OnTimer(UINT_PTR id);
  void OnWindowInit();

 private:
  // A favourites bar listening to the window's notifications.
  FavorBar* NewFavorBar();
  // What asked for an action: the control that sent a notification (null
  // for a command or a message) and a message's parameters.
  struct Request {
    CControlUI* sender;
    WPARAM wParam;
    LPARAM lParam;
  };
  // One row of the action table: the notification of a control, the command
  // id and the private message that ask for the action (each may be
  // absent: null, 0, 0).
  struct Action {
    const wchar_t* notification;
    const wchar_t* control;
    UINT command;
    UINT message;
    void (*run)(MainDuiWnd& wnd, const Request& request);
  };
  // The action table (mainduiwnd_actions.cpp) and its lookups; null when
  // nothing answers.
  static const std::vector<Action>& Actions();
  static const Action* FindNotification(const std::wstring& type, const std::wstring& control);
  static const Action* FindCommand(UINT id);
  static const Action* FindMessage(UINT message);

  // A private message (base/windowmessages.h); false for any other message.
  bool HandlePrivateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnSize(WPARAM sizeType);
  void OnClose();
  // Full screen keeps the window in front of the others only while it is
  // the active window: a window that takes the activation from it (a dialog
  // of the browser's own, another browser window, a program the browser
  // started) shows in front of it and gets the keys. |other| is the window
  // taking or giving up the activation, null when the system does not say.
  void OnActivate(WORD state, HWND other);

  // ---- Actions with parameters (mainduiwnd_actions.cpp) ----
  void OpenNewTab();
  void CloseActiveTab();
  void OnTabOptionClick(CControlUI* option);
  void OnTabCloseClick(CControlUI* button);
  // Runs |operation| on the active page, when there is one.
  void OnActivePage(int (Page::*operation)());
  // The private messages with parameters; each deletes the heap object it
  // was given.
  void OnMoveTab(const Request& request);
  void OnNavigateUrl(const Request& request);
  void OnDoSearch(const Request& request);
  void OnOpenIeUrl(const Request& request);
  void OnAddIeAccelerator(const Request& request);
  void OnRemoveIeAccelerator(const Request& request);
  void OnFavoriteClick();
  // After the favourites may have changed: the star shows whether |url| is
  // a favourite (set to the reverse when |starClicked|: the star toggles
  // itself after its click), and a favourites bar on show shows them as
  // they are.
  void ShowFavorites(const std::wstring& url, bool starClicked);
  void OnSearchEngineClick();
  void SearchFromSearchBox();
  void StartNewWindow();
  void ShowProtectFailure(int result);

  // The active page, or null.
  Page* ActivePage();
  // A control's rectangle in screen coordinates; empty when it is missing.
  RECT ScreenRectOf(LPCTSTR name);

  // One bus topic that the timer drains and what it does with one payload
  // of it, which it owns.
  struct TopicDrain {
    const wchar_t* topic;
    void (*handle)(MainDuiWnd& wnd, void* payload);
  };
  // The drained topics, in the order each tick drains them
  // (mainduiwnd_topics.cpp).
  static const std::vector<TopicDrain>& TopicDrains();
  // Opens each address in a new tab, in order.
  void OpenAll(const std::vector<std::wstring>& urls);
  // The add-favourite window for |url|, under the favourite button; what
  // it stored shows at once.
  void ShowFavorWndFromBus(const std::wstring& url);
  // The rename window for a stored favourite; a changed title is saved and
  // the favourites bar refreshed on a later drain.
  void RenameFavorite(int id);
  // Reloads the pages whose address is a user-centre page.
  void ReloadUserCentrePages();

  // Never deleted: the engine's last events may still reach the pages while
  // the process ends.
  Pages* m_pages;
  TabWnd* m_tabWnd;
  // The favourites bar on show (owned by its container), or null.
  FavorBar* m_favorBar = nullptr;
  std::vector<std::wstring> m_startUrls;
  bool m_fullScreen = false;
  // The key of the protection button's tooltip for the state it shows.
  std::wstring m_protectTipKey;
  RECT m_savedRect = {0, 0, 0, 0};
  bool m_wasMaximized = false;
  // The size type of the last WM_SIZE: the maximised place is taken once
  // per maximise.
  WPARAM m_lastSizeType = SIZE_RESTORED;
};
