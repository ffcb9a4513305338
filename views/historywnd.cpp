#include "views/dialogs.h"

// The browser shows no clear-data window: browsing data is cleared only at
// exit, when the exit clean-up is on.
void ShowHistoryWnd(POINT) {}
