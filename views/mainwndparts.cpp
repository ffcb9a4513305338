#include "views/browsermainwndpages.h"
#include "views/mainwndhooks.h"
#include "views/mainwndservices.h"
#include "views/mainwndstandins.h"

// The one place where the main window gets its parts: each later part
// replaces its stand-in here.
MainWndParts CreateMainWndParts() {
  MainWndParts parts;
  parts.pages.reset(new BrowserMainWndPages());
  parts.windows.reset(new StandInWindows());
  parts.services.reset(new BrowserMainWndServices());
  return parts;
}
