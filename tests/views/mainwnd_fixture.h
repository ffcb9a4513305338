#pragma once

// A real main window built from the shipped skin, with recording stand-ins
// for the parts it drives (pages, dialogs, account services), a real
// database in a temporary folder and the shipped language files.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/platform/temp_dir.h"
#include "views/mainduiwnd.h"

// One page of the recording page collection.
struct FakePage {
  std::wstring name;
  std::wstring title;
  std::wstring displayUrl;
  HWND body = nullptr;
};

// Pages are handed to the window as the opaque Page pointers it passes back.
inline Page* AsPage(FakePage* page) {
  return reinterpret_cast<Page*>(page);
}

// An IE body's key filter: counts the keys it sees.
class FakeIeAccelerator : public ITranslateAccelerator {
 public:
  int seen = 0;
  LRESULT TranslateAccelerator(MSG*) override {
    ++seen;
    return S_FALSE;
  }
};

struct FakeIeBody {
  FakeIeAccelerator accelerator;
  bool open = true;
};

inline TabIeBody* AsIeBody(FakeIeBody* body) {
  return reinterpret_cast<TabIeBody*>(body);
}

using CallLog = std::vector<std::wstring>;

class FakePages : public MainWndPages {
 public:
  explicit FakePages(CallLog* log) : m_log(log) {}

  std::vector<FakePage*> pages;  // not owned
  FakePage* active = nullptr;
  MainWndFrameControls frame;
  bool frameAttached = false;
  std::vector<std::pair<CControlUI*, FakePage*>> options, closeButtons;
  // Runs inside CloseAll, before anything else (the real one ends the process).
  std::function<void()> onCloseAll;

  void AttachFrame(const MainWndFrameControls& controls) override {
    frame = controls;
    frameAttached = true;
  }
  void Open(const std::wstring& url) override { Add(L"Open " + url); }
  Page* GetActive() override { return AsPage(active); }
  bool Contains(Page* page) override;
  void Activate(Page* page) override { Add(L"Activate " + NameOf(page)); }
  void Move(int from, int to) override { Add(L"Move " + std::to_wstring(from) + L" " + std::to_wstring(to)); }
  void Close(Page* page) override { Add(L"Close " + NameOf(page)); }
  void CloseAll() override {
    if (onCloseAll) onCloseAll();
    Add(L"CloseAll");
  }
  int Count() override { return static_cast<int>(pages.size()); }
  Page* GetAt(int index) override { return AsPage(pages.at(index)); }
  Page* FindByOption(CControlUI* option) override { return Find(options, option); }
  Page* FindByCloseButton(CControlUI* button) override { return Find(closeButtons, button); }
  void Navigate(Page* page, const std::wstring& url) override {
    Add(L"Navigate " + NameOf(page) + L" " + url);
  }
  void GoHome(Page* page) override { Add(L"GoHome " + NameOf(page)); }
  void GoBack(Page* page) override { Add(L"GoBack " + NameOf(page)); }
  void GoForward(Page* page) override { Add(L"GoForward " + NameOf(page)); }
  void Reload(Page* page) override { Add(L"Reload " + NameOf(page)); }
  void Stop(Page* page) override { Add(L"Stop " + NameOf(page)); }
  void ZoomIn(Page* page) override { Add(L"ZoomIn " + NameOf(page)); }
  void ZoomOut(Page* page) override { Add(L"ZoomOut " + NameOf(page)); }
  std::wstring GetTitle(Page* page) override { return Of(page)->title; }
  std::wstring GetDisplayUrl(Page* page) override { return Of(page)->displayUrl; }
  HWND GetBodyHwnd(Page* page) override { return Of(page)->body; }
  void UpdateToolbar(Page* page) override { Add(L"UpdateToolbar " + NameOf(page)); }
  void OpenIeTab(const std::wstring& url) override { Add(L"OpenIeTab " + url); }
  bool IsIeBodyOpen(TabIeBody* body) override { return reinterpret_cast<FakeIeBody*>(body)->open; }
  ITranslateAccelerator* IeBodyAccelerator(TabIeBody* body) override {
    return &reinterpret_cast<FakeIeBody*>(body)->accelerator;
  }
  void RemoveBodyWindow(HWND window) override {
    Add(L"RemoveBodyWindow " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
  }

 private:
  static FakePage* Of(Page* page) { return reinterpret_cast<FakePage*>(page); }
  static std::wstring NameOf(Page* page) { return page ? Of(page)->name : L"(none)"; }
  static Page* Find(const std::vector<std::pair<CControlUI*, FakePage*>>& map, CControlUI* control);
  void Add(const std::wstring& call) { m_log->push_back(call); }

  CallLog* m_log;
};

class FakeWindows : public MainWndWindows {
 public:
  explicit FakeWindows(CallLog* log) : m_log(log) {}

