#pragma once

// Pictures that carry text, taken from the current language's picture folder
// (LanguageManager::LangPicPath) for the controls of a dialog's layout.

#include <initializer_list>

class CPaintManagerUI;

struct LangPicture {
  const wchar_t* control;
  // A background picture; or, with |hot|, a button's normal picture.
  const wchar_t* picture;
  // The button's picture under the mouse; null for a background.
  const wchar_t* hot;
};

// Sets each picture on its control; controls the layout lacks are skipped.
void ApplyLangPictures(CPaintManagerUI* manager, std::initializer_list<LangPicture> pictures);
