/*
 * Shows the splash over its single instance and closes it once another part sets the close flag.
 * ShowFirstWnd runs a modal loop on the window. The timer armed at windowinit checks the flag
 * every 200 ms and closes the window on the first tick after the flag is non-zero.
 */
#include "views/firstwnd.h"

#include "base/languagemanager.h"
#include "views/dialogs.h"

void ShowFirstWnd() {
  FirstWnd* wnd = FirstWnd::GetInstance();
  // One splash at a time.
  if (::IsWindow(wnd->GetHWND())) return;
  if (!wnd->Create(nullptr, L"firstWnd", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) return;
  wnd->CenterWindow(false);
  RunDialog(wnd);
  // If the window is still alive when the loop ends, it is destroyed here, so a later ShowFirstWnd
  // can create it again instead of returning early.
  if (::IsWindow(wnd->GetHWND())) ::DestroyWindow(wnd->GetHWND());
}

void SetFirstWndCloseFlag() {
  FirstWnd::GetInstance()->SetCloseFlag(1);
}

FirstWnd* FirstWnd::GetInstance() {
  static FirstWnd* instance = new FirstWnd();
  return instance;
}

LRESULT FirstWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The base class handles the message before the close check runs.
  LRESULT lRes = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  // The timer is not killed: the window's end ends it.
  if (uMsg == WM_TIMER && wParam == kCloseTimerId && m_closeFlag != 0) Close(1);
  return lRes;
}

void FirstWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != L"windowinit") return;
  if (CControlUI* background = m_PaintManager.FindControl(L"firstwnd/bglabel"))
    background->SetBkImage(LanguageManager::Instance()->LangPicPath(L"first_bg.jpg").c_str());
  ::SetTimer(m_hWnd, kCloseTimerId, kCloseCheckMs, nullptr);
}
