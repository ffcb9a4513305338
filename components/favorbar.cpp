/*
 * Builds the favourites bar from the store and turns its clicks into actions. DoInit adds one item
 * per top-level favourite, then a trailing blank button. Notify routes clicks and right-clicks of
 * the bar's own buttons. Each menu handler runs a modal menu and publishes it in a static pointer
 * while it runs, so CloseMenus can end it. It then reloads the tree to act on the id that came
 * back. Button tags carry favourite ids.
 */
#include "components/favorbar.h"

#include <memory>

#include "components/menuui.h"
#include "core/page.h"
#include "core/pages.h"
#include "data/database.h"

namespace {

const wchar_t kItemButton[] = L"favor_item_btn";
const wchar_t kFolderButton[] = L"favor_menu_btn";
const wchar_t kBlankArea[] = L"__white_space__";

bool FileExists(const wchar_t* path) {
  return path && *path && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

FavoriteNode* FavorBar::FindFavorite(FavoriteNode* tree, int id) {
  if (!tree) return nullptr;
  // The predicate answers 0 when the id matches and -1 otherwise.
  return tree->Find([id](CUrlData* data) { return data->GetId() == id ? 0 : -1; });
}

CDuiMenu* FavorBar::s_folderMenu = nullptr;
CDuiMenu* FavorBar::s_rightMenu = nullptr;

FavorBar::FavorBar(Box box) : m_box(std::move(box)) {}

FavorBar::~FavorBar() = default;

LPCTSTR FavorBar::GetClass() const {
  return L"FavorBarUI";
}

LPVOID FavorBar::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"FavorBar") == 0) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

void FavorBar::DoInit() {
  // Clearing first lets DoInit run again without doubling the buttons.
  RemoveAll();
  std::unique_ptr<FavoriteNode> tree(Database::Instance()->LoadFavoritesTree());
  for (const FavoriteNode* node = tree ? tree->FirstChild() : nullptr; node; node = node->NextSibling()) {
    AddItem(node);
  }
  AddBlankArea();
}

void FavorBar::AddItem(const FavoriteNode* node) {
  const CUrlData* data = node->Data();
  if (!data) return;
  auto* item = new CHorizontalLayoutUI();
  item->SetFixedWidth(120);
  // Each item is 120 pixels wide with 5 pixels before it. The button fills the item, while the
  // icon and label float over it with the mouse off, so clicks reach the button.
  item->SetPadding(RECT{5, 0, 0, 0});

  auto* button = new CButtonUI();
  button->ApplyAttributeList(data->IsFolder() ? L"name=\"favor_menu_btn\" align=\"left\""
                                              : L"name=\"favor_item_btn\" align=\"left\"");
  button->SetTag(static_cast<UINT_PTR>(data->GetId()));
  const std::wstring caption = CaptionOf(*data);
  button->SetToolTip(caption.c_str());
  // Folders carry empty user data; pages carry their address, which Notify hands to
  // OpenInActivePage.
  button->SetUserData(data->IsFolder() ? L"" : data->GetUrl());
  item->Add(button);

  auto* icon = new CLabelUI();
  icon->ApplyAttributeList(
      L"float=\"true\" mouse=\"false\" pos=\"4,9,0,0\" width=\"16\" height=\"16\" "
      L"bkimage=\"file='Toolbar\\bookmark_folder.png'\"");
  if (!data->IsFolder()) {
    icon->ApplyAttributeList(
        L" pos=\"2,2,0,0\" width=\"16\" height=\"16\" bkimage=\"file='Tabbar\\favicon_newtab.png'\"");
    // The site's cached icon when the favicon manager has stored it; else
    // the generic page icon stays.
    if (FileExists(data->GetIcon())) icon->SetBkImage(data->GetIcon());
  }
  item->Add(icon);

  auto* label = new CLabelUI();
  label->ApplyAttributeList(L"float=\"true\" mouse=\"false\" pos=\"28,0,0,0\" width=\"100\" height=\"30\"");
  label->SetText(caption.c_str());
  item->Add(label);
  Add(item);
}

void FavorBar::AddBlankArea() {
  // The rest of the bar: a right-click there opens the bar's own menu.
  auto* blank = new CButtonUI();
  blank->SetName(kBlankArea);
  blank->SetTabStop(false);
  Add(blank);
}

