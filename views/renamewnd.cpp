// The rename window (layout "rename.xml"), reached through ShowRenameWnd
// (views/dialogs.h): one edit box with the title of a favourite or folder.
// OK hands back the edited text; Cancel, Escape, the close button and a
// WM_QUIT hand back the title it was given. It never touches the store.

#include <string>

#include "platform/duilib/UIlib.h"
#include "views/dialogs.h"
#include "views/langpictures.h"

class RenameWnd : public WindowImplBase {
 public:
  RenameWnd() = default;
  ~RenameWnd() override;

  // The title to edit; set before the window shows.
  void SetFavoriteTitle(const std::wstring& title);
  // The title after the window closed: the edited text when OK closed it,
  // else the title it was given.
  std::wstring GetFavoriteTitle() const { return m_result; }

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRRenameWnd"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"rename.xml"; }
  void Notify(TNotifyUI& msg) override;

 private:
  void ApplyLanguage();

  std::wstring m_title;
  std::wstring m_result;
};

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
