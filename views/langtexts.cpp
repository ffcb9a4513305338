/*
 * Sets language texts on a layout's controls in two ways. One walks every control and uses each
 * control's name as the language key. The other sets texts from a list of control and key pairs.
 */
#include "views/langtexts.h"

#include <string>

#include "base/languagemanager.h"
#include "platform/duilib/UIlib.h"

namespace {

bool IsLangPicture(const CDuiString& image) {
  return std::wstring(image).find(L"LangPic\\") != std::wstring::npos;
}

// A picture of the language folders carries its words already.
bool ShowsLangPicture(CControlUI* control) {
  if (IsLangPicture(control->GetBkImage())) return true;
  auto* button = static_cast<CButtonUI*>(control->GetInterface(L"Button"));
  return button && IsLangPicture(button->GetNormalImage());
}

CControlUI* CALLBACK ApplyKeyNamedText(CControlUI* control, LPVOID data) {
  auto* lang = static_cast<LanguageManager*>(data);
  std::wstring name = control->GetName();
  // Unnamed controls and controls that show a language picture keep their text.
  if (name.empty() || ShowsLangPicture(control)) return nullptr;
  std::wstring text = lang->GetString(name);
  // A key with no text leaves the layout's own text in place.
  if (!text.empty()) control->SetText(text.c_str());
  // Never a match: the walk goes on through every control.
  return nullptr;
}

}  // namespace

void ApplyKeyNamedTexts(CPaintManagerUI* manager) {
  CControlUI* root = manager ? manager->GetRoot() : nullptr;
  // A null manager, or a layout without a root, does nothing.
  if (root) root->FindControl(ApplyKeyNamedText, LanguageManager::Instance(), UIFIND_ALL);
}

void ApplyLangTexts(CPaintManagerUI* manager, std::initializer_list<LangText> texts) {
  LanguageManager* lang = LanguageManager::Instance();
  for (const LangText& entry : texts) {
    CControlUI* control = manager->FindControl(entry.control);
    // Unlike the key-named walk, an empty text from the key still replaces the control's text.
    if (control) control->SetText(lang->GetString(entry.key).c_str());
  }
}