std::wstring FavorBar::CaptionOf(const CUrlData& data) {
  const wchar_t* title = data.GetTitle();
  if (title && *title) return title;
  const wchar_t* url = data.IsFolder() ? nullptr : data.GetUrl();
  return url ? url : L"";
}

bool FavorBar::IsOwnButton(CControlUI* control) const {
  CControlUI* item = control ? control->GetParent() : nullptr;
  // Own buttons sit two levels down: button, item, then this bar. The blank area is a direct child
  // and fails this test, which is why Notify matches it by name alone.
  return item && item->GetParent() == this;
}

POINT FavorBar::ToScreen(POINT pt) const {
  HWND owner = OwnerWindow();
  if (owner) ::ClientToScreen(owner, &pt);
  return pt;
}

HWND FavorBar::OwnerWindow() const {
  // The manager given through SetPaintManager wins over the one the control joined.
  CPaintManagerUI* manager = m_pPaintManager ? m_pPaintManager : m_pManager;
  return manager ? manager->GetPaintWindow() : nullptr;
}

void FavorBar::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (!sender) return;
  CDuiString name = sender->GetName();
  if (msg.sType == L"click") {
    if (name == kItemButton && IsOwnButton(sender)) {
      OpenInActivePage(sender->GetUserData());
    } else if (name == kFolderButton && IsOwnButton(sender)) {
      OnFolderClick(sender);
    }
  } else if (msg.sType == L"rightclick") {
    if (((name == kItemButton || name == kFolderButton) && IsOwnButton(sender)) || name == kBlankArea) {
      OnRightClick(sender, name, msg.ptMouse);
    }
  }
}

void FavorBar::CloseMenus() {
  if (s_folderMenu) s_folderMenu->SetCommand(L"menu");
  if (s_rightMenu) s_rightMenu->SetCommand(L"0");
}

void FavorBar::OpenInActivePage(const std::wstring& url) {
  Pages* pages = Pages::GetInstance();
  Page* page = pages ? pages->GetActive() : nullptr;
  if (page) page->Navigate(url);
}

void FavorBar::OnFolderClick(CControlUI* button) {
  const RECT& rc = button->GetPos();
  // The popup opens at the button's lower-left corner, 2 pixels up, converted to screen
  // coordinates.
  POINT at = ToScreen(POINT{rc.left, rc.bottom - 2});
  int chosen = 0;
  {
    CDuiMenu menu(L"favormenu.xml");
    {
      // The tree used to build the menu is freed before the modal loop, and the chosen id is
      // looked up in a fresh tree afterwards.
      std::unique_ptr<FavoriteNode> tree(Database::Instance()->LoadFavoritesTree());
      BuildFolderPopup(menu, FindFavorite(tree.get(), static_cast<int>(button->GetTag())));
    }
    s_folderMenu = &menu;
    // The answer is the chosen entry's command text, which is the favourite's id, e.g. "42" giving
    // 42.
    chosen = _wtoi(menu.TrackPopupMenu(OwnerWindow(), at.x, at.y));
    // Cleared as soon as the loop ends, so CloseMenus never reaches a menu that is gone.
    s_folderMenu = nullptr;
  }
  // No choice reads as 0, the root folder: nothing to open.
  std::unique_ptr<FavoriteNode> tree(Database::Instance()->LoadFavoritesTree());
  FavoriteNode* node = FindFavorite(tree.get(), chosen);
  // Choosing a folder entry opens nothing.
  if (node && node->Data() && !node->Data()->IsFolder()) OpenInActivePage(node->Data()->GetUrl());
}

void FavorBar::OnRightClick(CControlUI* sender, const std::wstring& name, POINT pt) {
  // The blank area carries no favourite and uses id 0.
  int id = name == kBlankArea ? 0 : static_cast<int>(sender->GetTag());
  POINT at = ToScreen(pt);
  int command = 0;
  {
    CDuiMenu menu(L"favorrightmenu.xml");
    BuildRightMenu(menu, name);
    s_rightMenu = &menu;
    command = _wtoi(menu.TrackPopupMenu(OwnerWindow(), at.x, at.y));
    s_rightMenu = nullptr;
  }
  // Runs after the menu is destroyed; 0, no choice, matches no case in RunCommand.
  RunCommand(command, id, sender);
}
