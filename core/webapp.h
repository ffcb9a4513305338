#pragma once

#include "include/cef_app.h"

// The application object every process of the browser hands to the engine:
// the browser process and each engine sub-process alike. Its one job is to
// add the browser's plug-in switches to every process's command line.
class WebApp : public CefApp, public CefBrowserProcessHandler {
 public:
  WebApp() = default;

  // CefApp
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override;
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override;

 private:
  IMPLEMENT_REFCOUNTING(WebApp);
  DISALLOW_COPY_AND_ASSIGN(WebApp);
};
