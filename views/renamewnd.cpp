#include "views/renamewnd.h"

#include "views/dialogs.h"
#include "views/langpictures.h"

std::wstring ShowRenameWnd(HWND mainWnd, const std::wstring& title, POINT rightTop) {
  RenameWnd wnd;
  wnd.SetFavoriteTitle(title);
  if (!wnd.Create(mainWnd, L"rename_favor", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) return title;
  PlaceDialog(wnd.GetHWND(), rightTop, DialogCorner::kTopRight);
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
  ApplyLangPictures(&m_PaintManager, {
                                         {L"rename/", L"bookmark_title.png", nullptr},
                                         {L"rename/title", L"rename_title.png", nullptr},
                                         {L"rename/name", L"rename_01.png", nullptr},
                                         {L"rename/okbtn", L"rename_btn01.png", L"rename_btn01_hover.png"},
                                         {L"rename/ccbtn", L"rename_btn02.png", L"rename_btn02_hover.png"},
                                     });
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
