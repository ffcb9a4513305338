#pragma once

#include "include/cef_base.h"
#include "include/cef_browser_process_handler.h"
#include "include/cef_command_line.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_resource_bundle_handler.h"
#include "include/cef_scheme.h"

class CefApp;

// Runs an engine sub-process when the command line asks for one ("--type=...")
// and returns its exit code (0 or more). Returns -1 in the browser process,
// which then goes on to CefInitialize.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info);

// Starts the engine in the browser process. Call once, on the thread that will
// also call CefShutdown. With `multi_threaded_message_loop` the engine runs its
// own UI thread; otherwise the caller runs it through CefRunMessageLoop or
// CefDoMessageLoopWork.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void* windows_sandbox_info);

// Stops the engine. Every browser must be closed first (OnBeforeClose seen);
// shutting down with a browser still open is a fault, written to the log.
void CefShutdown();

// Single-threaded message loop mode only.
void CefDoMessageLoopWork();
void CefRunMessageLoop();
void CefQuitMessageLoop();
void CefSetOSModalLoop(bool osModalLoop);

// Makes the process DPI-aware; call before any window exists.
void CefEnableHighDPISupport();

// The application's hooks into every engine process.
class CefApp : public virtual CefBase {
 public:
  // Called before the engine reads the process's command line; switches
  // appended here apply to this process.
  virtual void OnBeforeCommandLineProcessing(const CefString& process_type,
                                             CefRefPtr<CefCommandLine> command_line) {}
  virtual void OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) {}
  virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};
