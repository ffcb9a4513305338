// The favourites bar's menus: the folder popup, the three right-click menus
// and what their commands do.
#include <memory>
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "base/messagebus.h"
#include "components/favorbar.h"
#include "components/menuui.h"
#include "data/database.h"

namespace {

// The three major menus differ only in size: 360x216 for the folder popup, 250x350 for a page's
// right-click menu, and 260x350 for a folder's or the blank area's.
const wchar_t kMajorFolderPopup[] =
    L"name=\"major\" width=\"360\" height=\"216\" bkimage=\"file='Dialog\\menu_bk.png' corner='5,5,5,5'\" "
    L"major=\"true\"";
const wchar_t kMajorItemMenu[] =
    L"name=\"major\" width=\"250\" height=\"350\" bkimage=\"file='Dialog\\menu_bk.png' corner='5,5,5,5'\" "
    L"major=\"true\"";
const wchar_t kMajorFolderMenu[] =
    L"name=\"major\" width=\"260\" height=\"350\" bkimage=\"file='Dialog\\menu_bk.png' corner='5,5,5,5'\" "
    L"major=\"true\"";
// Sub-menus get no name here; BuildFolderMenu names each one after its folder.
const wchar_t kSubMenu[] =
    L"width=\"360\" height=\"216\" bkimage=\"file='Dialog\\menu_bk.png' corner='5,5,5,5'\"";
const wchar_t kItemAttributes[] = L"height=\"30\" padding=\"4,0,4,0\"";
// Must match the height in kItemAttributes, because BuildFolderMenu sizes a menu as this times its
// entry count.
const int kItemHeight = 30;

// One row of a right-click menu.
enum RowKind { kItem, kGrey, kTicked, kSeparator };
// |command| is the number the menu hands back as text; |text| is null only for separators.
struct MenuRow {
  RowKind kind;
  int command;
  const wchar_t* text;
};

// The incognito entries are greyed: they would open an ordinary window.
// clang-format off
const MenuRow kItemRows[] = {
    {kItem, FavorBar::kOpenInTab, L"在新标签页中打开(T)"},
    {kItem, FavorBar::kOpenInWindow, L"在新窗口中打开链接(W)"},
    {kGrey, FavorBar::kOpenIncognito, L"在隐身窗口中打开(W)"},
    {kSeparator, 0, nullptr},
    {kItem, FavorBar::kRename, L"重命名(R)..."},
    {kSeparator, 0, nullptr},
    {kItem, FavorBar::kDelete, L"删除(D)"},
};
const MenuRow kFolderRows[] = {
    {kItem, FavorBar::kOpenAllInTabs, L"打开所有收藏(O)"},
    {kItem, FavorBar::kOpenAllInWindow, L"在新窗口中打开所有收藏(N)"},
    {kGrey, FavorBar::kOpenAllIncognito, L"在隐身窗口中打开所有收藏(I)"},
    {kSeparator, 0, nullptr},
    {kItem, FavorBar::kRename, L"重命名(R)..."},
    {kSeparator, 0, nullptr},
    {kItem, FavorBar::kDelete, L"删除(D)"},
};
const MenuRow kBlankRows[] = {
    {kGrey, FavorBar::kOpenAllInTabs, L"打开所有收藏(O)"},
    {kGrey, FavorBar::kOpenAllInWindow, L"在新窗口中打开所有收藏(N)"},
    {kGrey, FavorBar::kOpenAllIncognito, L"在隐身窗口中打开所有收藏(I)"},
    {kSeparator, 0, nullptr},
    {kGrey, FavorBar::kRename, L"重命名(R)..."},
    {kSeparator, 0, nullptr},
    {kGrey, FavorBar::kDelete, L"删除(D)"},
};
// BuildRightMenu reads as many rows as kItemRows has from whichever table it picked, so the three
// tables must stay the same size.
static_assert(sizeof(kFolderRows) == sizeof(kItemRows) && sizeof(kBlankRows) == sizeof(kItemRows),
              "the three right-click menus begin with as many rows");
// The rows every right-click menu ends with.
const MenuRow kCommonRows[] = {
    {kSeparator, 0, nullptr},
    {kItem, FavorBar::kAddPage, L"添加网页(G)..."},
    {kItem, FavorBar::kAddFolder, L"添加文件夹(F)..."},
    {kSeparator, 0, nullptr},
    {kGrey, FavorBar::kSortByName, L"按名称排序"},
    {kTicked, FavorBar::kSortByTime, L"按时间排序"},
    {kItem, FavorBar::kManage, L"管理收藏夹(B)"},
    {kItem, FavorBar::kHideBar, L"隐藏收藏栏(S)"},
};
// clang-format on

// A row of a menu item: a picture cell and the text.
CControlUI* MakeContent(const wchar_t* text, const wchar_t* picture, DWORD textColor) {
  auto* row = new CHorizontalLayoutUI();
  row->SetMouseEnabled(false);
  auto* cell = new CLabelUI();
  cell->ApplyAttributeList(L"mouse=\"false\" padding=\"4,3,4,3\" width=\"24\" height=\"24\" ");
  if (picture) cell->SetBkImage(picture);
  row->Add(cell);
  auto* label = new CLabelUI();
  label->SetMouseEnabled(false);
  // A colour of 0 keeps the label's default colour.
  if (textColor) label->SetTextColor(textColor);
  label->SetText(text);
  row->Add(label);
  return row;
}

CControlUI* MakeMenuRow(const MenuRow& row) {
  // Separators and greyed rows are static elements without a command, so choosing them returns
  // nothing. A separator is a 4-pixel element holding a 1-pixel bordered line.
  if (row.kind == kSeparator) {
    auto* separator = new CStaticMenuElementUI();
    separator->ApplyAttributeList(L"height=\"4\" ");
    auto* holder = new CHorizontalLayoutUI();
    auto* line = new CLabelUI();
    line->ApplyAttributeList(L"bordersize=\"1\" bordercolor=\"#FFCCCCCC\" height=\"1\" ");
    holder->Add(line);
    separator->Add(holder);
    return separator;
  }
  if (row.kind == kGrey) {
    auto* grey = new CStaticMenuElementUI();
    grey->ApplyAttributeList(kItemAttributes);
    grey->Add(MakeContent(row.text, nullptr, 0xFFCCCCCC));
    return grey;
  }
  auto* item = new CMenuElementUI();
  item->ApplyAttributeList(kItemAttributes);
  // The command is the enum value as decimal text, e.g. kRename becomes "7", which OnRightClick
  // turns back with _wtoi.
  item->SetCommand(std::to_wstring(row.command).c_str());
  item->Add(MakeContent(row.text, row.kind == kTicked ? L"file='Toolbar\\tick.png'" : nullptr, 0));
  return item;
}

// A new menu of |menu|'s tree with its hidden window, owned by the root.
CMenuUI* NewMenu(CDuiMenu& menu, const wchar_t* attributes) {
  auto* popup = new CMenuUI();
  popup->ApplyAttributeList(attributes);
  popup->CreateMenuWindow(nullptr);
  popup->SetOwnerTree(&menu);
  menu.GetRoot()->Add(popup);
  return popup;
}

// The addresses under |folder|: each sub-folder's (recursively) and then the
// folder's own, in the tree's order.
std::vector<std::wstring> CollectFavoriteUrls(const FavoriteNode* folder) {
  std::vector<std::wstring> urls;
  // Works as a stack in place of recursion. For a folder holding page A, sub-folder S (holding
  // page C), then page B, the stack goes [A], [S], [B,C], [B,null], [B], [null], so the urls come
  // out A, C, B: depth first, in the tree's order.
  std::vector<const FavoriteNode*> pending;  // the next sibling to visit on each level
  pending.push_back(folder->FirstChild());
  while (!pending.empty()) {
    const FavoriteNode* node = pending.back();
    pending.pop_back();
    // A null marks the end of one level's siblings and is dropped.
    if (!node) continue;
    pending.push_back(node->NextSibling());
    const CUrlData* data = node->Data();
    // An entry without data is skipped together with its children, since only its sibling was
    // pushed.
    if (!data) continue;
    if (data->IsFolder())
      pending.push_back(node->FirstChild());
    else
      urls.push_back(data->GetUrl());
  }
  return urls;
}

}  // namespace

