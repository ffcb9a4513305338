#include "views/dialogs.h"

// The browser shows no search-engine chooser: no engine is chosen.
int ShowSearchEngineWnd(POINT) {
  return -1;
}
