// The main menu's language list: a popup menu beside the language item
// offering the four interface languages.

#include <string>

#include "base/languagemanager.h"
#include "components/menuui.h"
#include "views/mainduiwnd.h"
#include "views/menuwnd.h"

namespace {

// Each id does three jobs: it is the item's command, which TrackPopupMenu returns and SetLanguage
// receives; it names the flag file Language\flag_<id>.png; and it forms the text key
// language/<id>.
const wchar_t* const kLanguages[] = {L"china", L"usa", L"thailand", L"vietnam"};
// Matches the height each item sets for itself, so the menu is this times the number of languages:
// 48 × 4 = 192.
const int kItemHeight = 48;

// BuildLanguageMenu later sets the height again from the number of items.
const wchar_t kMajorMenu[] =
    L"name=\"major\" width=\"216\" height=\"216\" bkimage=\"file='Dialog\\menu_bk.png' corner='5,5,5,5'\" "
    L"major=\"true\"";

// One entry: a gap, the language's flag and its name.
CMenuElementUI* NewLanguageItem(const std::wstring& id) {
  auto* item = new CMenuElementUI();
  item->ApplyAttributeList((L"command=\"" + id + L"\" height=\"48\" padding=\"4,0,4,0\"").c_str());
  auto* row = new CHorizontalLayoutUI();
  auto* gap = new CControlUI();
  gap->ApplyAttributeList(L"width=\"12\"");
  row->Add(gap);
  auto* flagColumn = new CVerticalLayoutUI();
  flagColumn->ApplyAttributeList(L"width=\"30\"");
  // Empty layouts before and after the flag take the column's spare height, with the flag between
  // them.
  flagColumn->Add(new CHorizontalLayoutUI());
  auto* flag = new CLabelUI();
  flag->ApplyAttributeList(L"pos=\"2,2,0,0\" width=\"18\" height=\"18\"");
  flag->SetBkImage((L"file='Language\\flag_" + id + L".png'").c_str());
  flagColumn->Add(flag);
  flagColumn->Add(new CHorizontalLayoutUI());
  row->Add(flagColumn);
  auto* name = new CLabelUI();
  // The name ignores the mouse, so clicks on it go to the menu item.
  name->ApplyAttributeList(L"mouse=\"false\"");
  name->SetText(LanguageManager::Instance()->GetString(L"language/" + id).c_str());
  row->Add(name);
  item->Add(row);
  return item;
}

}  // namespace

void MenuWnd::BuildLanguageMenu(CMenuUI* menu) {
  for (const wchar_t* id : kLanguages) menu->Add(NewLanguageItem(id));
  menu->ApplyAttributeList(
      (L"height=\"" + std::to_wstring(kItemHeight * static_cast<int>(std::size(kLanguages))) + L"\"")
          .c_str());
}

void MenuWnd::ShowLanguageMenu() {
  CDuiMenu languages(L"language.xml");
  if (!languages.Init()) return;
  auto* menu = new CMenuUI();
  menu->ApplyAttributeList(kMajorMenu);
  menu->CreateMenuWindow(nullptr);
  menu->SetOwnerTree(&languages);
  BuildLanguageMenu(menu);
  languages.GetRoot()->Add(menu);
  languages.SetMajorMenu(menu);

  CControlUI* button = m_PaintManager.FindControl(L"language_btn");
  RECT rc = button ? button->GetPos() : RECT{0, 0, 0, 0};
  // The popup sits 24 px right of the button's right edge and 106 px above its top. Without the
  // button this is (24, -106) in client coordinates, converted to screen coordinates next.
  POINT at = {rc.right + 24, rc.top - 106};
  ::ClientToScreen(m_hWnd, &at);
  // The command of the chosen item, or "null" when none was chosen.
  std::wstring chosen = languages.TrackPopupMenu(m_hWnd, at.x, at.y);
  // "null" (nothing chosen) names no language and changes nothing.
  LanguageManager::Instance()->SetLanguage(chosen);
  // Closes the main menu, then has the main window redo its tooltips in the language now set.
  Close(1);
  m_main.ApplyTooltips();
}
