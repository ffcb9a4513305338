#include "core/webapp.h"

namespace {

// Every process gets the same switches, whatever its type: the plug-in host
// and the renderers must agree on the Flash plug-in they load.
struct EngineSwitch {
  const char* name;
  const char* value;
};

const EngineSwitch kSwitches[] = {
    {"enable-npapi", "1"},
    {"ppapi-flash-version", "28.0.0.161"},
    // Relative to the executable's folder; the engine resolves it.
    {"ppapi-flash-path", "plugins\\PepperFlash\\28.0.0.161\\pepflashplayer.dll"},
    {"plugin-policy", "allow"},
};

}  // namespace

void WebApp::OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                           CefRefPtr<CefCommandLine> command_line) {
  if (!command_line) return;
  for (const EngineSwitch& s : kSwitches) command_line->AppendSwitchWithValue(s.name, s.value);
}

CefRefPtr<CefBrowserProcessHandler> WebApp::GetBrowserProcessHandler() {
  return this;
}
