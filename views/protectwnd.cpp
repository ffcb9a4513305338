#include "views/dialogs.h"

// The browser shows no protection panel: the protection button connects
// and disconnects by itself.
void ShowProtectWnd(HWND, POINT) {}
