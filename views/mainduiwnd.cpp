#include "views/mainduiwnd.h"

#include <windowsx.h>

#include "base/config.h"
#include "base/debuglog.h"
#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "base/windowmessages.h"
#include "components/cautocompleditui.h"
#include "components/cbodybarui.h"
#include "components/favorbar.h"
#include "components/tabbarui.h"
#include "core/page.h"
#include "core/pages.h"
#include "views/dialogs.h"
#include "views/tabwnd.h"

namespace {

MainDuiWnd* g_mainWnd = nullptr;

HWND MainWindowHandle() {
  MainDuiWnd* wnd = MainDuiWnd::GetInstance();
  return wnd ? wnd->GetHWND() : nullptr;
}

// The monitor rectangle of the monitor nearest to |window|; the screen when
// the system cannot tell.
bool MonitorRectOf(HWND window, RECT* rect) {
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &mi)) return false;
  *rect = mi.rcMonitor;
  return true;
}

// The controls of the layout that the tab strip controller keeps, each
// handed to its setter once the window exists.
struct FrameControl {
  const wchar_t* name;
  void (TabWnd::*set)(CControlUI* control);
};

// clang-format off
const FrameControl kFrameControls[] = {
    {L"browser_tabhead", &TabWnd::SetTabBar},
    {L"browser_tabadd",  &TabWnd::SetAddBtn},
    {L"home_go",         &TabWnd::SetHomeBtn},
    {L"back_btn",        &TabWnd::SetBackBtn},
    {L"forward_btn",     &TabWnd::SetForwardBtn},
    {L"refresh_btn",     &TabWnd::SetRefreshBtn},
    {L"stop_btn",        &TabWnd::SetStopBtn},
    {L"AddressEdit",     &TabWnd::SetUrlEdit},
    {L"favor_btn",       &TabWnd::SetFavorBtn},
    {L"protect_btn",     &TabWnd::SetProtectBtn},
    {L"protect_icon",    &TabWnd::SetProtectIcon},
    {L"https_icon",      &TabWnd::SetHttpsIcon},
    {L"body_bar",        &TabWnd::SetBodyBar},
};
// clang-format on

}  // namespace

MainDuiWnd::MainDuiWnd() : m_pages(new Pages()), m_tabWnd(TabWnd::GetInstance()) {
  g_mainWnd = this;
  // From now on other threads reach the window through the messaging
  // functions; they fail quietly until the window exists.
  SetMainWindowProvider(&MainWindowHandle);
}

MainDuiWnd::~MainDuiWnd() {
  if (g_mainWnd == this) g_mainWnd = nullptr;
}

MainDuiWnd* MainDuiWnd::GetInstance() {
  return g_mainWnd;
}

void MainDuiWnd::CreateFrame() {
  int width = static_cast<int>(GetSystemMetrics(SM_CXSCREEN) * 0.85);
  int height = static_cast<int>(GetSystemMetrics(SM_CYSCREEN) * 0.85);
  DebugLog(L"window size:%d x %d", width, height);

  HWND hwnd = Create(nullptr, Config::Instance()->Get(L"app/brand").c_str(), WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                     WS_EX_WINDOWEDGE, 0, 0, width, height);
  DUI_ASSERT(hwnd != 0);
  if (!hwnd) return;
  CenterWindow(false);

  for (const FrameControl& frame : kFrameControls) {
    CControlUI* control = m_PaintManager.FindControl(frame.name);
    // A layout without one of these controls is a packaging error.
    if (!control) DebugLog(L"the layout has no control \"%s\"", frame.name);
    DUI_ASSERT(control != 0);
    (m_tabWnd->*frame.set)(control);
  }
  m_pages->SetTabWnd(m_tabWnd);
}

LRESULT MainDuiWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_SIZE:
      OnSize(wParam);
      break;
    case WM_KILLFOCUS:
      // A menu of the favourites bar ends when the window loses the focus,
      // also one whose bar was hidden while it ran.
      FavorBar::CloseMenus();
      break;
    case WM_CLOSE:
      OnClose();
      break;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
      break;
    case WM_NCHITTEST:
      // Full screen: no caption to drag and no frame to size.
      if (m_fullScreen) return 0;
      break;
    case WM_COMMAND:
      if (HIWORD(wParam) == COMMAND_NOTIFY_CODE) OnCommand(LOWORD(wParam));
      break;
    case WM_TIMER:
      OnTimer(wParam);
      break;
    case WM_MOUSEWHEEL:
      // Also forwarded here from the engine's windows.
      if (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) {
        OnActivePage(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? &Page::ZoomIn : &Page::ZoomOut);
      }
      break;
    default:
      HandlePrivateMessage(uMsg, wParam, lParam);
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

