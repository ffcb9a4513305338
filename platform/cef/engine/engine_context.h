#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "platform/cef/engine/task_thread.h"

class EngineBrowser;

// The settings the engine runs with, copied from CefSettings at start-up.
struct EngineSettings {
  std::wstring userAgent;
  std::wstring locale;
  std::wstring acceptLanguage;
  std::wstring cachePath;
  std::wstring logFile;
  int logSeverity = 0;
  bool ignoreCertificateErrors = false;
  bool multiThreadedMessageLoop = false;
  bool commandLineArgsDisabled = false;
  bool persistSessionCookies = false;
};

// The running engine: its threads, settings and open browsers. Exists from
// CefInitialize to CefShutdown.
class EngineContext {
 public:
  // The running engine, or null before CefInitialize and after CefShutdown.
  static EngineContext* Get();

  static bool Initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> app);
  static void Shutdown();

  const EngineSettings& Settings() const { return m_settings; }
  CefRefPtr<CefApp> App() const { return m_app; }
  TaskThread* ThreadFor(CefThreadId id);
  TaskThread* UiThread() { return &m_ui; }
  bool OnUiThread() const { return m_ui.BelongsToCurrentThread(); }

  // Runs `fn` on the UI thread and waits for it; inline when already there.
  // While waiting the caller still answers messages sent to its windows.
  bool RunOnUiAndWait(const std::function<void()>& fn, DWORD timeout_ms = INFINITE);

  // Browsers that have been created and have not seen OnBeforeClose.
  void AddBrowser(EngineBrowser* browser);
  void RemoveBrowser(int id);
  int OpenBrowserCount();
  std::vector<CefRefPtr<EngineBrowser>> OpenBrowsers();

  // Background fetches, so that shutdown can wait for them. Process-wide:
  // a fetch may outlive the engine that started it.
  static void WorkerStarted();
  static void WorkerFinished();

  static int NextBrowserId();

 private:
  EngineContext();
  ~EngineContext();
  bool Start(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> app);
  void Stop();
  bool WaitForWorkers(DWORD timeout_ms);

  EngineSettings m_settings;
  CefRefPtr<CefApp> m_app;
  TaskThread m_ui;
  TaskThread m_file;
  DWORD m_initThread = 0;

  std::mutex m_lock;
  std::map<int, EngineBrowser*> m_browsers;
};

// Waits for `handle` while answering messages sent to the calling thread.
bool WaitPumpingSentMessages(HANDLE handle, DWORD timeout_ms);