void FavorBar::BuildFolderPopup(CDuiMenu& menu, const FavoriteNode* folder) {
  // When Init fails nothing is built and no major menu is set.
  if (!menu.Init() || !menu.GetRoot()) return;
  CMenuUI* major = NewMenu(menu, kMajorFolderPopup);
  // A folder that was not found leaves the major popup empty.
  if (folder) BuildFolderMenu(menu, major, folder);
  menu.SetMajorMenu(major);
}

void FavorBar::BuildFolderMenu(CDuiMenu& menu, CMenuUI* parent, const FavoriteNode* folder) {
  int count = 0;
  for (const FavoriteNode* child = folder->FirstChild(); child; child = child->NextSibling()) {
    const CUrlData* data = child->Data();
    // Entries without data are neither shown nor counted.
    if (!data) continue;
    auto* item = new CMenuElementUI();
    item->ApplyAttributeList(kItemAttributes);
    // The command is the favourite's id, which OnFolderClick reads back.
    item->SetCommand(std::to_wstring(data->GetId()).c_str());
    auto* row = new CHorizontalLayoutUI();
    row->SetMouseEnabled(false);
    auto* icon = new CLabelUI();
    icon->ApplyAttributeList(
        L"mouse=\"false\" padding=\"4,9,4,9\" width=\"16\" height=\"12\" "
        L"bkimage=\"file='Toolbar\\bookmark_folder.png'\"");
    // The menus show the generic page icon, never a site's own.
    if (!data->IsFolder())
      icon->ApplyAttributeList(
          L" pos=\"2,2,0,0\" width=\"16\" height=\"16\" bkimage=\"file='Tabbar\\favicon_newtab.png'\"");
    row->Add(icon);
    auto* caption = new CLabelUI();
    caption->SetMouseEnabled(false);
    caption->SetText(CaptionOf(*data).c_str());
    row->Add(caption);
    // Any child that has children gets an arrow and a sub-menu named "menu_<id>", e.g. "menu_17".
    // The sub-menu is linked to its entry and parent both ways and filled recursively. Each
    // sub-menu is a separate menu under the root.
    if (child->FirstChild()) {
      auto* arrow = new CLabelUI();
      arrow->ApplyAttributeList(
          L"mouse=\"false\" padding=\"5,11,5,11\" width=\"5\" height=\"8\" "
          L"bkimage=\"file='Dialog\\right_arrow.png'\"");
      row->Add(arrow);
      std::wstring name = L"menu_" + std::to_wstring(data->GetId());
      CMenuUI* sub = NewMenu(menu, kSubMenu);
      sub->SetName(name.c_str());
      item->SetAttribute(L"extendmenu", name.c_str());
      item->SetSubMenu(sub);
      sub->SetSuperMenu(parent);
      BuildFolderMenu(menu, sub, child);
    }
    item->Add(row);
    parent->Add(item);
    ++count;
  }
  // 30 pixels per entry, so 5 entries give 150; a menu with no entries keeps the height from its
  // attributes.
  if (count > 0) parent->SetFixedHeight(kItemHeight * count);
}

