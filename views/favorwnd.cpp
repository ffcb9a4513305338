// The add-favourite window (layout "favor.xml"), reached through
// ShowFavorWnd (views/dialogs.h): a title and an address, and the folder
// tree of the favourites in which the user picks the folder, adds folders
// and renames them in place (double click, or right after adding; Enter or
// leaving the editor stores the name; an emptied name, or one of spaces
// only, keeps the old one; a name the store refuses is said in the skinned
// message box and stays in the editor, to try again).
// Folders are written at once; the favourite is written on OK, into the
// chosen folder (the top level unless another is chosen), and only when it
// has an address. A favourite or a new folder the store refuses is reported
// in the skinned message box and the window stays open.

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/languagemanager.h"
#include "data/database.h"
#include "platform/duilib/UIlib.h"
#include "views/dialogs.h"
#include "views/langpictures.h"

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
  // the store took it. An empty text changes nothing. False when the store
  // refused the name.
  bool CommitRename(CEditUI* editor);
  void EndRename(CEditUI* editor);
  // Enter in the editor (|entered|) or the editor left: the name is stored
  // and the editor goes; a refused name is said, and the editor stays with
  // it (keeping the focus after Enter).
  void FinishRename(CEditUI* editor, bool entered);

  CTreeNodeUI* m_selectedNode = nullptr;
  int m_selectedFolderId = 0;
  // The tree index of a new folder still to be scrolled into view; -1 when
  // none.
  int m_pendingIndex = -1;
  const std::wstring* m_initialTitle = nullptr;
  const std::wstring* m_initialUrl = nullptr;
  // The open in-place editor, or null.
  CEditUI* m_renameEditor = nullptr;
  // A refusal is being said: the editor's focus loss meanwhile is no new
  // attempt.
  bool m_sayingRefusal = false;
  // The window is closing: an editor left now goes, whatever the store
  // says.
  bool m_closing = false;
};

namespace {

const wchar_t kFolderAttributes[] =
    L"normalimage=\"file='Toolbar\\bookmark_folder.png'\" padding=\"5,6,5,6\"";
const wchar_t kEditorName[] = L"favor_edt";
const UINT kScrollDelayMs = 50;

// Empty, or spaces only (the ideographic and no-break spaces too): nothing a
// folder's button could show.
bool IsBlank(const std::wstring& text) {
  return text.find_first_not_of(L" \t\u3000\u00A0") == std::wstring::npos;
}

}  // namespace

