// The application's start-up and shutdown, stage by stage, on real parts: the
// settings from a settings file and a data folder in a temporary folder (the
// program's %APPDATA%), real SQLite files, the shipped language files, the
// program's own accelerator table, the engine, the threads, the local web
// service and, for a pending update, a signed installer. The registry of this
// test process is a key of its own. What would take the screen or end the
// process (the error boxes, the system's default-apps settings, the end
// itself) is recorded instead; the main window is a recording one.

#include <gtest/gtest.h>
#include <json/json.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/messagebus.h"
#include "base/strconv.h"
#include "base/sysutils.h"
#include "base/taskqueue.h"
#include "core/initconfig.h"
#include "core/processend.h"
#include "core/zrbrowserapp.h"
#include "data/database.h"
#include "include/cef_app.h"
#include "include/cef_cookie.h"
#include "net/accountsession.h"
#include "net/updater.h"
#include "tests/net/code_signing.h"
#include "tests/support/base/fake_system.h"
#include "tests/support/net/local_service.h"
#include "tests/support/platform/temp_dir.h"

namespace {

using Log = std::vector<std::wstring>;

struct Message {
  std::wstring text;
  std::wstring caption;
  UINT type;
  bool operator==(const Message& other) const {
    return text == other.text && caption == other.caption && type == other.type;
  }
};

class RecordingFrame : public IMainFrame {
 public:
  explicit RecordingFrame(Log* log) : m_log(log) {}
  std::vector<std::wstring> urls;
  HACCEL accel = nullptr;

  int AddStartUrl(std::wstring url) override {
    urls.push_back(url);
    return 0;
  }
  void CreateFrame() override { m_log->push_back(L"create-frame"); }
  void SetAccelerator(HACCEL table) override {
    accel = table;
    m_log->push_back(L"set-accelerator");
  }
  void OpenStartPages() override { m_log->push_back(L"start-pages"); }
  UINT ShowModal(bool takeFocus) override {
    m_log->push_back(takeFocus ? L"modal-loop" : L"modal-loop-no-focus");
    return 0;
  }

 private:
  Log* m_log;
};

// The application with each stage logged before the browser's own body runs
// it; the command line is the test's, and a test may replace what a stage
// needs to.
class TestApp : public CZRBrowserApp {
 public:
  TestApp(std::shared_ptr<RecordingFrame> frame, Log* log) : CZRBrowserApp(frame), m_log(log) {
    SetInstance(GetModuleHandleW(nullptr));
  }

  std::wstring commandLine = L"zrbrowser.exe";
  // 0 or more: this process is an engine sub-process with that result.
  int engineExit = -1;
  // Whether the engine and the threads really start (else only logged).
  bool startEngine = false;
  // Not empty: where the language files are looked for.
  std::wstring languageFolder;

 protected:
  int RunEngineSubProcess() override {
    Add(L"engine-process");
    return engineExit >= 0 ? engineExit : CZRBrowserApp::RunEngineSubProcess();
  }
  bool SetUpSettingsAndData() override {
    Add(L"settings-and-data");
    bool ok = CZRBrowserApp::SetUpSettingsAndData();
    if (!languageFolder.empty()) Config::Instance()->Set(L"app/lang", languageFolder);
    return ok;
  }
  bool LoadLanguages() override {
    Add(L"languages");
    return CZRBrowserApp::LoadLanguages();
  }
  bool HandleCommandLine(const std::wstring&) override {
    Add(L"command-line");
    return CZRBrowserApp::HandleCommandLine(commandLine);
  }
  void StartEngineAndThreads() override {
    Add(L"engine-and-threads");
    if (startEngine) CZRBrowserApp::StartEngineAndThreads();
  }
  void RunMainWindow() override {
    Add(L"main-window");
    CZRBrowserApp::RunMainWindow();
  }

