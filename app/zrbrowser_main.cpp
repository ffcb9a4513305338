#include <windows.h>

#include <memory>

#include "core/zrbrowserapp.h"
#include "platform/atl/atlbase.h"
#include "views/mainduiwnd.h"

// The application object, built before the entry point together with the
// main window object (which has no window until start-up creates it), which
// also asks the downloads' questions.
static std::shared_ptr<MainDuiWnd> g_mainWnd = std::make_shared<MainDuiWnd>();
static CZRBrowserApp g_app(g_mainWnd, g_mainWnd.get());

// The browser's entry point, and every engine sub-process's. Run's result is
// not the exit code: a sub-process ends with 0 as well.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  _Module.Init(instance);
  g_app.SetInstance(instance);
  g_app.Run();
  g_app.Shutdown();
  _Module.Term();
  return 0;
}
