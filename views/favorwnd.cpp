#include "views/dialogs.h"

// The browser shows no add-favourite window: nothing is added.
void ShowFavorWnd(HWND, const std::wstring&, const std::wstring&, POINT) {}
