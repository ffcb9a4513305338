#include "views/mainduiwnd.h"

#include <windowsx.h>

#include <memory>

#include "base/config.h"
#include "base/debuglog.h"
#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "base/windowmessages.h"
#include "core/browserevent.h"
#include "core/webclient.h"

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

}  // namespace

MainDuiWnd::MainDuiWnd() : MainDuiWnd(CreateMainWndParts()) {}

MainDuiWnd::MainDuiWnd(MainWndParts parts) : m_parts(std::move(parts)) {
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

  MainWndFrameControls controls;
  controls.tabBar = m_PaintManager.FindControl(L"browser_tabhead");
  controls.addButton = m_PaintManager.FindControl(L"browser_tabadd");
  controls.homeButton = m_PaintManager.FindControl(L"home_go");
  controls.backButton = m_PaintManager.FindControl(L"back_btn");
  controls.forwardButton = m_PaintManager.FindControl(L"forward_btn");
  controls.refreshButton = m_PaintManager.FindControl(L"refresh_btn");
  controls.stopButton = m_PaintManager.FindControl(L"stop_btn");
  controls.addressEdit = m_PaintManager.FindControl(L"AddressEdit");
  controls.favorButton = m_PaintManager.FindControl(L"favor_btn");
  controls.protectButton = m_PaintManager.FindControl(L"protect_btn");
  controls.protectIcon = m_PaintManager.FindControl(L"protect_icon");
  controls.httpsIcon = m_PaintManager.FindControl(L"https_icon");
  controls.bodyBar = m_PaintManager.FindControl(L"body_bar");
  // A layout without these controls is a packaging error.
  CControlUI* head = controls.tabBar;
  CControlUI* add = controls.addButton;
  CControlUI* home = controls.homeButton;
  CControlUI* back = controls.backButton;
  CControlUI* forward = controls.forwardButton;
  CControlUI* refresh = controls.refreshButton;
  CControlUI* stop = controls.stopButton;
  CControlUI* urledit = controls.addressEdit;
  CControlUI* favorbtn = controls.favorButton;
  CControlUI* protectbtn = controls.protectButton;
  CControlUI* protectIcon = controls.protectIcon;
  CControlUI* httpsIcon = controls.httpsIcon;
  CControlUI* bodybar = controls.bodyBar;
  DUI_ASSERT(head != 0);
  DUI_ASSERT(add != 0);
  DUI_ASSERT(home != 0);
  DUI_ASSERT(back != 0);
  DUI_ASSERT(forward != 0);
  DUI_ASSERT(refresh != 0);
  DUI_ASSERT(stop != 0);
  DUI_ASSERT(urledit != 0);
  DUI_ASSERT(favorbtn != 0);
  DUI_ASSERT(protectbtn != 0);
  DUI_ASSERT(protectIcon != 0);
  DUI_ASSERT(httpsIcon != 0);
  DUI_ASSERT(bodybar != 0);
  m_parts.pages->AttachFrame(controls);
}

LRESULT MainDuiWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_SIZE:
      OnSize(wParam);
      break;
    case WM_KILLFOCUS:
      if (m_favorBar) m_parts.windows->CloseFavorBarMenus(m_favorBar);
      break;
    case WM_CLOSE:
      OnClose();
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
        Page* page = ActivePage();
        if (page) {
          if (GET_WHEEL_DELTA_WPARAM(wParam) > 0) {
            m_parts.pages->ZoomIn(page);
          } else {
            m_parts.pages->ZoomOut(page);
          }
        }
      }
      break;
    default:
      HandlePrivateMessage(uMsg, wParam, lParam);
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

