#include "views/langtexts.h"

#include <string>

#include "base/languagemanager.h"
#include "platform/duilib/UIlib.h"

namespace {

CControlUI* CALLBACK ApplyKeyNamedText(CControlUI* control, LPVOID data) {
  auto* lang = static_cast<LanguageManager*>(data);
  std::wstring name = control->GetName();
  if (name.empty()) return nullptr;
  std::wstring text = lang->GetString(name);
  if (!text.empty()) control->SetText(text.c_str());
  // Never a match: the walk goes on through every control.
  return nullptr;
}

}  // namespace

void ApplyKeyNamedTexts(CPaintManagerUI* manager) {
  CControlUI* root = manager ? manager->GetRoot() : nullptr;
  if (root) root->FindControl(ApplyKeyNamedText, LanguageManager::Instance(), UIFIND_ALL);
}

void ApplyLangTexts(CPaintManagerUI* manager, std::initializer_list<LangText> texts) {
  LanguageManager* lang = LanguageManager::Instance();
  for (const LangText& entry : texts) {
    CControlUI* control = manager->FindControl(entry.control);
    if (control) control->SetText(lang->GetString(entry.key).c_str());
  }
}