bool MainDuiWnd::HandlePrivateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const Action* action = FindMessage(uMsg);
  if (!action) return false;
  action->run(*this, Request{nullptr, wParam, lParam});
  return true;
}

void MainDuiWnd::OnCommand(UINT id) {
  const Action* action = FindCommand(id);
  if (action) action->run(*this, Request{nullptr, 0, 0});
}

void MainDuiWnd::OnSize(WPARAM sizeType) {
  CControlUI* spacer = m_PaintManager.FindControl(L"browser_tabhead_top");
  if (sizeType == SIZE_MAXIMIZED) {
    // Moved once per maximise. The move's own WM_SIZE, and any later report
    // of the maximised window (a display adjusting it), must not move it
    // again, or the window and the display would chase each other.
    if (m_lastSizeType != SIZE_MAXIMIZED) {
      m_lastSizeType = SIZE_MAXIMIZED;
      MoveWindow(m_hWnd, 0, 0, GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED), TRUE);
    }
    if (spacer) spacer->ApplyAttributeList(L"height=\"1\"");
  } else {
    if (spacer) spacer->ApplyAttributeList(L"height=\"10\"");
  }
  m_lastSizeType = sizeType;
}

void MainDuiWnd::OnClose() {
  // Closing every page ends the process: the engine shuts down, an open VPN
  // connection ends and the data the user asked to clear at exit goes.
  m_pages->CloseAll();
}

LRESULT MainDuiWnd::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
  auto* info = reinterpret_cast<LPMINMAXINFO>(lParam);
  RECT monitor = {};
  int width, height;
  if (MonitorRectOf(m_hWnd, &monitor)) {
    width = monitor.right - monitor.left;
    height = monitor.bottom - monitor.top;
  } else {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
  }
  // Full screen puts the caption and toolbar above the monitor, so the
  // window may be much taller than it; WM_SIZE sets the maximised size.
  info->ptMaxSize.x = width;
  info->ptMaxSize.y = height * 3 + 180;
  info->ptMaxTrackSize = info->ptMaxSize;
  return 1;
}

void MainDuiWnd::ToggleFullScreen() {
  if (m_fullScreen) {
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, m_savedRect.left, m_savedRect.top,
                 m_savedRect.right - m_savedRect.left, m_savedRect.bottom - m_savedRect.top, SWP_SHOWWINDOW);
    m_fullScreen = false;
    if (m_wasMaximized) {
      ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      m_wasMaximized = false;
    }
    return;
  }
  if (IsZoomed(m_hWnd)) {
    m_wasMaximized = true;
    ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  Page* page = ActivePage();
  HWND body = page ? page->GetBodyHwnd() : nullptr;
  if (!body) return;

  GetWindowRect(m_hWnd, &m_savedRect);
  RECT bodyRect = {};
  GetWindowRect(body, &bodyRect);
  int d = bodyRect.top - m_savedRect.top;
  RECT monitor = {};
  int x, y, cx, cy;
  if (MonitorRectOf(m_hWnd, &monitor)) {
    x = monitor.left;
    y = monitor.top - d;
    cx = monitor.right - monitor.left;
    cy = monitor.bottom - monitor.top + d;
  } else {
    x = 0;
    y = -d;
    cx = GetSystemMetrics(SM_CXSCREEN);
    cy = GetSystemMetrics(SM_CYSCREEN) + d + 3;
  }
  SetWindowPos(m_hWnd, nullptr, x, y, cx, cy, SWP_SHOWWINDOW);
  m_fullScreen = true;
  OnActivate(::GetActiveWindow() == m_hWnd ? WA_ACTIVE : WA_INACTIVE, nullptr);
}

