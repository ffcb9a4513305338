#pragma once

// The rename window (layout "rename.xml"), reached through ShowRenameWnd
// (views/dialogs.h): one edit box with the title of a favourite or folder.
// OK hands back the edited text; Cancel, Escape, the close button and a
// WM_QUIT hand back the title it was given. It never touches the store.

#include <string>

#include "platform/duilib/UIlib.h"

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
