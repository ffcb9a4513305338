#include "views/renamewnd.h"

#include "base/languagemanager.h"
#include "views/dialogs.h"

std::wstring ShowRenameWnd(HWND mainWnd, const std::wstring& title, POINT rightTop) {
  RenameWnd wnd;
  wnd.SetFavoriteTitle(title);
  if (!wnd.Create(mainWnd, L"rename_favor", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) return title;
  RECT rc = {};
  ::GetWindowRect(wnd.GetHWND(), &rc);
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  ::MoveWindow(wnd.GetHWND(), rightTop.x - width, rightTop.y, width, height, TRUE);
  RunDialog(&wnd);
  std::wstring renamed = wnd.GetFavoriteTitle();
  // An empty name is no name: the favourite keeps the one it has.
  return renamed.empty() ? title : renamed;
}

RenameWnd::~RenameWnd() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void RenameWnd::SetFavoriteTitle(const std::wstring& title) {
  m_title = title;
  m_result = title;
}

void RenameWnd::ApplyLanguage() {
  LanguageManager* lang = LanguageManager::Instance();
  static const struct {
    const wchar_t* control;
    const wchar_t* picture;
  } kBackgrounds[] = {
      {L"rename/", L"bookmark_title.png"},
      {L"rename/title", L"rename_title.png"},
      {L"rename/name", L"rename_01.png"},
  };
  for (const auto& entry : kBackgrounds) {
    CControlUI* control = m_PaintManager.FindControl(entry.control);
    if (control) control->SetBkImage(lang->LangPicPath(entry.picture).c_str());
  }
  static const struct {
    const wchar_t* button;
    const wchar_t* normal;
    const wchar_t* hot;
  } kButtons[] = {
      {L"rename/okbtn", L"rename_btn01.png", L"rename_btn01_hover.png"},
      {L"rename/ccbtn", L"rename_btn02.png", L"rename_btn02_hover.png"},
  };
  for (const auto& entry : kButtons) {
    CControlUI* control = m_PaintManager.FindControl(entry.button);
    auto* button = control ? static_cast<CButtonUI*>(control->GetInterface(L"Button")) : nullptr;
    if (!button) continue;
    button->SetNormalImage(lang->LangPicPath(entry.normal).c_str());
    button->SetHotImage(lang->LangPicPath(entry.hot).c_str());
  }
}

void RenameWnd::Notify(TNotifyUI& msg) {
  CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (msg.sType == L"windowinit") {
    ApplyLanguage();
    CControlUI* edit = m_PaintManager.FindControl(L"rename/rename_edit");
    if (edit) edit->SetText(m_title.c_str());
  } else if (msg.sType == L"click" && name == L"rename/okbtn") {
    CControlUI* edit = m_PaintManager.FindControl(L"rename/rename_edit");
    if (edit) m_result = edit->GetText();
    Close(1);
  } else if (msg.sType == L"click" && name == L"rename/ccbtn") {
    m_result = m_title;
    Close(1);
  }
  WindowImplBase::Notify(msg);
}
