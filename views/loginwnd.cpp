#include "views/dialogs.h"

// The browser shows no login window: a saved sign-in is used as it is.
void ShowLoginWnd(HWND) {}
