#include "core/enginestartup.h"

#include "core/enginesettings.h"
#include "core/webapp.h"

CefRefPtr<CefApp> CreateEngineApp() {
  return new WebApp();
}

void FillEngineSettings(CefSettings* settings) {
  FillEngineCefSettings(settings);
}