 private:
  void Add(const wchar_t* stage) { m_log->push_back(stage); }
  Log* m_log;
};

Log Steps(std::initializer_list<const wchar_t*> steps) {
  return Log(steps.begin(), steps.end());
}

const Log kStart = Steps({L"engine-process", L"settings-and-data", L"languages", L"command-line"});
const Log kBrowser =
    Steps({L"engine-process", L"settings-and-data", L"languages", L"command-line", L"engine-and-threads",
           L"main-window", L"create-frame", L"set-accelerator", L"start-pages", L"modal-loop"});

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1200; ++i) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

class StartupAppTest : public testing::Test {
 protected:
  void SetUp() override {
    // The registry values the browser reads and writes (language, update)
    // land in a key of this process's own, beside (not below) the keys of
    // the tests that let the browser create "Software\\ZRBrowserTest" as a
    // volatile key, under which no lasting key may be made.
    m_registryKey = L"Software\\ZRBrowserTest-startup" + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, m_registryKey.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &m_registry, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegOverridePredefKey(HKEY_CURRENT_USER, m_registry));

    ASSERT_TRUE(m_service.Start()) << m_service.Error();
    Json::Value settings;
    settings["app/apiurl_pro"] = WideToUtf8(m_service.Url());
    settings["cipher/key"] = "plumtree_harbor1";
    settings["cipher/iv"] = "lantern_mosaic42";
    settings["update/publisher"] = "Vexlo Software";
    ASSERT_TRUE(WriteFileBytes(m_settings.File(L"settings.json"),
                               Json::writeString(Json::StreamWriterBuilder(), settings)));
    SetInitConfigSettingsFileForTesting(m_settings.File(L"settings.json"));
    UseAppData(m_appData);
  }

  void TearDown() override {
    Database::Instance()->Open(L":memory:");
    SetInitConfigSettingsFileForTesting(L"");
    SetInitConfigAppDataRoot(L"");
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (m_registry) RegCloseKey(m_registry);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_registryKey.c_str());
    m_service.Stop();
  }

  // The program's %APPDATA%: its data folder goes in |dir|.
  static void UseAppData(const TempDir& dir) { SetEnvironmentVariableW(L"APPDATA", dir.Path().c_str()); }
  static std::wstring DataFolder(const TempDir& dir) { return dir.Path() + L"VexloBrowser\\"; }

  // A newer version, announced and downloaded: its installer, signed by the
  // accepted publisher (trusted until the test untrusts "vendor"), lies in
  // the data folder at |installer|.
  void PlaceReadyInstaller(TestCodeSigner* signer, std::wstring* installer) {
    ASSERT_TRUE(signer->MakeCertificate("vendor", "Vexlo Software")) << signer->Error();
    ASSERT_TRUE(signer->Trust("vendor")) << signer->Error();
    *installer = DataFolder(m_appData) + L"5.6.0.exe";
    ASSERT_TRUE(CreateDirectoryW(DataFolder(m_appData).c_str(), nullptr));
    ASSERT_TRUE(signer->Sign("vendor", FakeInstallerPath(), *installer)) << signer->Error();
    ASSERT_EQ(0, Updater().SetUpdateVer(L"5.6.0"));
  }

  // The message boxes shown, each without an owner.
  std::vector<Message> Messages() {
    std::vector<Message> shown;
    for (const FakeSystem::Message& message : m_system.Messages()) {
      EXPECT_EQ(message.owner, nullptr);
      shown.push_back({message.text, message.caption, message.style});
    }
    return shown;
  }

  std::unique_ptr<TestApp> MakeApp(Log* log) {
    m_frame = std::make_shared<RecordingFrame>(log);
    return std::make_unique<TestApp>(m_frame, log);
  }

  // What would take the screen or end the process.
  FakeSystem m_system;
  TempDir m_appData;
  TempDir m_settings;
  LocalService m_service;
  std::shared_ptr<RecordingFrame> m_frame;
  std::wstring m_registryKey;
  HKEY m_registry = nullptr;
};

