/*
 * Binds each start-up and shutdown step to the real singletons, the engine and Win32 calls, mostly
 * one forwarded call per step. The engine's main args and app object, made in
 * ExecuteEngineProcess, are kept in members so that InitializeEngine can hand the same ones to
 * CefInitialize; the engine-process step must therefore run first. The three shutdown steps
 * (CancelVpnConnection, StopTaskQueue, CleanOnExit) make the same calls as RunEndSteps, split so
 * the caller runs each one on its own.
 */
#include "core/realstartupsteps.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shlwapi.h>

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/messagebus.h"
#include "base/sysutils.h"
#include "base/taskqueue.h"
#include "base/windowmessages.h"
#include "core/enginestartup.h"
#include "core/exitclean.h"
#include "core/initconfig.h"
#include "core/servicethread.h"
#include "data/database.h"
#include "include/cef_cookie.h"
#include "net/accountsession.h"
#include "net/updater.h"
#include "platform/duilib/uimanager.h"

void RealStartupSteps::EnableHighDpiSupport() {
  CefEnableHighDPISupport();
}

// CefExecuteProcess returns -1 in the browser process and the sub-process's exit code in an engine
// sub-process; in both cases the args and app stay in the members.
int RealStartupSteps::ExecuteEngineProcess(HINSTANCE instance) {
  m_args = CefMainArgs(instance);
  m_app = CreateEngineApp();
  return CefExecuteProcess(m_args, m_app, nullptr);
}

void RealStartupSteps::InitCommonControls() {
  INITCOMMONCONTROLSEX icc = {};
  icc.dwSize = sizeof(icc);
  icc.dwICC = 0xFF;  // every class group from list views to animation controls
  InitCommonControlsEx(&icc);
}

// The UI kit gets the executable's module and its folder as the resource path, then the skin
// archive it reads its resources from.
void RealStartupSteps::SetUpUiKit() {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
  CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);
}

bool RealStartupSteps::InitConfig() {
  // %APPDATA% names the same roaming folder the system does; honouring it
  // lets a test run the browser with a data folder of its own.
  wchar_t root[MAX_PATH] = {};
  // The call returns 0 when the variable is unset, and the size it needs when the value does not
  // fit, so only a length from 1 to MAX_PATH - 1 means the whole value was copied; any other case
  // sets no root here.
  DWORD length = GetEnvironmentVariableW(L"APPDATA", root, MAX_PATH);
  if (length > 0 && length < MAX_PATH) SetInitConfigAppDataRoot(root);
  return ::InitConfig();
}

int RealStartupSteps::OpenDatabase() {
  return Database::Instance()->Open();
}

int RealStartupSteps::LatestDatabaseVersion() {
  return Database::LatestVersion();
}

int RealStartupSteps::CurrentDatabaseVersion() {
  return Database::Instance()->CurrentVersion();
}

// Each database step returns the Database's own result unchanged; reading it is left to the
// caller.
int RealStartupSteps::MigrateDatabase() {
  return Database::Instance()->Migrate();
}

std::wstring RealStartupSteps::CurrentLanguage() {
  return LanguageManager::Instance()->GetLanguage();
}

// The box has no owner window, so it can show before the main window exists; it blocks until the
// user closes it.
void RealStartupSteps::ShowStartupError(const std::wstring& text) {
  MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK);
}

std::wstring RealStartupSteps::CommandLine() {
  return GetCommandLineW();
}

void RealStartupSteps::OpenDefaultAppsSettings() {
  Updater().OpenDefaultAppsSettings();
}

// ExitProcess, unlike TerminateProcess, still tells loaded DLLs that the process is detaching.
void RealStartupSteps::EndProcess() {
  ExitProcess(0);
}

std::wstring RealStartupSteps::InstallerPath() {
  return Updater().InstallerPath();
}

// A process id of 0 counts as no process of that name running.
bool RealStartupSteps::IsProcessRunning(const std::wstring& exeName) {
  return FindProcessId(exeName) != 0;
}

bool RealStartupSteps::IsUpdateReady() {
  return Updater().IsUpdateReady();
}

bool RealStartupSteps::FileExists(const std::wstring& path) {
  return PathFileExistsW(path.c_str()) != FALSE;
}

bool RealStartupSteps::StartInstaller() {
  return Updater().StartReadyInstaller();
}

void RealStartupSteps::StartServiceThread() {
  ::StartServiceThread();
}

// Needs ExecuteEngineProcess to have run first, since m_args and m_app come from it.
void RealStartupSteps::InitializeEngine() {
  CefSettings settings;
  FillEngineSettings(&settings);
  CefInitialize(m_args, settings, m_app, nullptr);
}

// No completion callback is passed; when the engine gives no global manager, nothing is changed.
void RealStartupSteps::SetCookieStorage() {
  CefRefPtr<CefCookieManager> cookies = CefCookieManager::GetGlobalManager(nullptr);
  // Cookies without an expiry date are kept as well.
  if (cookies) cookies->SetStoragePath(Config::Instance()->Get(L"appdata/cookie"), true, nullptr);
}

void RealStartupSteps::StartTaskWorker() {
  // The handle is closed at once: the worker is never joined. When no thread can be made, nothing
  // starts and the step returns as usual.
  HANDLE thread = CreateThread(nullptr, 0, TaskWorkerThreadProc, nullptr, 0, nullptr);
  if (thread) CloseHandle(thread);
}

void RealStartupSteps::InitMessageBus() {
  ::InitMessageBus();
}

// Returns null when the table cannot be loaded from the instance's resources.
HACCEL RealStartupSteps::LoadMainAccelerators(HINSTANCE instance) {
  return LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_MAIN_ACCEL));
}

// The connection is cancelled the way it was opened: the signed-in user's when a login is
// restored, else the anonymous one.
void RealStartupSteps::CancelVpnConnection() {
  AccountSession* session = AccountSession::Instance();
  if (!session->IsConnected()) return;
  if (session->RestoreLogin()) {
    session->CancelConnection();
  } else {
    session->CancelAnonymousConnection();
  }
}

void RealStartupSteps::StopTaskQueue() {
  TaskQueue::Instance()->Stop();
}

void RealStartupSteps::CleanOnExit() {
  RunExitClean();
}
