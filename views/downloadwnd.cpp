#include "views/dialogs.h"

// The browser shows no downloads window: downloads run without one.
void ShowDownloadWnd(POINT, bool) {}