TEST_F(StartupAppTest, StartsTheBrowserWithTheCommandLineAddresses) {
  Log log;
  std::unique_ptr<TestApp> app = MakeApp(&log);
  app->commandLine = L"zrbrowser.exe -url http://a.example/ b.example";
  app->startEngine = true;
  EXPECT_EQ(app->Run(), 1);

  EXPECT_EQ(log, kBrowser);
  EXPECT_TRUE(Messages().empty());
  // A bare host name gets the scheme a typed one gets.
  EXPECT_EQ(m_frame->urls, (std::vector<std::wstring>{L"http://a.example/", L"http://b.example"}));
  // The table of the program's resources reaches the window.
  EXPECT_NE(m_frame->accel, nullptr);
  // A new database in the data folder, brought to the latest schema.
  EXPECT_EQ(Config::Instance()->Get(L"appdata/db"), DataFolder(m_appData) + L"zr.dat");
  EXPECT_EQ(Database::Instance()->CurrentVersion(), Database::LatestVersion());
  // The service thread reports the launch to the web service.
  EXPECT_TRUE(WaitFor([this]() { return m_service.RequestsTo("/app/v1.0/log_client_launch").size() > 0; }));
  // The task-queue worker runs the work it is given.
  static std::atomic<bool> worked{false};
  TaskQueue::Instance()->PushWork({[](void*) { worked = true; }, nullptr, nullptr});
  EXPECT_TRUE(WaitFor([]() { return worked.load(); }));
  // The topic bus takes posts.
  EXPECT_EQ(0, PostBusInt(kTopicHideFavorBar, 1));
  // The engine keeps its cookies in the data folder's "Cookie", those
  // without an expiry date too.
  CefCookie cookie;
  CefString(&cookie.name).FromASCII("session");
  CefString(&cookie.value).FromASCII("kept");
  ASSERT_TRUE(CefCookieManager::GetGlobalManager(nullptr)->SetCookie("http://a.example/", cookie, nullptr));
  std::string stored = ReadFileBytes(DataFolder(m_appData) + L"Cookie\\Cookies");
  EXPECT_EQ(stored.find("session\tkept\ta.example\t/\t"), 0u) << stored;
  CefShutdown();

  EXPECT_EQ(app->Shutdown(), 0);
  EXPECT_TRUE(TaskQueue::Instance()->IsStopped());
}

TEST_F(StartupAppTest, AnEngineSubProcessEndsWithTheEnginesResult) {
  for (int exitCode : {0, 3}) {
    Log log;
    std::unique_ptr<TestApp> app = MakeApp(&log);
    app->engineExit = exitCode;
    EXPECT_EQ(app->Run(), exitCode);
    EXPECT_EQ(app->Shutdown(), 0);
    // Nothing of the browser ran, and the shutdown found no data to clear.
    EXPECT_EQ(log, Steps({L"engine-process"}));
    EXPECT_TRUE(m_frame->urls.empty());
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(PathFileExistsW(DataFolder(m_appData).c_str()));
  }
}

TEST_F(StartupAppTest, EachStartupFailureShowsItsMessageAndEndsTheStart) {
  const Message kDataFailed{CZRBrowserApp::kDataFailedText, L"Error", MB_OK};
  struct FailureCase {
    const char* what;
    // Prepares the data folder |data| (or what stands where it should be).
    void (*arrange)(const std::wstring& data);
    bool noLanguages;
    Message message;
    Log stages;
  };
  // The languages load once per process: the case that finds none comes
  // last, after cases that never get to them.
  const FailureCase cases[] = {
      {"the data folder cannot be made",
       [](const std::wstring& data) { WriteFileBytes(data.substr(0, data.size() - 1), "a file, no folder"); },
       false,
       {L"Can't create browser data, please reinstall!", L"Error", MB_HELP},
       Steps({L"engine-process", L"settings-and-data"})},
      {"the database cannot be opened",
       [](const std::wstring& data) {
         // A folder where the database file should be.
         CreateDirectoryW(data.c_str(), nullptr);
         CreateDirectoryW((data + L"zr.dat").c_str(), nullptr);
       },
       false, kDataFailed, Steps({L"engine-process", L"settings-and-data"})},
      {"the migration fails half-way",
       [](const std::wstring& data) {
         // A file of a foreign program: the first step's tables clash.
         CreateDirectoryW(data.c_str(), nullptr);
         Database foreign;
         ASSERT_EQ(foreign.Open(data + L"zr.dat"), 0);
         ASSERT_GE(foreign.Exec(L"create table info (key varchar(128), value varchar(256));"), 0);
       },
       false, kDataFailed, Steps({L"engine-process", L"settings-and-data"})},
      {"no language file can be loaded", [](const std::wstring&) {}, true,
       Message{CZRBrowserApp::kLanguageFailedText, L"Error", MB_OK},
       Steps({L"engine-process", L"settings-and-data", L"languages"})},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_system.Clear();
    TempDir appData;
    TempDir emptyLanguages;
    UseAppData(appData);
    c.arrange(DataFolder(appData));
    Log log;
    std::unique_ptr<TestApp> app = MakeApp(&log);
    if (c.noLanguages) app->languageFolder = emptyLanguages.Path();
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(app->Shutdown(), 0);
    EXPECT_EQ(log, c.stages);
    EXPECT_EQ(Messages(), std::vector<Message>{c.message});
    if (c.noLanguages) {
      // The database was opened and migrated before the languages failed.
      EXPECT_EQ(Database::Instance()->CurrentVersion(), Database::LatestVersion());
    }
    Database::Instance()->Open(L":memory:");
  }
}

