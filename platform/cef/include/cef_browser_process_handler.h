#pragma once

#include "include/cef_base.h"
#include "include/cef_command_line.h"
#include "include/cef_print_handler.h"
#include "include/cef_values.h"

// Browser-process callbacks, called on the engine's UI thread unless noted.
class CefBrowserProcessHandler : public virtual CefBase {
 public:
  // The global request context exists and browsers may be created.
  virtual void OnContextInitialized() {}
  // Before a child process starts (no child processes run in this engine).
  virtual void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) {}
  virtual void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) {}
  virtual CefRefPtr<CefPrintHandler> GetPrintHandler() { return nullptr; }
};
