/*
 * Keeps one popup window that lists suggestions under the main window's edit box. Instance creates
 * the window, or creates it again when it is gone. HandleMessage takes the mode and list messages
 * posted to it. ShowList rebuilds the rows and places the popup, and Notify turns a click on a row
 * into a message to the main window. The mode set by the last mode message decides, at click time,
 * which message a row posts.
 */
#include "views/tipbox.h"

#include <memory>

#include "base/mainwndmsg.h"
#include "base/windowmessages.h"
#include "views/dialogs.h"

namespace {

const int kRowHeight = 20;

}  // namespace

HWND GetSuggestionPopup() {
  Tipbox* tipbox = Tipbox::Instance();
  return tipbox ? tipbox->GetHWND() : nullptr;
}

// The object is made once and never freed; only its window is created again when IsWindow fails,
// so after a failed Create the next call tries again.
Tipbox* Tipbox::Instance() {
  static Tipbox* instance = new Tipbox();
  if (!::IsWindow(instance->GetHWND())) {
    if (!instance->Create(nullptr, L"tip_dialog", WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOPMOST, 0, 0, 0, 0))
      return nullptr;
    ::SetWindowPos(instance->GetHWND(), nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return instance;
}

LRESULT Tipbox::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_ACTIVATE:
    case WM_MOUSEACTIVATE:
    case WM_NCACTIVATE:
      // Activation messages stop here without reaching the base, so the edit box keeps the focus.
      return MA_NOACTIVATE;
    case WM_KILLFOCUS:
    case WM_TIPBOX_HIDE:
      Hide();
      break;
    case WM_TIPBOX_SEARCH_MODE:
      m_mode = kSearchTexts;
      break;
    case WM_TIPBOX_URL_MODE:
      m_mode = kAddresses;
      break;
    case WM_TIPBOX_SHOW_LIST: {
      // Both objects belong to the popup once posted.
      std::unique_ptr<RECT> rect(reinterpret_cast<RECT*>(wParam));
      // Both pointers are owned from here on, so each is deleted when the case ends, even when the
      // other is null and nothing shows.
      std::unique_ptr<std::vector<std::wstring>> texts(reinterpret_cast<std::vector<std::wstring>*>(lParam));
      if (rect && texts) ShowList(*rect, *texts);
      break;
    }
    default:
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void Tipbox::ShowList(const RECT& editRect, const std::vector<std::wstring>& texts) {
  CControlUI* found = m_PaintManager.FindControl(L"tipbox_layout");
  auto* layout = found ? static_cast<CContainerUI*>(found->GetInterface(L"Container")) : nullptr;
  if (!layout) return;
  // Earlier rows go first; each row is 20 pixels high, so four texts give an 80-pixel popup.
  layout->RemoveAll();
  for (const std::wstring& text : texts) {
    auto* row = new CHorizontalLayoutUI();
    row->ApplyAttributeList(L"height=\"20\"");
    auto* button = new CButtonUI();
    button->ApplyAttributeList(L"name=\"tipbox_btn\" align=\"left\"");
    button->SetText(text.c_str());
    row->Add(button);
    layout->Add(row);
  }
  HWND main = GetMainWindowHandle();
  POINT corner = {editRect.left, editRect.bottom};
  if (texts.empty() || !main || !::ClientToScreen(main, &corner)) {
    Hide();
    return;
  }
  ::SetWindowPos(m_hWnd, nullptr, corner.x, corner.y, editRect.right - editRect.left,
                 kRowHeight * static_cast<int>(texts.size()), SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void Tipbox::Notify(TNotifyUI& msg) {
  if (msg.sType != L"click" || !msg.pSender || msg.pSender->GetName() != L"tipbox_btn") return;
  UINT message = m_mode == kSearchTexts ? WM_DO_SEARCH : WM_NAVIGATE_URL;
  PostObjectInLParamToMainWindow(message, 0, std::make_unique<std::wstring>(msg.pSender->GetText()));
  Hide();
}

void Tipbox::Hide() {
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}