bool MainDuiWnd::HandlePrivateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_MOVE_TAB: {
      int from = static_cast<int>(wParam), to = static_cast<int>(lParam);
      if (from == to) {
        Page* page = ActivePage();
        if (page) m_parts.pages->Activate(page);
      } else {
        m_parts.pages->Move(from, to);
      }
      return true;
    }
    case WM_NAVIGATE_URL: {
      // The address is ours from the moment it was posted, whatever happens
      // to the page meanwhile.
      std::unique_ptr<std::wstring> url(reinterpret_cast<std::wstring*>(lParam));
      Page* page = wParam ? reinterpret_cast<Page*>(wParam) : ActivePage();
      // A page closed since the post is gone: the address is dropped.
      if (page && url && m_parts.pages->Contains(page)) m_parts.pages->Navigate(page, *url);
      return true;
    }
    case WM_ADDRESS_EDIT_CHANGED:
    case WM_SEARCH_EDIT_CHANGED:
      return true;
    case WM_DO_SEARCH: {
      std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
      if (text) DoSearch(*text);
      return true;
    }
    case WM_SHOW_DOWNLOAD_WND:
      ShowDownloadWnd(false);
      return true;
    case WM_SHOW_HISTORY_WND:
      ShowHistoryWnd();
      return true;
    case WM_SHOW_LOGIN_WND:
      ShowLoginWnd();
      return true;
    case WM_OPEN_IE_URL: {
      std::unique_ptr<std::wstring> url(reinterpret_cast<std::wstring*>(wParam));
      if (url) m_parts.pages->OpenIeTab(*url);
      return true;
    }
    case WM_ADD_IE_ACCELERATOR: {
      // Posted: the tab may have closed before it arrives, and a closed
      // body must never be registered.
      TabIeBody* body = reinterpret_cast<TabIeBody*>(wParam);
      if (body && m_parts.pages->IsIeBodyOpen(body)) {
        ITranslateAccelerator* accel = m_parts.pages->IeBodyAccelerator(body);
        if (accel) m_PaintManager.AddTranslateAccelerator(accel);
      }
      return true;
    }
    case WM_REMOVE_IE_ACCELERATOR: {
      TabIeBody* body = reinterpret_cast<TabIeBody*>(wParam);
      if (body) {
        ITranslateAccelerator* accel = m_parts.pages->IeBodyAccelerator(body);
        if (accel) m_PaintManager.RemoveTranslateAccelerator(accel);
      }
      return true;
    }
    case WM_DOWNLOAD_STARTED:
      OnDownloadStarted();
      return true;
    case WM_SHOW_MAIN_MENU:
      ShowMainMenu();
      return true;
    case WM_CEF_BODY_CLOSED:
      m_parts.pages->RemoveBodyWindow(reinterpret_cast<HWND>(wParam));
      return true;
    case WM_CEF_BROWSER_EVENT:
      // What the engine client's handlers did on the engine's thread; the
      // event is ours and the client deletes it.
      WebClient::HandleBrowserEvent(wParam, lParam);
      return true;
    default:
      return false;
  }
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
  m_parts.pages->CloseAll();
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

void MainDuiWnd::OnCommand(UINT id) {
  Page* page = ActivePage();
  switch (id) {
    case ID_CLOSE_TAB:
      if (page) m_parts.pages->Close(page);
      break;
    case ID_SHOW_HISTORY_WND:
      ShowHistoryWnd();
      break;
    case ID_TOGGLE_FULLSCREEN:
      ToggleFullScreen();
      break;
    case ID_HIDE_FAVOR_BAR:
      HideFavorBar();
      break;
    case ID_NEW_INCOGNITO_WINDOW:
    case ID_NEW_WINDOW:
      StartNewInstance(std::wstring());
      break;
    case ID_SHOW_FAVOR_BAR:
      ShowFavorBar();
      break;
    case ID_ZOOM_IN:
      if (page) m_parts.pages->ZoomIn(page);
      break;
    case ID_ZOOM_OUT:
      if (page) m_parts.pages->ZoomOut(page);
      break;
    case ID_RELOAD:
      if (page) m_parts.pages->Reload(page);
      break;
    case ID_KEY_CTRL_F:
    case ID_KEY_CTRL_SHIFT_DELETE:
    default:
      break;
  }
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
  HWND body = page ? m_parts.pages->GetBodyHwnd(page) : nullptr;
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
  SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  m_fullScreen = true;
}

void MainDuiWnd::HideFavorBar() {
  if (!m_favorBar) return;
  auto* region = static_cast<CContainerUI*>(m_PaintManager.FindControl(L"client_region"));
  INotifyUI* notifier = m_parts.windows->FavorBarNotifier(m_favorBar);
  if (notifier) m_PaintManager.RemoveNotifier(notifier);
  CControlUI* bar = m_favorBar;
  m_favorBar = nullptr;
  if (region) region->Remove(bar);  // the container destroys it
}

void MainDuiWnd::ShowFavorBar() {
  HideFavorBar();
  auto* region = static_cast<CContainerUI*>(m_PaintManager.FindControl(L"client_region"));
  if (!region) return;
  CControlUI* bar = m_parts.windows->CreateFavorBar(&m_PaintManager);
  if (!bar) return;
  bar->SetName(L"favor_bar");
  bar->SetFixedHeight(31);
  bar->SetBkImage(L"file='Toolbar\\favorbar_bg.png'");
  INotifyUI* notifier = m_parts.windows->FavorBarNotifier(bar);
  if (notifier) m_PaintManager.AddNotifier(notifier);
  region->AddAt(bar, 0);
  m_favorBar = bar;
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
      {L"download_btn", L"mainwnd/tooltip/download"},
  };
  for (const auto& tip : kTips) {
    CControlUI* control = m_PaintManager.FindControl(tip.control);
    if (control) control->SetToolTip(LanguageManager::Instance()->GetString(tip.key).c_str());
  }
}

Page* MainDuiWnd::ActivePage() {
  return m_parts.pages->GetActive();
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

void MainDuiWnd::StartNewInstance(const std::wstring& parameters) {
  m_parts.windows->StartNewInstance(parameters);
}