// What the browser can go on without is said, and the browser starts.
TEST_F(StartupAppTest, MissingOrMalformedSettingsAreSaidAndTheStartGoesOn) {
  const std::wstring settings = m_settings.File(L"settings.json");
  struct SettingsCase {
    const char* what;
    const char* content;  // null: no file
  } cases[] = {{"missing", nullptr}, {"malformed", "{\"app/apiurl_pro\": "}, {"not an object", "[1]"}};
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_system.Clear();
    DeleteFileW(settings.c_str());
    if (c.content) {
      ASSERT_TRUE(WriteFileBytes(settings, c.content));
    }
    Log log;
    std::unique_ptr<TestApp> app = MakeApp(&log);
    EXPECT_EQ(app->Run(), 1);
    EXPECT_EQ(log, kBrowser);
    std::vector<Message> shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (Message{SettingsFileFailedText(settings), L"Error", MB_OK}));
    EXPECT_NE(shown[0].text.find(settings), std::wstring::npos);
    EXPECT_EQ(Config::Instance()->Get(L"app/apiurl"), L"");
    EXPECT_EQ(Database::Instance()->CurrentVersion(), Database::LatestVersion());
    Database::Instance()->Open(L":memory:");
  }
}

// A database file that SQLite finds damaged is kept for whoever wants to
// rescue it; the browser says so and starts with a new one, and the next
// start finds nothing to say.
TEST_F(StartupAppTest, ADamagedDatabaseIsKeptAndTheBrowserStartsWithANewOne) {
  const std::wstring data = DataFolder(m_appData);
  ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
  const std::string garbage(8192, 'x');
  ASSERT_TRUE(WriteFileBytes(data + L"zr.dat", garbage));
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    m_system.Clear();
    Log log;
    std::unique_ptr<TestApp> app = MakeApp(&log);
    EXPECT_EQ(app->Run(), 1);
    EXPECT_EQ(log, kBrowser);
    EXPECT_EQ(Database::Instance()->CurrentVersion(), Database::LatestVersion());
    std::vector<std::wstring> kept;
    for (const std::wstring& name : FilesIn(data)) {
      if (name.find(L"zr.dat.damaged-") == 0) kept.push_back(name);
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFileBytes(data + kept[0]), garbage);
    if (start == 0) {
      EXPECT_EQ(Messages(),
                (std::vector<Message>{{CZRBrowserApp::DamagedDataText(data + kept[0]), L"Error", MB_OK}}));
    } else {
      EXPECT_TRUE(Messages().empty());
    }
    Database::Instance()->Open(L":memory:");
  }
}

