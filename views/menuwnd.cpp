#include "views/dialogs.h"

// The browser shows no main menu.
void ShowMainMenu(HWND, POINT) {}
