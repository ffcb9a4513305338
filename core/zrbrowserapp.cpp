#include "core/zrbrowserapp.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/messagebus.h"
#include "base/systemcalls.h"
#include "base/taskqueue.h"
#include "base/windowmessages.h"
#include "core/commandline.h"
#include "core/downloadmanager.h"
#include "core/enginesettings.h"
#include "core/initconfig.h"
#include "core/processend.h"
#include "core/proxytasks.h"
#include "core/servicethread.h"
#include "core/webapp.h"
#include "data/database.h"
#include "include/cef_cookie.h"
#include "net/updater.h"
#include "platform/duilib/uimanager.h"

CZRBrowserApp::CZRBrowserApp(std::shared_ptr<IMainFrame> mainWnd, DownloadDelegate* downloads)
    : m_mainWnd(std::move(mainWnd)), m_downloads(downloads) {}

CZRBrowserApp::~CZRBrowserApp() = default;

void CZRBrowserApp::ShowStartupError(const wchar_t* text) {
  System().ShowMessage(nullptr, text, L"Error", MB_OK);
}

int CZRBrowserApp::Run() {
  // The same executable serves as every engine sub-process.
  int engineExit = RunEngineSubProcess();
  if (engineExit >= 0) return engineExit;
  if (!SetUpSettingsAndData()) return 0;
  if (!LoadLanguages()) return 0;
  if (!HandleCommandLine(GetCommandLineW())) return 0;
  StartEngineAndThreads();
  RunMainWindow();
  return 1;
}

int CZRBrowserApp::RunEngineSubProcess() {
  CefEnableHighDPISupport();
  m_engineArgs = CefMainArgs(m_instance);
  m_engineApp = new WebApp();
  return CefExecuteProcess(m_engineArgs, m_engineApp, nullptr);
}

bool CZRBrowserApp::SetUpSettingsAndData() {
  INITCOMMONCONTROLSEX icc = {};
  icc.dwSize = sizeof(icc);
  icc.dwICC = 0xFF;  // every class group from list views to animation controls
  InitCommonControlsEx(&icc);

  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
  CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);

  // %APPDATA% names the same roaming folder the system does; honouring it
  // lets the browser run with a data folder of its own.
  wchar_t root[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableW(L"APPDATA", root, MAX_PATH);
  if (length > 0 && length < MAX_PATH) SetInitConfigAppDataRoot(root);
  // Without its settings the browser has no data folder, database file or
  // language folder to go on with; InitConfig has told the user.
  if (!InitConfig()) return false;

  Database* db = Database::Instance();
  if (db->Open() < 0) {
    ShowStartupError(kDataFailedText);
    return false;
  }
  if (Database::LatestVersion() > db->CurrentVersion()) {
    int migrated = db->Migrate();
    // A damaged file is kept for whoever wants to rescue it; the browser
    // goes on with a new one.
    if (migrated == Database::kDamaged) migrated = StartWithNewData(db);
    // A half-migrated database is as unusable as one that does not open.
    if (migrated < 0) {
      ShowStartupError(kDataFailedText);
      return false;
    }
  }
  return true;
}

int CZRBrowserApp::StartWithNewData(Database* db) {
  std::wstring kept;
  if (db->SetAsideAndStartAfresh(&kept) < 0 || db->Migrate() < 0) return -1;
  ShowStartupError(DamagedDataText(kept).c_str());
  return 0;
}

std::wstring CZRBrowserApp::DamagedDataText(const std::wstring& keptAs) {
  return L"Browser data was damaged and has been kept as " + keptAs + L", the browser starts with new data.";
}

bool CZRBrowserApp::LoadLanguages() {
  // The first call loads the language files.
  if (LanguageManager::Instance()->GetLanguage().empty()) {
    ShowStartupError(kLanguageFailedText);
    return false;
  }
  return true;
}

bool CZRBrowserApp::HandleCommandLine(const std::wstring& commandLine) {
  StartupCommandLine args = ParseStartupCommandLine(commandLine.c_str());
  for (const std::wstring& url : args.startUrls) m_mainWnd->AddStartUrl(url);
  if (args.openDefaultApps) {
    Updater().OpenDefaultAppsSettings();
    ExitBrowserProcess();
    return false;
  }
  // Only a verified installer that actually started replaces this start;
  // otherwise the browser starts as usual.
  if (args.installPendingUpdate && Updater().StartPendingUpdate()) {
    ExitBrowserProcess();
    return false;
  }
  return true;
}

void CZRBrowserApp::StartEngineAndThreads() {
  StartServiceThread();
  // Before the engine can offer a download.
  DownloadManager::GetInstance()->SetDelegate(m_downloads);

  CefSettings settings;
  FillEngineCefSettings(&settings);
  CefInitialize(m_engineArgs, settings, m_engineApp, nullptr);
  // From now on a VPN connection can move the engine's traffic.
  InstallEngineProxySwitch();
  CefRefPtr<CefCookieManager> cookies = CefCookieManager::GetGlobalManager(nullptr);
  // Cookies without an expiry date are kept as well.
  if (cookies) cookies->SetStoragePath(Config::Instance()->Get(L"appdata/cookie"), true, nullptr);

  HANDLE worker = CreateThread(nullptr, 0, TaskWorkerThreadProc, nullptr, 0, nullptr);
  if (worker) CloseHandle(worker);
  InitMessageBus();
}

void CZRBrowserApp::RunMainWindow() {
  HACCEL accel = LoadAcceleratorsW(m_instance, MAKEINTRESOURCEW(IDR_MAIN_ACCEL));
  m_mainWnd->CreateFrame();
  m_mainWnd->SetAccelerator(accel);
  m_mainWnd->OpenStartPages();
  m_mainWnd->ShowModal(true);
}

int CZRBrowserApp::Shutdown() {
  RunEndSteps();
  return 0;
}