void MainDuiWnd::OnActivate(WORD state, HWND other) {
  if (!m_fullScreen) return;
  const UINT keep = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
  if (state != WA_INACTIVE) {
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, keep);
    return;
  }
  // The window that takes the activation; another thread's (a program the
  // browser started, another browser window) is not named, but is the
  // foreground window by now.
  HWND next = other && ::IsWindow(other) ? other : ::GetForegroundWindow();
  bool nextIsOurs = false;
  for (HWND owner = next; owner && !nextIsOurs; owner = ::GetWindow(owner, GW_OWNER))
    nextIsOurs = owner == m_hWnd;
  if (next && next != m_hWnd && !nextIsOurs && !(GetWindowLongPtrW(next, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
    // Right behind it, which also takes the window out of the topmost band.
    SetWindowPos(m_hWnd, next, 0, 0, 0, 0, keep);
  } else {
    // Behind every topmost window: one of its own, which stays above it as
    // an owned window does, or a topmost one, or none.
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
  }
}

void MainDuiWnd::HideFavorBar() {
  if (!m_favorBar) return;
  auto* region = static_cast<CContainerUI*>(m_PaintManager.FindControl(L"client_region"));
  FavorBar* bar = m_favorBar;
  m_favorBar = nullptr;
  m_PaintManager.RemoveNotifier(bar);
  // The container destroys it; a bar whose menu is running goes once that
  // menu's loop has ended.
  if (region) region->Remove(bar);
}

void MainDuiWnd::ShowFavorBar() {
  HideFavorBar();
  auto* region = static_cast<CContainerUI*>(m_PaintManager.FindControl(L"client_region"));
  if (!region) return;
  FavorBar* bar = NewFavorBar();
  bar->SetName(L"favor_bar");
  bar->SetFixedHeight(31);
  bar->SetBkImage(L"file='Toolbar\\favorbar_bg.png'");
  region->AddAt(bar, 0);
  m_favorBar = bar;
}

FavorBar* MainDuiWnd::NewFavorBar() {
  // Its questions and refusals in the skinned box, owned by the window.
  auto* bar = new FavorBar(&ShowMessageBox);
  bar->SetPaintManager(&m_PaintManager);
  m_PaintManager.AddNotifier(bar);
  return bar;
}

CControlUI* MainDuiWnd::CreateControl(LPCTSTR pstrClass) {
  if (_wcsicmp(pstrClass, L"FavorBar") == 0) {
    m_favorBar = NewFavorBar();
    return m_favorBar;
  }
  if (_wcsicmp(pstrClass, L"AddressEdit") == 0) return new CAddressEditUI();
  if (_wcsicmp(pstrClass, L"BodyBar") == 0) return new CBodyBarUI();
  if (_wcsicmp(pstrClass, L"TabBar") == 0) return new TabBarUI();
  if (_wcsicmp(pstrClass, L"RightClickButton") == 0) return new CButtonUI();
  return nullptr;
}

void MainDuiWnd::ApplyTooltips() {
  static const struct {
    const wchar_t* control;
    const wchar_t* key;
  } kTips[] = {
      {L"minbtn", L"mainwnd/tooltip/minbtn"},         {L"maxbtn", L"mainwnd/tooltip/maxbtn"},
      {L"restorebtn", L"mainwnd/tooltip/restorebtn"}, {L"closebtn", L"mainwnd/tooltip/closebtn"},
      {L"back_btn", L"mainwnd/tooltip/goback"},       {L"forward_btn", L"mainwnd/tooltip/goforward"},
      {L"refresh_btn", L"mainwnd/tooltip/flash"},     {L"stop_btn", L"mainwnd/tooltip/flashstop"},
      {L"home_go", L"mainwnd/tooltip/gohome"},        {L"empty_btn", L"mainwnd/tooltip/clear"},
      {L"download_btn", L"mainwnd/tooltip/download"}, {L"se_btn", L"mainwnd/tooltip/searchengine"},
  };
  for (const auto& tip : kTips) {
    CControlUI* control = m_PaintManager.FindControl(tip.control);
    if (control) control->SetToolTip(LanguageManager::Instance()->GetString(tip.key).c_str());
  }
  CControlUI* protect = m_PaintManager.FindControl(L"protect_btn");
  if (protect && !m_protectTipKey.empty()) {
    protect->SetToolTip(LanguageManager::Instance()->GetString(m_protectTipKey).c_str());
  }
}

Page* MainDuiWnd::ActivePage() {
  return m_pages->GetActive();
}

void MainDuiWnd::OnActivePage(int (Page::*operation)()) {
  Page* page = ActivePage();
  if (page) (page->*operation)();
}

RECT MainDuiWnd::ScreenRectOf(LPCTSTR name) {
  RECT rc = {0, 0, 0, 0};
  CControlUI* control = m_PaintManager.FindControl(name);
  if (!control || !m_hWnd) return rc;
  rc = control->GetPos();
  POINT topLeft = {rc.left, rc.top}, bottomRight = {rc.right, rc.bottom};
  ClientToScreen(m_hWnd, &topLeft);
  ClientToScreen(m_hWnd, &bottomRight);
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}
