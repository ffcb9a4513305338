// The application's start-up and shutdown sequence. The steps that would
// take over the test process (engine, threads, message boxes, ending the
// process) are recorded instead; settings, database, languages, the
// accelerator table and the exit clean-up are the real ones, on files in a
// temporary folder.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/config.h"
#include "core/realstartupsteps.h"
#include "core/zrbrowserapp.h"
#include "data/database.h"
#include "tests/support/platform/temp_dir.h"

namespace {

using Log = std::vector<std::wstring>;

class RecordingSteps : public RealStartupSteps {
 public:
  RecordingSteps(Log* log, const TempDir& dir) : m_log(log), m_dir(dir) {}

  // What the test arranges.
  int engineExit = -1;
  bool configOk = true;
  std::wstring database;  // the database file; default: zr.dat in the folder
  bool languageFiles = true;
  std::wstring commandLine = L"zrbrowser.exe";
  std::wstring installerPath;
  bool installerRunning = false;
  bool updateReady = false;
  bool installerExists = true;
  bool installerStarts = true;

  // What happened.
  std::vector<std::wstring> errors;
  std::wstring processLookedUp;

  void EnableHighDpiSupport() override { Add(L"high-dpi"); }
  int ExecuteEngineProcess(HINSTANCE) override {
    Add(L"engine-process");
    return engineExit;
  }
  void InitCommonControls() override { Add(L"common-controls"); }
  void SetUpUiKit() override { Add(L"ui-kit"); }
  bool InitConfig() override {
    Add(L"config");
    if (!configOk) return false;
    Config* config = Config::Instance();
    std::wstring data = m_dir.Path() + L"VexloBrowser\\";
    for (const wchar_t* sub : {L"", L"Cookie\\", L"Cache\\", L"Log\\", L"lang\\"}) {
      CreateDirectoryW((data + sub).c_str(), nullptr);
    }
    config->Set(L"appdata/path", data);
    config->Set(L"appdata/cookie", data + L"Cookie\\");
    config->Set(L"appdata/cache", data + L"Cache\\");
    config->Set(L"appdata/log", data + L"Log\\");
    config->Set(L"appdata/db", database.empty() ? data + L"zr.dat" : database);
    // The shipped language files lie beside the test program.
    config->Set(L"app/lang", languageFiles ? ExeFolder() + L"lang\\" : data + L"lang\\");
    return true;
  }
  int OpenDatabase() override {
    Add(L"database");
    return RealStartupSteps::OpenDatabase();
  }
  int MigrateDatabase() override {
    Add(L"migrate");
    return RealStartupSteps::MigrateDatabase();
  }
  std::wstring CurrentLanguage() override {
    Add(L"language");
    return RealStartupSteps::CurrentLanguage();
  }
  void ShowStartupError(const std::wstring& text) override {
    Add(L"error");
    errors.push_back(text);
  }
  std::wstring CommandLine() override { return commandLine; }
  void OpenDefaultAppsSettings() override { Add(L"default-apps"); }
  void EndProcess() override { Add(L"end-process"); }
  std::wstring InstallerPath() override { return installerPath; }
  bool IsProcessRunning(const std::wstring& exeName) override {
    processLookedUp = exeName;
    return installerRunning;
  }
  bool IsUpdateReady() override { return updateReady; }
  bool FileExists(const std::wstring&) override { return installerExists; }
  bool StartInstaller() override {
    Add(L"installer");
    return installerStarts;
  }
  void StartServiceThread() override { Add(L"service-thread"); }
  void InitializeEngine() override { Add(L"engine"); }
  void SetCookieStorage() override { Add(L"cookies"); }
  void StartTaskWorker() override { Add(L"task-worker"); }
  void InitMessageBus() override { Add(L"bus"); }
  HACCEL LoadMainAccelerators(HINSTANCE instance) override {
    Add(L"accelerators");
    return RealStartupSteps::LoadMainAccelerators(instance);
  }
  void CancelVpnConnection() override { Add(L"cancel-vpn"); }
  void StopTaskQueue() override { Add(L"stop-tasks"); }
  void CleanOnExit() override {
    Add(L"clean");
    RealStartupSteps::CleanOnExit();
  }

  static std::wstring ExeFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\') + 1);
  }

 private:
  void Add(const wchar_t* step) { m_log->push_back(step); }

  Log* m_log;
  const TempDir& m_dir;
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

class StartupAppTest : public testing::Test {
 protected:
  StartupAppTest() {
    auto steps = std::make_unique<RecordingSteps>(&m_log, m_dir);
    m_steps = steps.get();
    m_frame = std::make_shared<RecordingFrame>(&m_log);
    m_app = std::make_unique<CZRBrowserApp>(m_frame, std::move(steps));
    m_app->SetInstance(GetModuleHandleW(nullptr));
  }

  // What the entry point does.
  int RunAndShutdown() {
    int result = m_app->Run();
    EXPECT_EQ(m_app->Shutdown(), 0);
    return result;
  }

