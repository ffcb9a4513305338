#pragma once

// The current language's texts (LanguageManager::GetString) on the controls
// of a dialog's layout.

#include <initializer_list>

class CPaintManagerUI;

struct LangText {
  const wchar_t* control;
  const wchar_t* key;
};

// Gives every control of the layout whose name is a language key holding a
// text that text, unless it shows a picture of the language folders (whose
// words it would cover); the others keep theirs.
void ApplyKeyNamedTexts(CPaintManagerUI* manager);
// Sets each control's text to its key's text; controls the layout lacks are
// skipped.
void ApplyLangTexts(CPaintManagerUI* manager, std::initializer_list<LangText> texts);
