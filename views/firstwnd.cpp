#include "views/dialogs.h"

// The browser shows no start-up splash: there is nothing to tell.
void SetFirstWndCloseFlag() {}