  static Log Steps(std::initializer_list<const wchar_t*> steps) { return Log(steps.begin(), steps.end()); }

  TempDir m_dir;
  Log m_log;
  RecordingSteps* m_steps;
  std::shared_ptr<RecordingFrame> m_frame;
  std::unique_ptr<CZRBrowserApp> m_app;
};

const Log kShutdown = {L"cancel-vpn", L"stop-tasks", L"clean"};

Log Concat(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(StartupAppTest, StartsTheBrowserWithTheCommandLineAddresses) {
  m_steps->commandLine = L"zrbrowser.exe -url http://a.example/ b.example";
  EXPECT_EQ(RunAndShutdown(), 1);

  EXPECT_EQ(m_log, Concat(Steps({L"high-dpi", L"engine-process", L"common-controls", L"ui-kit", L"config",
                                 L"database", L"migrate", L"language", L"service-thread", L"engine",
                                 L"cookies", L"task-worker", L"bus", L"accelerators", L"create-frame",
                                 L"set-accelerator", L"start-pages", L"modal-loop"}),
                          kShutdown));
  EXPECT_TRUE(m_steps->errors.empty());
  EXPECT_EQ(m_frame->urls, (std::vector<std::wstring>{L"http://a.example/", L"b.example"}));
  // The table of the program's resources reaches the window.
  EXPECT_NE(m_frame->accel, nullptr);
  // A new database is brought to the latest schema.
  EXPECT_EQ(Database::Instance()->CurrentVersion(), Database::LatestVersion());
}

TEST_F(StartupAppTest, AnEngineSubProcessEndsWithTheEnginesResult) {
  for (int exitCode : {0, 3}) {
    m_log.clear();
    m_steps->engineExit = exitCode;
    EXPECT_EQ(RunAndShutdown(), exitCode);
    // Nothing of the browser ran; the shutdown finds no data to clear.
    EXPECT_EQ(m_log, Concat(Steps({L"high-dpi", L"engine-process"}), kShutdown));
    EXPECT_TRUE(m_frame->urls.empty());
  }
}

TEST_F(StartupAppTest, EachStartupFailureShowsItsMessageAndEndsTheStart) {
  struct FailureCase {
    const char* what;
    void (*arrange)(RecordingSteps* steps, const TempDir& dir);
    const wchar_t* message;  // null: none from the start-up itself
    Log steps;
  };
  const FailureCase cases[] = {
      {"the settings cannot be made",
       [](RecordingSteps* s, const TempDir&) { s->configOk = false; },
       nullptr,
       {L"high-dpi", L"engine-process", L"common-controls", L"ui-kit", L"config"}},
      {"the database cannot be opened",
       [](RecordingSteps* s, const TempDir& dir) {
         // A folder where the database file should be.
         s->database = dir.Path() + L"folder.dat";
         CreateDirectoryW(s->database.c_str(), nullptr);
       },
       CZRBrowserApp::kDataFailedText,
       {L"high-dpi", L"engine-process", L"common-controls", L"ui-kit", L"config", L"database", L"error"}},
      {"the database file is not a database",
       [](RecordingSteps* s, const TempDir& dir) {
         s->database = dir.Path() + L"garbage.dat";
         WriteFileBytes(s->database, std::string(4096, 'x'));
       },
       CZRBrowserApp::kDataFailedText,
       {L"high-dpi", L"engine-process", L"common-controls", L"ui-kit", L"config", L"database", L"migrate",
        L"error"}},
      {"the migration fails half-way",
       [](RecordingSteps* s, const TempDir& dir) {
         // A file of a foreign program: the first step's tables clash.
         s->database = dir.Path() + L"foreign.dat";
         Database foreign;
         ASSERT_EQ(foreign.Open(s->database), 0);
         ASSERT_GE(foreign.Exec(L"create table info (key varchar(128), value varchar(256));"), 0);
       },
       CZRBrowserApp::kDataFailedText,
       {L"high-dpi", L"engine-process", L"common-controls", L"ui-kit", L"config", L"database", L"migrate",
        L"error"}},
      {"no language file can be loaded",
       [](RecordingSteps* s, const TempDir&) { s->languageFiles = false; },
       CZRBrowserApp::kLanguageFailedText,
       {L"high-dpi", L"engine-process", L"common-controls", L"ui-kit", L"config", L"database", L"migrate",
        L"language", L"error"}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    TempDir dir;
    auto steps = std::make_unique<RecordingSteps>(&log, dir);
    RecordingSteps* recorded = steps.get();
    c.arrange(recorded, dir);
    auto frame = std::make_shared<RecordingFrame>(&log);
    CZRBrowserApp app(frame, std::move(steps));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.Shutdown(), 0);
    EXPECT_EQ(log, Concat(c.steps, kShutdown));
    if (c.message) {
      EXPECT_EQ(recorded->errors, std::vector<std::wstring>{c.message});
    } else {
      EXPECT_TRUE(recorded->errors.empty());
    }
  }
  // The texts the user sees.
  EXPECT_STREQ(CZRBrowserApp::kDataFailedText, L"Init browser data failed, please restart!");
  EXPECT_STREQ(CZRBrowserApp::kLanguageFailedText, L"Init browser language data failed, please restart!");
}

TEST_F(StartupAppTest, SetAsDefaultEndsBeforeAnyThreadOrWindow) {
  m_steps->commandLine = L"zrbrowser.exe http://a.example/ -setasdefault -noupdate";
  m_app->Run();
  EXPECT_EQ(m_log, Steps({L"high-dpi", L"engine-process", L"common-controls", L"ui-kit", L"config",
                          L"database", L"migrate", L"language", L"default-apps", L"end-process"}));
}

TEST_F(StartupAppTest, APendingUpdateReplacesTheStartOnlyWhenAllowedAndStarted) {
  struct UpdateCase {
    const char* what;
    const wchar_t* commandLine;
    const wchar_t* installer;
    bool running, ready, exists, starts;
    bool installerTried, endsProcess;
  };
  const wchar_t* kInstaller = L"C:\\data\\VexloBrowser\\5.6.0.exe";
  const UpdateCase cases[] = {
      {"ready", L"zr.exe", kInstaller, false, true, true, true, true, true},
      {"-noupdate", L"zr.exe -noupdate", kInstaller, false, true, true, true, false, false},
      {"an address", L"zr.exe a.example", kInstaller, false, true, true, true, false, false},
      {"-url with an address", L"zr.exe -url a.example", kInstaller, false, true, true, true, false, false},
      {"-url alone", L"zr.exe -url", kInstaller, false, true, true, true, true, true},
      {"the installer already runs", L"zr.exe", kInstaller, true, true, true, true, false, false},
      {"nothing verified is ready", L"zr.exe", kInstaller, false, false, true, true, false, false},
      {"no installer path", L"zr.exe", L"", false, true, true, true, false, false},
      {"the file is gone", L"zr.exe", kInstaller, false, true, false, true, false, false},
      {"the installer does not start", L"zr.exe", kInstaller, false, true, true, false, true, false},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    TempDir dir;
    auto steps = std::make_unique<RecordingSteps>(&log, dir);
    RecordingSteps* s = steps.get();
    s->commandLine = c.commandLine;
    s->installerPath = c.installer;
    s->installerRunning = c.running;
    s->updateReady = c.ready;
    s->installerExists = c.exists;
    s->installerStarts = c.starts;
    CZRBrowserApp app(std::make_shared<RecordingFrame>(&log), std::move(steps));
    int result = app.Run();
    auto has = [&log](const wchar_t* step) { return std::find(log.begin(), log.end(), step) != log.end(); };
    EXPECT_EQ(has(L"installer"), c.installerTried);
    EXPECT_EQ(has(L"end-process"), c.endsProcess);
    // Otherwise the browser starts as usual.
    EXPECT_EQ(has(L"modal-loop"), !c.endsProcess);
    EXPECT_EQ(result, c.endsProcess ? 0 : 1);
    if (*c.installer) {
      EXPECT_EQ(s->processLookedUp, L"5.6.0.exe");
    }
  }
}

TEST_F(StartupAppTest, ShutdownClearsBrowsingDataOnlyWhenTheUserAskedForIt) {
  for (bool exitClean : {false, true}) {
    SCOPED_TRACE(exitClean ? "exit-clean on" : "exit-clean off");
    m_log.clear();
    m_steps->engineExit = -1;
    ASSERT_EQ(m_app->Run(), 1);
    Database* db = Database::Instance();
    ASSERT_EQ(db->SetExitClean(exitClean), 0);
    ASSERT_EQ(db->AddHistoryUrl(L"http://visited.example/"), 0);
    ASSERT_EQ(db->AddSearchText(exitClean ? L"typed on" : L"typed off"), 0);
    Config* config = Config::Instance();
    std::vector<std::wstring> files;
    for (const wchar_t* key : {L"appdata/cookie", L"appdata/cache", L"appdata/log"}) {
      std::wstring file = config->Get(key) + L"data.bin";
      ASSERT_TRUE(WriteFileBytes(file, "bytes"));
      files.push_back(file);
    }
    std::wstring outside = m_dir.Path() + L"VexloBrowser\\zr_keep.txt";
    ASSERT_TRUE(WriteFileBytes(outside, "kept"));

    EXPECT_EQ(m_app->Shutdown(), 0);

    std::vector<std::wstring> typed;
    db->SearchTextSuggestions(&typed, L"typed");
    EXPECT_EQ(db->CountHistory() == 0, exitClean);
    EXPECT_EQ(typed.empty(), exitClean);
    for (const std::wstring& file : files) EXPECT_EQ(FileExists(file), !exitClean);
    // Only the three folders are emptied; they stay themselves.
    EXPECT_TRUE(FileExists(outside));
    EXPECT_TRUE(PathIsDirectoryW(config->Get(L"appdata/cookie").c_str()));
    db->ClearHistory();
    db->ClearSearchText();
  }
}

}  // namespace
