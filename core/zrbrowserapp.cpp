#include "core/zrbrowserapp.h"

#include "core/commandline.h"
#include "core/realstartupsteps.h"

namespace {

// The text after the last backslash, or the whole text.
std::wstring FileNameOf(const std::wstring& path) {
  size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

CZRBrowserApp::CZRBrowserApp(std::shared_ptr<IMainFrame> mainWnd, std::unique_ptr<AppStartupSteps> steps)
    : m_mainWnd(std::move(mainWnd)), m_steps(std::move(steps)) {
  if (!m_steps) m_steps.reset(new RealStartupSteps());
}

CZRBrowserApp::~CZRBrowserApp() = default;

int CZRBrowserApp::Run() {
  m_steps->EnableHighDpiSupport();
  // The same executable serves as every engine sub-process.
  int engineExit = m_steps->ExecuteEngineProcess(m_instance);
  if (engineExit >= 0) return engineExit;

  m_steps->InitCommonControls();
  m_steps->SetUpUiKit();

  // Without its settings the browser has no data folder, database file or
  // language folder to go on with; the settings step has told the user.
  if (!m_steps->InitConfig()) return 0;

  if (m_steps->OpenDatabase() < 0) {
    m_steps->ShowStartupError(kDataFailedText);
    return 0;
  }
  // A half-migrated database is as unusable as one that does not open.
  if (m_steps->LatestDatabaseVersion() > m_steps->CurrentDatabaseVersion() &&
      m_steps->MigrateDatabase() < 0) {
    m_steps->ShowStartupError(kDataFailedText);
    return 0;
  }
  if (m_steps->CurrentLanguage().empty()) {
    m_steps->ShowStartupError(kLanguageFailedText);
    return 0;
  }

  StartupCommandLine args = ParseStartupCommandLine(m_steps->CommandLine().c_str());
  for (const std::wstring& url : args.startUrls) m_mainWnd->AddStartUrl(url);
  if (!HandleEarlyExits(args.installPendingUpdate, args.openDefaultApps)) return 0;

  m_steps->StartServiceThread();
  m_steps->InitializeEngine();
  m_steps->SetCookieStorage();
  m_steps->StartTaskWorker();
  m_steps->InitMessageBus();
  HACCEL accel = m_steps->LoadMainAccelerators(m_instance);

  m_mainWnd->CreateFrame();
  m_mainWnd->SetAccelerator(accel);
  m_mainWnd->OpenStartPages();
  m_mainWnd->ShowModal(true);
  return 1;
}

bool CZRBrowserApp::HandleEarlyExits(bool installPendingUpdate, bool openDefaultApps) {
  if (openDefaultApps) {
    m_steps->OpenDefaultAppsSettings();
    m_steps->EndProcess();
    return false;
  }
  std::wstring installer = m_steps->InstallerPath();
  // An installer of that name already runs: it was started by an earlier
  // start, and the user goes on with the browser meanwhile.
  if (m_steps->IsProcessRunning(FileNameOf(installer))) installPendingUpdate = false;
  if (installPendingUpdate && m_steps->IsUpdateReady() && !installer.empty() &&
      m_steps->FileExists(installer)) {
    // Only a verified installer that actually started replaces this start;
    // otherwise the browser starts as usual.
    if (m_steps->StartInstaller()) {
      m_steps->EndProcess();
      return false;
    }
  }
  return true;
}

int CZRBrowserApp::Shutdown() {
  m_steps->CancelVpnConnection();
  m_steps->StopTaskQueue();
  m_steps->CleanOnExit();
  return 0;
}
