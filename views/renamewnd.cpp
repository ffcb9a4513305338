// The rename window (layout "rename.xml"), reached through ShowRenameWnd
// (views/dialogs.h): one edit box with the title of a favourite or folder.
// OK hands a new name to the store it is given and closes once it was
// stored; Cancel, Escape, the close button and a WM_QUIT leave the title as
// it was. A name the store refuses keeps the window open with that name, and
// the skinned message box says so.

#include <functional>
#include <string>
#include <utility>

#include "base/languagemanager.h"
#include "platform/duilib/UIlib.h"
#include "views/dialogs.h"
#include "views/langpictures.h"

class RenameWnd : public WindowImplBase {
 public:
  explicit RenameWnd(std::function<bool(const std::wstring& name)> store) : m_store(std::move(store)) {}
  ~RenameWnd() override;

  // The title to edit; set before the window shows.
  void SetFavoriteTitle(const std::wstring& title);
  // The title after the window closed: the name stored when one was, else
  // the title it was given.
  std::wstring GetFavoriteTitle() const { return m_result; }

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRRenameWnd"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"rename.xml"; }
  void Notify(TNotifyUI& msg) override;

 private:
  void ApplyLanguage();
  void OnOk();

  std::function<bool(const std::wstring& name)> m_store;
  std::wstring m_title;
  std::wstring m_result;
};

std::wstring ShowRenameWnd(HWND mainWnd, const std::wstring& title, POINT rightTop,
                           const std::function<bool(const std::wstring& name)>& store) {
  RenameWnd wnd(store);
  wnd.SetFavoriteTitle(title);
  if (!wnd.Create(mainWnd, L"rename_favor", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) return title;
  PlaceDialog(wnd.GetHWND(), rightTop, DialogCorner::kTopRight);
  RunDialog(&wnd);
  return wnd.GetFavoriteTitle();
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
    OnOk();
  } else if (msg.sType == L"click" && name == L"rename/ccbtn") {
    m_result = m_title;
    Close(1);
  }
  WindowImplBase::Notify(msg);
}

void RenameWnd::OnOk() {
  CControlUI* edit = m_PaintManager.FindControl(L"rename/rename_edit");
  std::wstring name = edit ? std::wstring(edit->GetText()) : m_title;
  // An empty name is no name, and the same name no change: nothing to store.
  if (name.empty() || name == m_title) {
    Close(1);
    return;
  }
  if (!m_store || !m_store(name)) {
    // The name stays in the edit box, to try again or to cancel.
    ShowMessageBox(m_hWnd, LanguageManager::Instance()->GetString(L"favor/renamefailed"), false);
    if (edit) edit->SetFocus();
    return;
  }
  m_result = name;
  Close(1);
}