  bool firstWndFlag = false;
  int searchEngineResult = -1;
  std::wstring renameResult;
  // Runs inside ShowFavorWnd (what the user does in the dialog).
  std::function<void(const std::wstring& url)> onFavorWnd;
  std::vector<std::wstring> messages;
  std::vector<POINT> points;
  std::vector<HWND> owners;
  int favorBarsCreated = 0;

  CControlUI* CreateAddressEdit() override { return new CEditUI(); }
  CControlUI* CreateBodyBar() override { return new CContainerUI(); }
  CControlUI* CreateFavorBar(CPaintManagerUI*) override {
    ++favorBarsCreated;
    return new CHorizontalLayoutUI();
  }
  INotifyUI* FavorBarNotifier(CControlUI*) override { return nullptr; }
  void CloseFavorBarMenus(CControlUI*) override { Add(L"CloseFavorBarMenus", {0, 0}, nullptr); }
  void ShowDownloadWnd(POINT rightTop, bool autoClose) override {
    Add(autoClose ? L"DownloadWnd auto" : L"DownloadWnd", rightTop, nullptr);
  }
  void ShowHistoryWnd(POINT rightTop) override { Add(L"HistoryWnd", rightTop, nullptr); }
  void ShowLoginWnd(HWND mainWnd) override { Add(L"LoginWnd", {0, 0}, mainWnd); }
  void ShowMainMenu(HWND mainWnd, POINT topLeft) override { Add(L"MainMenu", topLeft, mainWnd); }
  void ShowProtectWnd(HWND mainWnd, POINT rightTop) override { Add(L"ProtectWnd", rightTop, mainWnd); }
  void ShowFavorWnd(HWND mainWnd, const std::wstring& title, const std::wstring& url,
                    POINT rightTop) override {
    Add(L"FavorWnd " + title + L"|" + url, rightTop, mainWnd);
    if (onFavorWnd) onFavorWnd(url);
  }
  std::wstring ShowRenameWnd(HWND mainWnd, const std::wstring& title, POINT rightTop) override {
    Add(L"RenameWnd " + title, rightTop, mainWnd);
    return renameResult;
  }
  int ShowSearchEngineWnd(POINT leftTop) override {
    Add(L"SearchEngineWnd", leftTop, nullptr);
    return searchEngineResult;
  }
  bool ShowMessageBox(HWND parent, const std::wstring& text, bool showCancel) override {
    messages.push_back(text);
    Add(showCancel ? L"MessageBox cancel" : L"MessageBox", {0, 0}, parent);
    return true;
  }
  void SetFirstWndCloseFlag() override { firstWndFlag = true; }
  void StartNewInstance(const std::wstring& parameters) override {
    Add(L"NewInstance [" + parameters + L"]", {0, 0}, nullptr);
  }

 private:
  void Add(const std::wstring& call, POINT pt, HWND owner) {
    m_log->push_back(call);
    points.push_back(pt);
    owners.push_back(owner);
  }