void FavorBar::BuildRightMenu(CDuiMenu& menu, const std::wstring& senderName) {
  if (!menu.Init() || !menu.GetRoot()) return;
  // Any other sender name, the blank area's included, gets the greyed rows. Folder buttons get the
  // folder rows but keep this folder-sized menu.
  const MenuRow* rows = kBlankRows;
  const wchar_t* major = kMajorFolderMenu;
  if (senderName == L"favor_item_btn") {
    rows = kItemRows;
    major = kMajorItemMenu;
  } else if (senderName == L"favor_menu_btn") {
    rows = kFolderRows;
  }
  CMenuUI* popup = NewMenu(menu, major);
  for (size_t i = 0; i < sizeof(kItemRows) / sizeof(kItemRows[0]); ++i) popup->Add(MakeMenuRow(rows[i]));
  for (const MenuRow& row : kCommonRows) popup->Add(MakeMenuRow(row));
  menu.SetMajorMenu(popup);
}

void FavorBar::RunCommand(int command, int id, CControlUI* sender) {
  // A fresh tree, so the command acts on the store as it is after the menu closed.
  std::unique_ptr<FavoriteNode> tree(Database::Instance()->LoadFavoritesTree());
  const FavoriteNode* node = FindFavorite(tree.get(), id);
  if (!node || !node->Data()) return;
  const CUrlData* data = node->Data();
  bool folder = data->IsFolder();
  switch (command) {
    case kOpenInTab:
      // Page commands ignore folders, and folder commands ignore pages; nothing is posted then.
      if (!folder) PostBusText(kTopicTabOpenUrl, data->GetUrl());
      break;
    case kOpenInWindow:
      if (!folder) PostBusText(kTopicWindowOpenUrl, data->GetUrl());
      break;
    case kOpenAllInTabs:
      // This posts the list even when it is empty (a folder holding only sub-folders without
      // pages); the new-window case below posts only a non-empty list.
      if (folder && node->FirstChild()) PostBusUrlList(kTopicTabOpenAllUrl, CollectFavoriteUrls(node));
      break;
    case kOpenAllInWindow:
      if (folder && node->FirstChild()) {
        std::vector<std::wstring> urls = CollectFavoriteUrls(node);
        if (!urls.empty()) PostBusUrlList(kTopicWindowOpenAllUrl, std::move(urls));
      }
      break;
    case kRename:
      // The rename window receives the favourite's id.
      PostBusInt(kTopicShowRenameWnd, id);
      break;
    case kDelete:
      DeleteFavorite(node, sender);
      break;
    case kAddPage:
    case kAddFolder:
    case kManage:
      // Adding a page, adding a folder and managing all ask for the same favourites window, with
      // empty text.
      PostBusText(kTopicShowFavorWnd, L"");
      break;
    case kHideBar:
      PostBusInt(kTopicHideFavorBar, 1);
      break;
    default:
      break;
  }
}

