#pragma once

#include <windows.h>

#include <string>

// Every call the application's start-up and shutdown make outside their own
// sequence, one operation per step. The real steps (RealStartupSteps) drive
// the engine, the settings, the database, the languages, the updater and the
// threads; tests stand in for the steps that would take over the process.
class AppStartupSteps {
 public:
  virtual ~AppStartupSteps() = default;

  // ---- Engine, before anything else ----
  virtual void EnableHighDpiSupport() = 0;
  // Builds the engine's arguments and application object and lets the engine
  // run a sub-process: its exit code (0 or more), or -1 in the browser process.
  virtual int ExecuteEngineProcess(HINSTANCE instance) = 0;

  // ---- The browser process ----
  virtual void InitCommonControls() = 0;
  // Points the UI kit at the executable's folder and the skin archive.
  virtual void SetUpUiKit() = 0;
  // Fills the settings and creates the data folders; false after its own
  // message when a folder cannot be created.
  virtual bool InitConfig() = 0;
  // Negative on failure.
  virtual int OpenDatabase() = 0;
  virtual int LatestDatabaseVersion() = 0;
  virtual int CurrentDatabaseVersion() = 0;
  // Negative on failure.
  virtual int MigrateDatabase() = 0;
  // The current language's id; empty when no language file could be loaded.
  virtual std::wstring CurrentLanguage() = 0;
  // A start-up failure the user has to see (a plain "Error" box).
  virtual void ShowStartupError(const std::wstring& text) = 0;
  virtual std::wstring CommandLine() = 0;
  virtual void OpenDefaultAppsSettings() = 0;
  // Ends the process at once with exit code 0.
  virtual void EndProcess() = 0;

  // ---- A downloaded update ----
  // Full path of the announced version's installer (the file may not exist).
  virtual std::wstring InstallerPath() = 0;
  virtual bool IsProcessRunning(const std::wstring& exeName) = 0;
  // A newer version is announced and its installer is present and verified.
  virtual bool IsUpdateReady() = 0;
  virtual bool FileExists(const std::wstring& path) = 0;
  // Starts the verified installer itself (never through a command
  // interpreter); true when it runs.
  virtual bool StartInstaller() = 0;

  // ---- Threads, engine, bus ----
  virtual void StartServiceThread() = 0;
  virtual void InitializeEngine() = 0;
  virtual void SetCookieStorage() = 0;
  virtual void StartTaskWorker() = 0;
  virtual void InitMessageBus() = 0;
  // The main window's accelerator table (resource 40000).
  virtual HACCEL LoadMainAccelerators(HINSTANCE instance) = 0;

  // ---- Shutdown ----
  // Ends an open VPN connection at the web service.
  virtual void CancelVpnConnection() = 0;
  virtual void StopTaskQueue() = 0;
  // Clears typed searches, history, cookies, cache and logs when the
  // exit-clean setting is on.
  virtual void CleanOnExit() = 0;
};
