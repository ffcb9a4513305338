#pragma once

#include <windows.h>

#include <memory>

#include "core/appstartupsteps.h"
#include "core/mainframe.h"

// The application: the browser's whole start-up, ending in the main window's
// modal loop (Run), and the clean-up after that loop (Shutdown). One object
// per process, built before the entry point runs.
class CZRBrowserApp {
 public:
  // |mainWnd| is the main window object (no window yet); it lives as long as
  // the application. |steps| defaults to the real ones.
  explicit CZRBrowserApp(std::shared_ptr<IMainFrame> mainWnd,
                         std::unique_ptr<AppStartupSteps> steps = nullptr);
  virtual ~CZRBrowserApp();
  CZRBrowserApp(const CZRBrowserApp&) = delete;
  CZRBrowserApp& operator=(const CZRBrowserApp&) = delete;

  // The engine's exit code in an engine sub-process; 0 when the settings,
  // the database or the languages cannot be set up; 1 once the main window's
  // loop has ended.
  virtual int Run();
  // Ends an open VPN connection, stops the task queue and, when the user
  // asked for it, clears browsing data. Always 0.
  virtual int Shutdown();

  void SetInstance(HINSTANCE instance) { m_instance = instance; }
  HINSTANCE GetInstance() const { return m_instance; }

  // The start-up failures the user sees.
  static constexpr const wchar_t* kDataFailedText = L"Init browser data failed, please restart!";
  static constexpr const wchar_t* kLanguageFailedText = L"Init browser language data failed, please restart!";

 private:
  // Ends the process when the command line or a pending update asks for it;
  // false then (only tests see it return).
  bool HandleEarlyExits(bool installPendingUpdate, bool openDefaultApps);

  std::shared_ptr<IMainFrame> m_mainWnd;
  HINSTANCE m_instance = nullptr;
  std::unique_ptr<AppStartupSteps> m_steps;
};
