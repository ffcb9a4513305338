/*
 * Declares the real step set that start-up code drives through AppStartupSteps. It holds the
 * engine's main args and app object from the engine-process check until engine initialization, and
 * it can be neither copied nor assigned.
 */
#pragma once

#include "core/appstartupsteps.h"
#include "include/cef_app.h"

// The start-up and shutdown steps of the real browser process.
class RealStartupSteps : public AppStartupSteps {
 public:
  RealStartupSteps() = default;
  RealStartupSteps(const RealStartupSteps&) = delete;
  RealStartupSteps& operator=(const RealStartupSteps&) = delete;

  void EnableHighDpiSupport() override;
  // Must run before InitializeEngine, which reuses what this stores.
  int ExecuteEngineProcess(HINSTANCE instance) override;
  void InitCommonControls() override;
  void SetUpUiKit() override;
  bool InitConfig() override;
  int OpenDatabase() override;
  int LatestDatabaseVersion() override;
  int CurrentDatabaseVersion() override;
  int MigrateDatabase() override;
  std::wstring CurrentLanguage() override;
  void ShowStartupError(const std::wstring& text) override;
  std::wstring CommandLine() override;
  void OpenDefaultAppsSettings() override;
  void EndProcess() override;
  std::wstring InstallerPath() override;
  bool IsProcessRunning(const std::wstring& exeName) override;
  bool IsUpdateReady() override;
  bool FileExists(const std::wstring& path) override;
  bool StartInstaller() override;
  void StartServiceThread() override;
  void InitializeEngine() override;
  void SetCookieStorage() override;
  void StartTaskWorker() override;
  void InitMessageBus() override;
  HACCEL LoadMainAccelerators(HINSTANCE instance) override;
  void CancelVpnConnection() override;
  void StopTaskQueue() override;
  void CleanOnExit() override;

 private:
  // Kept from ExecuteEngineProcess for InitializeEngine.
  CefMainArgs m_args;
  // Null until ExecuteEngineProcess creates it; the same app object is passed both to
  // CefExecuteProcess and to CefInitialize.
  CefRefPtr<CefApp> m_app;
};