void FavorBar::DeleteFavorite(const FavoriteNode* node, CControlUI* sender) {
  const CUrlData* data = node->Data();
  int id = data->GetId();
  // Ids of 0 and below are never deleted.
  if (id <= 0) return;
  Database* db = Database::Instance();
  int result;
  if (data->IsFolder()) {
    // A folder goes with everything in it: the user says so first.
    if (node->FirstChild()) {
      std::wstring question = LanguageManager::Instance()->GetString(L"favor/deletefolder");
      // With no box, or on cancel, a non-empty folder stays; an empty folder is deleted without
      // asking.
      if (!m_box || !m_box(OwnerWindow(), question, true)) return;
    }
    result = db->DeleteFavoriteFolder(id);
  } else {
    result = db->DeleteFavorite(id);
  }
  // Success needs both a zero result and the favourite gone from the store; if either fails, the
  // favourite counts as kept.
  std::unique_ptr<CUrlData> left(db->GetFavorite(id));
  if (result != 0 || left) {
    // The store kept it: its button stays, and the user is told.
    if (m_box) {
      const wchar_t* key = data->IsFolder() ? L"favor/deletefolderfailed" : L"favor/removefailed";
      m_box(OwnerWindow(), LanguageManager::Instance()->GetString(key), false);
    }
    return;
  }
  // The button's item leaves the bar; the kit frees it once the
  // notification is over.
  CControlUI* item = sender ? sender->GetParent() : nullptr;
  // The item's parent is reached through its container interface, so the item leaves whichever
  // container holds it.
  auto* bar = item ? static_cast<IContainerUI*>(
                         item->GetParent() ? item->GetParent()->GetInterface(L"IContainer") : nullptr)
                   : nullptr;
  if (bar) bar->Remove(item);
}