  CallLog* m_log;
};

class FakeServices : public MainWndServices {
 public:
  explicit FakeServices(CallLog* log) : m_log(log) {}

  bool loggedIn = false, canSelect = false, connected = false, proxied = false;
  int fetchResult = 0, connectFirstResult = 0, connectAnonymousResult = 0;
  int syncs = 0;

  bool RestoreLogin() override { return loggedIn; }
  bool CanSelectNode() override { return canSelect; }
  bool IsConnected() override { return connected; }
  bool IsProxyApplied() override { return proxied; }
  int FetchNodeList() override { return Add(L"FetchNodeList", fetchResult); }
  int ConnectFirstNode() override {
    if (connectFirstResult >= 0) connected = true;
    return Add(L"ConnectFirstNode", connectFirstResult);
  }
  int ConnectAnonymous() override {
    if (connectAnonymousResult >= 0) connected = true;
    return Add(L"ConnectAnonymous", connectAnonymousResult);
  }
  int CancelConnection() override {
    connected = false;
    return Add(L"CancelConnection", 0);
  }
  int CancelAnonymousConnection() override {
    connected = false;
    return Add(L"CancelAnonymousConnection", 0);
  }
  int ApplyProxy() override {
    proxied = true;
    return Add(L"ApplyProxy", 0);
  }
  int RemoveProxy() override {
    proxied = false;
    return Add(L"RemoveProxy", 0);
  }
  int SyncMirrorList() override {
    ++syncs;
    return 0;
  }

 private:
  int Add(const wchar_t* call, int result) {
    m_log->push_back(call);
    return result;
  }

  CallLog* m_log;
};

// The window with its protected parts opened up for the tests, counting the
// WM_SIZE messages it gets.
class TestMainWnd : public MainDuiWnd {
 public:
  explicit TestMainWnd(MainWndParts parts) : MainDuiWnd(std::move(parts)) {}
  using MainDuiWnd::OnIdle;
  int sizeMessages = 0;
  // A display that puts the maximised window where it wants it, shortly
  // after every move, as a window manager may.
  bool displayAdjustsMaximized = false;
  RECT displayRect = {0, 0, 0, 0};

 protected:
  static const UINT kDisplayAdjust = WM_APP + 77;

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_SIZE) {
      ++sizeMessages;
      RECT rc = {};
      GetWindowRect(GetHWND(), &rc);
      if (displayAdjustsMaximized && wParam == SIZE_MAXIMIZED && !EqualRect(&rc, &displayRect)) {
        ::PostMessageW(GetHWND(), kDisplayAdjust, 0, 0);
      }
    } else if (uMsg == kDisplayAdjust) {
      SetWindowPos(GetHWND(), nullptr, displayRect.left, displayRect.top,
                   displayRect.right - displayRect.left, displayRect.bottom - displayRect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    return MainDuiWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

class MainWndTest : public testing::Test {
 protected:
  MainWndTest();
  ~MainWndTest() override;

  // Creates the window and waits for its "windowinit".
  void CreateWindowAndWait();
  // Dispatches the thread's messages until |done| or a generous timeout.
  static bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
  static void PumpPending();
  // A control of the layout (asserted to exist by the caller).
  CControlUI* Control(const wchar_t* name);
  // A control's rectangle in screen coordinates.
  RECT ScreenRect(const wchar_t* name);
  // Pages the fake collection holds; the last one added is active.
  FakePage* AddPage(const std::wstring& name, const std::wstring& displayUrl = std::wstring());
  HWND Hwnd() { return m_wnd->GetHWND(); }

  TempDir m_dir;
  CallLog m_log;
  FakePages* m_pages = nullptr;
  FakeWindows* m_windows = nullptr;
  FakeServices* m_services = nullptr;
  std::unique_ptr<TestMainWnd> m_wnd;
  std::vector<std::unique_ptr<FakePage>> m_ownedPages;
};
