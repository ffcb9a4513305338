#include "views/dialogs.h"

// The browser shows no rename window: every favourite keeps its title.
std::wstring ShowRenameWnd(HWND, const std::wstring& title, POINT) {
  return title;
}