TEST_F(StartupAppTest, SetAsDefaultEndsBeforeAnyThreadOrWindow) {
  Log log;
  std::unique_ptr<TestApp> app = MakeApp(&log);
  app->commandLine = L"zrbrowser.exe http://a.example/ -setasdefault -noupdate";
  EXPECT_EQ(app->Run(), 0);
  EXPECT_EQ(log, kStart);
  // The updater's command for the system's default-apps settings, then the
  // end that runs the DLLs' detach code.
  std::vector<std::string> commands = m_system.Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].find("cmd /c "), 0u) << commands[0];
  EXPECT_EQ(m_system.Exits(), 1);
  EXPECT_EQ(m_system.Terminations(), 0);
  EXPECT_EQ(m_frame->urls, std::vector<std::wstring>{L"http://a.example/"});
}

TEST_F(StartupAppTest, APendingUpdateReplacesTheStartOnlyWhenTheCommandLineAllowsIt) {
  TempDir signing;
  TestCodeSigner signer(signing);
  std::wstring installer;
  ASSERT_NO_FATAL_FAILURE(PlaceReadyInstaller(&signer, &installer));
  std::wstring ran = installer + L".ran";
  m_system.onStart = FakeSystem::StartForReal;
  // The system's own list: the installer that runs is really there.
  auto installerRuns = []() {
    for (const SystemCalls::RunningProcess& process : SystemCalls().RunningProcesses()) {
      if (process.exeName == L"5.6.0.exe") return true;
    }
    return false;
  };

  struct UpdateCase {
    const wchar_t* commandLine;
    bool installs;
  } cases[] = {
      {L"zr.exe", true},
      {L"zr.exe -url", true},  // "-url" without an address adds nothing
      {L"zr.exe -noupdate", false},
      {L"zr.exe a.example", false},
      {L"zr.exe -url a.example", false},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(std::string(c.commandLine, c.commandLine + wcslen(c.commandLine)));
    m_system.Clear();
    Log log;
    std::unique_ptr<TestApp> app = MakeApp(&log);
    app->commandLine = c.commandLine;
    int result = app->Run();
    if (c.installs) {
      EXPECT_TRUE(WaitFor([&]() { return FileExists(ran); })) << "the installer never ran";
      // A running installer of that name would keep the next start from
      // installing.
      EXPECT_TRUE(WaitFor([&]() { return !installerRuns(); }));
      EXPECT_EQ(m_system.Exits(), 1);
      EXPECT_EQ(result, 0);
      EXPECT_EQ(log, kStart);
    } else {
      // Otherwise the browser starts as usual.
      EXPECT_FALSE(FileExists(ran));
      EXPECT_EQ(m_system.Exits(), 0);
      EXPECT_EQ(result, 1);
      EXPECT_EQ(log, kBrowser);
    }
    DeleteFileW(ran.c_str());
    Database::Instance()->Open(L":memory:");
  }
  signer.Untrust("vendor");

  // Without an announced version nothing is installed.
  ASSERT_EQ(0, Updater().SetUpdateVer(L""));
  Log log;
  std::unique_ptr<TestApp> app = MakeApp(&log);
  EXPECT_EQ(app->Run(), 1);
  EXPECT_EQ(log, kBrowser);
  EXPECT_FALSE(FileExists(ran));
}

