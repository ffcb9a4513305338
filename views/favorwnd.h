#pragma once

// The add-favourite window (layout "favor.xml"), reached through
// ShowFavorWnd (views/dialogs.h): a title and an address, and the folder
// tree of the favourites in which the user picks the folder, adds folders
// and renames them in place (double click, or right after adding; Enter or
// leaving the editor stores the name; an emptied name keeps the old one).
// Folders are written at once; the favourite is written on OK, into the
// chosen folder (the top level unless another is chosen), and only when it
// has an address. A favourite the store refuses is reported in the skinned
// message box and the window stays open.

#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"

class CUrlData;
class FavoriteNode;

class FavorWnd : public WindowImplBase {
 public:
  FavorWnd() = default;
  ~FavorWnd() override;

  // The texts the edits start with; each must live until FillControls has
  // run. Null leaves its edit as the layout has it.
  void SetInitialText(const std::wstring* title, const std::wstring* url);
  // Fills the folder tree from the favourites store and the two edits.
  void FillControls();

  // The timer that scrolls a new folder into view.
  static const UINT_PTR kScrollTimerId = 1;

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRFavorWnd"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"favor.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(TNotifyUI& msg) override;

 private:
  CTreeViewUI* Tree();
  void FillFolderTree(CTreeNodeUI* parent, const FavoriteNode* folder);
  CTreeNodeUI* AddFolderNode(CTreeNodeUI* parent, const CUrlData& folder);
  void ApplyLanguage();
  void OnNewFolder();
  void OnOk();
  void OnNodeDoubleClick(CControlUI* node);
  // The in-place editor of a folder's name over |node|.
  void BeginRename(CTreeNodeUI* node, const std::wstring& title, int id);
  // Stores the editor's text as the folder's name; the node shows it when
  // the store took it. An empty text changes nothing.
  void CommitRename(CEditUI* editor);
  void EndRename(CEditUI* editor);

  CTreeNodeUI* m_selectedNode = nullptr;
  int m_selectedFolderId = 0;
  // The tree index of a new folder still to be scrolled into view; -1 when
  // none.
  int m_pendingIndex = -1;
  const std::wstring* m_initialTitle = nullptr;
  const std::wstring* m_initialUrl = nullptr;
  // The open in-place editor, or null.
  CEditUI* m_renameEditor = nullptr;
};
