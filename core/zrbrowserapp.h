#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "core/mainframe.h"
#include "include/cef_app.h"

class Database;
class DownloadDelegate;

// The application: the browser's whole start-up, ending in the main window's
// modal loop (Run), and the clean-up after that loop (Shutdown). One object
// per process, built before the entry point runs.
//
// Run goes through its stages in order; each is a protected virtual with the
// browser's own body, and a stage that fails ends the start.
class CZRBrowserApp {
 public:
  // |mainWnd| is the main window object (no window yet); it lives as long as
  // the application. |downloads| asks the download manager's questions (the
  // main window object too; not owned, alive as long as the application);
  // without one every download question is answered no.
  explicit CZRBrowserApp(std::shared_ptr<IMainFrame> mainWnd, DownloadDelegate* downloads = nullptr);
  virtual ~CZRBrowserApp();
  CZRBrowserApp(const CZRBrowserApp&) = delete;
  CZRBrowserApp& operator=(const CZRBrowserApp&) = delete;

  // The engine's exit code in an engine sub-process; 0 when the settings,
  // the database or the languages cannot be set up; 1 once the main window's
  // loop has ended.
  virtual int Run();
  // The end steps (RunEndSteps): ends an open VPN connection, stops the
  // task queue and, when the user asked for it, clears browsing data.
  // Always 0.
  virtual int Shutdown();

  void SetInstance(HINSTANCE instance) { m_instance = instance; }
  HINSTANCE GetInstance() const { return m_instance; }

  // The start-up failures the user sees, in the system's message box
  // (System().ShowMessage) captioned "Error".
  static constexpr const wchar_t* kDataFailedText = L"Init browser data failed, please restart!";
  static constexpr const wchar_t* kLanguageFailedText = L"Init browser language data failed, please restart!";
  // Said when a damaged database file was kept as |keptAs| and the browser
  // goes on with a new one.
  static std::wstring DamagedDataText(const std::wstring& keptAs);

 protected:
  // ---- The stages of Run, in order ----

  // The engine's high-DPI support, its application object and its verdict
  // on this process: the exit code of an engine sub-process (0 or more),
  // -1 in the browser process.
  virtual int RunEngineSubProcess();
  // Common controls, the UI kit's skin archive, the settings with the data
  // folders, and the database at the latest schema (a new one in place of a
  // damaged file, which is kept); false once the user has been told that
  // the browser cannot go on.
  virtual bool SetUpSettingsAndData();
  // The language texts; false once the user has been told that none loaded.
  virtual bool LoadLanguages();
  // |commandLine| (the whole line, program first): the start addresses go to
  // the main window; "-setasdefault" opens the system's default-apps
  // settings and a pending update installer starts, each ending the
  // process. False when the process ends.
  virtual bool HandleCommandLine(const std::wstring& commandLine);
  // The service thread, the download manager's delegate, the engine
  // (settings, cookie storage, the VPN proxy switch), the task-queue worker
  // and the topic bus.
  virtual void StartEngineAndThreads();
  // The main window with its accelerators and start pages, and its modal
  // loop until it ends.
  virtual void RunMainWindow();

 private:
  void ShowStartupError(const wchar_t* text);
  // Keeps the damaged file aside and migrates a new one; 0 once the user
  // has been told, -1 when no new file could be made.
  int StartWithNewData(Database* db);

  std::shared_ptr<IMainFrame> m_mainWnd;
  DownloadDelegate* m_downloads;
  HINSTANCE m_instance = nullptr;
  // The engine's arguments and application object, from the sub-process
  // check to CefInitialize.
  CefMainArgs m_engineArgs;
  CefRefPtr<CefApp> m_engineApp;
};