// The installer asks for administrator rights: the start-up ends once the
// user agrees to the elevation prompt, and goes on when the user declines it.
// While another process of the browser's program runs (the first window, when
// a new window starts a plain instance), no installer starts at all.
TEST_F(StartupAppTest, APendingInstallerStartsAloneAndADeclinedPromptOpensTheBrowser) {
  TempDir signing;
  TestCodeSigner signer(signing);
  std::wstring installer;
  ASSERT_NO_FATAL_FAILURE(PlaceReadyInstaller(&signer, &installer));
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring program = PathFindFileNameW(self);
  DWORD me = GetCurrentProcessId();

  struct Case {
    const char* what;
    std::vector<SystemCalls::RunningProcess> processes;
    DWORD promptAnswer;
    size_t starts;
    bool installs;
  } cases[] = {
      {"the user agrees", {{me, program}}, 0, 2, true},
      {"the user declines", {{me, program}}, ERROR_CANCELLED, 2, false},
      {"another window runs", {{me, program}, {me + 4, program}}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_system.Clear();
    m_system.processes = c.processes;
    m_system.startAnswer = kErrorElevationRequired;
    m_system.shellStartAnswer = c.promptAnswer;
    Log log;
    std::unique_ptr<TestApp> app = MakeApp(&log);
    app->commandLine = L"zr.exe";
    int result = app->Run();
    std::vector<FakeSystem::ProgramStart> starts = m_system.ProgramStarts();
    ASSERT_EQ(starts.size(), c.starts);
    if (c.starts == 2) {
      EXPECT_FALSE(starts[0].throughShell);
      EXPECT_TRUE(starts[1].throughShell);
      EXPECT_EQ(starts[1].verb, L"runas");
      EXPECT_EQ(starts[1].program, installer);
    }
    EXPECT_EQ(m_system.Exits(), c.installs ? 1 : 0);
    EXPECT_EQ(result, c.installs ? 0 : 1);
    EXPECT_EQ(log, c.installs ? kStart : kBrowser);
    Database::Instance()->Open(L":memory:");
  }
  signer.Untrust("vendor");
}

TEST_F(StartupAppTest, ShutdownEndsTheVpnConnectionAndClearsDataOnlyWhenAsked) {
  struct ShutdownCase {
    const char* what;
    bool signedIn;
    bool exitClean;
    const char* cancelEndpoint;
  } cases[] = {
      {"anonymous, exit-clean off", false, false, "/app/v1.0/no_login_cancel_connection"},
      {"signed in, exit-clean on", true, true, "/app/v1.0/cancel_connection"},
  };
  for (const ShutdownCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir appData;
    UseAppData(appData);
    Log log;
    std::unique_ptr<TestApp> app = MakeApp(&log);
    ASSERT_EQ(app->Run(), 1);
    Database* db = Database::Instance();
    ASSERT_EQ(db->SetExitClean(c.exitClean), 0);
    ASSERT_EQ(db->AddHistoryUrl(L"http://visited.example/"), 0);
    ASSERT_EQ(db->AddSearchText(L"typed"), 0);
    Config* config = Config::Instance();
    std::vector<std::wstring> files;
    for (const wchar_t* key : {L"appdata/cookie", L"appdata/cache", L"appdata/log"}) {
      std::wstring file = config->Get(key) + L"data.bin";
      ASSERT_TRUE(WriteFileBytes(file, "bytes"));
      files.push_back(file);
    }
    std::wstring outside = DataFolder(appData) + L"zr_keep.txt";
    ASSERT_TRUE(WriteFileBytes(outside, "kept"));
    AccountSession* session = AccountSession::Instance();
    session->SetAutoMeasurePingsForTesting(false);
    if (c.signedIn) {
      session->SetUsername(L"tester");
      session->SetPassword(L"secret123");
      ASSERT_EQ(0, session->Login());
      ASSERT_EQ(0, session->FetchNodeList());
      ASSERT_EQ(0, session->ConnectFirstNode());
    } else {
      ASSERT_EQ(0, session->ConnectAnonymous());
    }
    std::wstring token = session->GetProxyToken();
    ASSERT_TRUE(m_service.ClearRequests());

    EXPECT_EQ(app->Shutdown(), 0);

    Json::Value cancels = m_service.RequestsTo(c.cancelEndpoint);
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_NE(cancels[0].toStyledString().find(WideToUtf8(token)), std::string::npos);
    EXPECT_FALSE(session->IsConnected());
    EXPECT_TRUE(TaskQueue::Instance()->IsStopped());
    std::vector<std::wstring> typed;
    db->SearchTextSuggestions(&typed, L"typed");
    EXPECT_EQ(db->CountHistory() == 0, c.exitClean);
    EXPECT_EQ(typed.empty(), c.exitClean);
    for (const std::wstring& file : files) EXPECT_EQ(FileExists(file), !c.exitClean);
    // Only the three folders are emptied; they stay themselves.
    EXPECT_TRUE(FileExists(outside));
    EXPECT_TRUE(PathIsDirectoryW(config->Get(L"appdata/cookie").c_str()));
    Database::Instance()->Open(L":memory:");
  }
}

}  // namespace
