/*
 * Looks up each listed control and sets its picture from the current language folder. With no hot
 * picture it sets the control's background; with one it sets a button's normal and hot pictures.
 */
#include "views/langpictures.h"

#include "base/languagemanager.h"
#include "platform/duilib/UIlib.h"

void ApplyLangPictures(CPaintManagerUI* manager, std::initializer_list<LangPicture> pictures) {
  LanguageManager* lang = LanguageManager::Instance();
  for (const LangPicture& entry : pictures) {
    CControlUI* control = manager->FindControl(entry.control);
    if (!control) continue;
    if (!entry.hot) {
      control->SetBkImage(lang->LangPicPath(entry.picture).c_str());
      continue;
    }
    auto* button = static_cast<CButtonUI*>(control->GetInterface(L"Button"));
    // A hot picture given for a control that is not a button skips that entry and leaves its
    // background unchanged.
    if (!button) continue;
    button->SetNormalImage(lang->LangPicPath(entry.picture).c_str());
    button->SetHotImage(lang->LangPicPath(entry.hot).c_str());
  }
}
