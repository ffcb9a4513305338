// The program's own skinned message box (layout "messagebox.xml"): one text,
// a confirm button and, on request, a cancel button. Callers reach it through
// ShowMessageBox (views/dialogs.h).
//
// What the answer is: true only when the confirm button closed the box.
// Cancel, the close button, Escape, a release of Enter whose press the box
// received, the box losing the focus (the user clicking elsewhere) and a
// WM_QUIT all answer false. The box runs its own modal loop (RunDialog) with
// its parent disabled; it is topmost, centred on the monitor of its parent
// (of the main window when the parent is null), and as wide as its text
// needs, never wider than that monitor's work area.

#include <windows.h>

#include <string>

#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "platform/duilib/UIlib.h"
#include "views/dialogs.h"
#include "views/langtexts.h"

class CMessageBox : public WindowImplBase {
 public:
  // Shows |text| modal to |parent| (may be null) and returns the answer.
  static bool Show(HWND parent, const std::wstring& text, bool showCancel);

  ~CMessageBox() override;

 protected:
  CMessageBox() = default;
  LPCTSTR GetWindowClassName() const override { return L"ZRMessageBox"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"messagebox.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(TNotifyUI& msg) override;

 private:
  // Centres the box on the monitor nearest to its parent.
  void CenterOnParentMonitor();
  // Shows the text and the title and buttons in the user's language, and
  // widens the box for the text.
  void OnWindowInit();

  std::wstring m_text;
  bool m_result = false;
  HWND m_parent = nullptr;
  // Enter was pressed while the box had the keyboard.
  bool m_enterPressed = false;
};

namespace {

bool MonitorOf(HWND window, MONITORINFO* mi) {
  *mi = MONITORINFO();
  mi->cbSize = sizeof(*mi);
  return ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), mi) != FALSE;
}

}  // namespace

bool ShowMessageBox(HWND parent, const std::wstring& text, bool showCancel) {
  return CMessageBox::Show(parent, text, showCancel);
}

bool CMessageBox::Show(HWND parent, const std::wstring& text, bool showCancel) {
  CMessageBox box;
  box.m_parent = parent;
  box.m_text = text;
  // Shown by its modal loop once placed.
  if (!box.Create(parent, L"Message", WS_POPUP | WS_OVERLAPPEDWINDOW, WS_EX_TOPMOST, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT)) {
    return false;
  }
  if (showCancel) {
    for (const wchar_t* name : {L"cancel_btn_btn", L"cancel_btn_sp"}) {
      CControlUI* control = box.m_PaintManager.FindControl(name);
      if (control) control->SetVisible(true);
    }
  }
  box.CenterWindow(true);
  box.CenterOnParentMonitor();
  RunDialog(&box);
  return box.m_result;
}

CMessageBox::~CMessageBox() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void CMessageBox::CenterOnParentMonitor() {
  HWND anchor = m_parent ? m_parent : GetMainWindowHandle();
  MONITORINFO mi;
  if (!MonitorOf(anchor ? anchor : m_hWnd, &mi)) return;
  RECT rc = {};
  ::GetWindowRect(m_hWnd, &rc);
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  int x = (mi.rcMonitor.left + mi.rcMonitor.right) / 2 - width / 2;
  int y = (mi.rcMonitor.top + mi.rcMonitor.bottom) / 2 - height / 2;
  ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMessageBox::OnWindowInit() {
  ApplyLangTexts(&m_PaintManager, {{L"messagebox/title", L"messagebox/title"},
                                   {L"ensure_btn", L"messagebox/ensure"},
                                   {L"cancel_btn_btn", L"messagebox/cancel"}});
  CControlUI* message = m_PaintManager.FindControl(L"message");
  if (message) message->SetText(m_text.c_str());
  int perChar = LanguageManager::Instance()->GetLanguage() == L"china" ? 24 : 10;
  int wanted = static_cast<int>(m_text.size()) * perChar;
  RECT rc = {};
  ::GetWindowRect(m_hWnd, &rc);
  if (wanted <= rc.right - rc.left) return;
  // The box grows to the right, but never past its monitor's work area.
  MONITORINFO mi;
  int left = rc.left;
  if (MonitorOf(m_hWnd, &mi)) {
    int workWidth = mi.rcWork.right - mi.rcWork.left;
    if (wanted > workWidth) wanted = workWidth;
    if (left + wanted > mi.rcWork.right) left = mi.rcWork.right - wanted;
  }
  ::MoveWindow(m_hWnd, left, rc.top, wanted, rc.bottom - rc.top, TRUE);
}

void CMessageBox::Notify(TNotifyUI& msg) {
  if (msg.sType == L"windowinit") {
    OnWindowInit();
  } else if (msg.sType == L"click" && msg.pSender) {
    CDuiString name = msg.pSender->GetName();
    if (name == L"cancel_btn" || name == L"cancel_btn_btn") {
      m_result = false;
      Close(1);
    } else if (name == L"ensure_btn") {
      m_result = true;
      Close(1);
    }
  }
  WindowImplBase::Notify(msg);
}

LRESULT CMessageBox::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_KILLFOCUS:
      Close(1);
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) m_enterPressed = true;
      break;
    case WM_KEYUP:
      // The release of an Enter pressed before the box opened is not an
      // answer.
      if (wParam == VK_RETURN && m_enterPressed) Close(1);
      break;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}