void ShowFavorWnd(HWND mainWnd, const std::wstring& title, const std::wstring& url, POINT rightTop) {
  FavorWnd wnd;
  if (!wnd.Create(mainWnd, L"add_favor", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) return;
  wnd.SetInitialText(&title, &url);
  wnd.FillControls();
  PlaceDialog(wnd.GetHWND(), rightTop, DialogCorner::kTopRight);
  RunDialog(&wnd);
}

FavorWnd::~FavorWnd() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void FavorWnd::SetInitialText(const std::wstring* title, const std::wstring* url) {
  m_initialTitle = title;
  m_initialUrl = url;
}

void FavorWnd::FillControls() {
  CControlUI* root = m_PaintManager.FindControl(L"favor_node");
  m_selectedNode = root ? static_cast<CTreeNodeUI*>(root->GetInterface(L"TreeNode")) : nullptr;
  m_selectedFolderId = 0;
  if (m_selectedNode) {
    std::unique_ptr<FavoriteNode> tree(Database::Instance()->LoadFavoritesTree());
    FillFolderTree(m_selectedNode, tree.get());
  }
  CControlUI* name = m_PaintManager.FindControl(L"name_edt");
  if (name && m_initialTitle) name->SetText(m_initialTitle->c_str());
  CControlUI* url = m_PaintManager.FindControl(L"url_edt");
  if (url && m_initialUrl) url->SetText(m_initialUrl->c_str());
}

CTreeViewUI* FavorWnd::Tree() {
  CControlUI* tree = m_PaintManager.FindControl(L"favor_tree");
  return tree ? static_cast<CTreeViewUI*>(tree->GetInterface(L"TreeView")) : nullptr;
}

void FavorWnd::FillFolderTree(CTreeNodeUI* parent, const FavoriteNode* folder) {
  // Level by level with a list of its own: a deep nest of folders never
  // recurses on the call stack.
  std::vector<std::pair<CTreeNodeUI*, const FavoriteNode*>> pending = {{parent, folder}};
  while (!pending.empty()) {
    std::pair<CTreeNodeUI*, const FavoriteNode*> next = pending.back();
    pending.pop_back();
    for (const FavoriteNode* child = next.second->FirstChild(); child; child = child->NextSibling()) {
      if (!child->Data() || !child->Data()->IsFolder()) continue;
      pending.emplace_back(AddFolderNode(next.first, *child->Data()), child);
    }
  }
}

CTreeNodeUI* FavorWnd::AddFolderNode(CTreeNodeUI* parent, const CUrlData& folder) {
  auto* node = new CTreeNodeUI();
  node->SetFixedHeight(24);
  // Titles are texts and ids tags: neither is parsed.
  node->SetText(folder.GetTitle());
  node->SetTag(static_cast<UINT_PTR>(folder.GetId()));
  node->SetAttribute(L"folderattr", kFolderAttributes);
  parent->Add(node);
  return node;
}

void FavorWnd::ApplyLanguage() {
  LanguageManager* lang = LanguageManager::Instance();
  for (const wchar_t* key : {L"favor/titledef", L"favor/folder"}) {
    CControlUI* label = m_PaintManager.FindControl(key);
    if (label) label->SetText(lang->GetString(key).c_str());
  }
  ApplyLangPictures(&m_PaintManager,
                    {
                        {L"favor/favor", L"bookmark_title.png", nullptr},
                        {L"favor/title", L"bookmark_01.png", nullptr},
                        {L"favor/url", L"bookmark_02.png", nullptr},
                        {L"favor/newfold", L"bookmark_btn01.png", L"bookmark_btn01_hover.png"},
                        {L"favor/okbtn", L"bookmark_btn02.png", L"bookmark_btn02_hover.png"},
                        {L"favor/ccbtn", L"bookmark_btn03.png", L"bookmark_btn03_hover.png"},
                    });
  CControlUI* root = m_PaintManager.FindControl(L"favor_node");
  if (root) root->SetText(lang->GetString(L"favor/folder").c_str());
}

void FavorWnd::OnNewFolder() {
  if (!m_selectedNode) return;
  CUrlData folder;
  folder.SetFolder(true);
  folder.SetTitle(LanguageManager::Instance()->GetString(L"favor/newfold").c_str());
  folder.SetParentId(m_selectedFolderId);
  std::unique_ptr<FavoriteNode> stored(Database::Instance()->AddFavorite(m_selectedFolderId, &folder));
  if (!stored || !stored->Data()) {
    // Not stored: the tree stays as it was, and the user is told.
    ShowMessageBox(m_hWnd, LanguageManager::Instance()->GetString(L"favor/newfoldfailed"), false);
    return;
  }
  CTreeNodeUI* node = AddFolderNode(m_selectedNode, *stored->Data());
  BeginRename(node, stored->Data()->GetTitle(), stored->Data()->GetId());
  CTreeViewUI* tree = Tree();
  if (!tree) return;
  // Scrolled into view once the tree has laid the node out.
  m_pendingIndex = tree->GetItemIndex(node);
  ::SetTimer(m_hWnd, kScrollTimerId, kScrollDelayMs, nullptr);
}

void FavorWnd::OnOk() {
  CControlUI* name = m_PaintManager.FindControl(L"name_edt");
  CControlUI* url = m_PaintManager.FindControl(L"url_edt");
  std::wstring address = url ? url->GetText() : std::wstring();
  // A favourite without an address would open nothing.
  if (!address.empty()) {
    CUrlData favorite;
    favorite.SetFolder(false);
    favorite.SetId(0);
    favorite.SetParentId(m_selectedFolderId);
    favorite.SetTitle(name ? name->GetText().c_str() : L"");
    favorite.SetUrl(address.c_str());
    favorite.SetIcon(L"");
    if (Database::Instance()->SaveFavorite(&favorite) != 0) {
      // Not stored (the chosen folder may have gone meanwhile, with another
      // window on the same profile): the user is told and may choose again.
      ShowMessageBox(m_hWnd, LanguageManager::Instance()->GetString(L"favor/savefailed"), false);
      return;
    }
  }
  Close(1);
}

void FavorWnd::OnNodeDoubleClick(CControlUI* node) {
  if (node != m_selectedNode || m_selectedFolderId <= 0) return;
  std::unique_ptr<FavoriteNode> tree(Database::Instance()->LoadFavoritesTree());
  int id = m_selectedFolderId;
  FavoriteNode* found =
      tree->Find([id](CUrlData* data) { return data->GetId() == id && data->IsFolder() ? 0 : -1; });
  if (!found || !found->Data()) return;
  BeginRename(m_selectedNode, found->Data()->GetTitle(), id);
}

void FavorWnd::BeginRename(CTreeNodeUI* node, const std::wstring& title, int id) {
  if (m_renameEditor) {
    // Another folder's name is wanted: the open one is stored, or said to
    // be refused, and goes.
    CEditUI* open = m_renameEditor;
    FinishRename(open, false);
    EndRename(open);
  }
  auto* editor = new CEditUI();
  editor->SetName(kEditorName);
  editor->SetText(title.c_str());
  editor->SetTag(static_cast<UINT_PTR>(id));
  editor->ApplyAttributeList(L"bordersize=\"1\" bordercolor=\"#FF0000FF\"");
  node->Add(editor);
  m_renameEditor = editor;
  editor->SetFocus();
}

bool FavorWnd::CommitRename(CEditUI* editor) {
  // An emptied name, or one of spaces only, is no new name: a folder keeps a
  // title to show.
  if (IsBlank(editor->GetText())) return true;
  CUrlData folder;
  folder.SetFolder(true);
  folder.SetId(static_cast<int>(editor->GetTag()));
  folder.SetTitle(editor->GetText().c_str());
  if (Database::Instance()->SaveFavorite(&folder) != 0) return false;  // the old name stays
  CControlUI* node = editor->GetParent();
  if (node) node->SetText(editor->GetText().c_str());
  return true;
}

void FavorWnd::FinishRename(CEditUI* editor, bool entered) {
  if (CommitRename(editor) || m_closing) {
    EndRename(editor);
    return;
  }
  m_sayingRefusal = true;
  ShowMessageBox(m_hWnd, LanguageManager::Instance()->GetString(L"favor/renamefailed"), false);
  m_sayingRefusal = false;
  if (entered && editor == m_renameEditor) editor->SetFocus();
}

void FavorWnd::EndRename(CEditUI* editor) {
  if (editor != m_renameEditor) return;
  m_renameEditor = nullptr;
  // Hiding closes its native window; the focus loss that reports comes back
  // here and finds the editor ended.
  editor->SetVisible(false);
  CControlUI* node = editor->GetParent();
  auto* container = node ? static_cast<IContainerUI*>(node->GetInterface(L"IContainer")) : nullptr;
  if (container) container->Remove(editor);
}

void FavorWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  CDuiString name = sender ? sender->GetName() : CDuiString();
  if (msg.sType == L"windowinit") {
    ApplyLanguage();
  } else if (msg.sType == L"click") {
    if (name == L"favor/ccbtn")
      Close(1);
    else if (name == L"favor/newfold")
      OnNewFolder();
    else if (name == L"favor/okbtn")
      OnOk();
  } else if (msg.sType == L"itemclick") {
    auto* node = sender ? static_cast<CTreeNodeUI*>(sender->GetInterface(L"TreeNode")) : nullptr;
    if (node) {
      m_selectedNode = node;
      m_selectedFolderId = static_cast<int>(node->GetTag());
    }
  } else if (msg.sType == L"itemdbclick") {
    OnNodeDoubleClick(sender);
  } else if ((msg.sType == L"return" || msg.sType == L"killfocus") && name == kEditorName) {
    auto* editor = static_cast<CEditUI*>(sender->GetInterface(L"Edit"));
    if (editor && editor == m_renameEditor && !m_sayingRefusal) FinishRename(editor, msg.sType == L"return");
  }
  WindowImplBase::Notify(msg);
}

LRESULT FavorWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CLOSE) m_closing = true;
  LRESULT lRes = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  if (uMsg == WM_TIMER && wParam == kScrollTimerId && m_pendingIndex >= 0) {
    CTreeViewUI* tree = Tree();
    if (tree) tree->EnsureVisible(m_pendingIndex);
    m_pendingIndex = -1;
    ::KillTimer(m_hWnd, kScrollTimerId);
  }
  return lRes;
}
