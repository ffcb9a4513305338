#include <windows.h>

#include <string>
#include <vector>

#include "base/config.h"
#include "base/sysutils.h"
#include "net/updater.h"
#include "tests/net/code_signing.h"
#include "tests/net/protection_fixture.h"
#include "tests/support/base/fake_system.h"

namespace {

// The file name of this test program.
std::wstring ThisProgramName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring full = path;
  return full.substr(full.find_last_of(L'\\') + 1);
}

TEST(UpdaterVersionTest, ComparesPartByPartAsNumbers) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int order;
  } cases[] = {
      {L"5.10.0", L"5.5.2", 1},
      {L"5.5.3", L"5.5.2", 1},
      {L"5.5.2", L"5.5.2", 0},
      {L"5.5", L"5.5.0", 0},
      {L"5.5.10", L"5.5.9", 1},
      {L"10.0", L"9.9.9", 1},
      {L"05.5.2", L"5.5.2", 0},
      {L"6", L"5.99.99", 1},
      {L"5.5.2.1", L"5.5.2", 1},
      {L"5.5.2_1", L"5.5.2", 1},
      {L"5.5.2-beta", L"5.5.2-alpha", 1},
      {L"123456789012345678901234567890.1", L"9.1", 1},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.a, c.a + wcslen(c.a)) + " vs " + std::string(c.b, c.b + wcslen(c.b));
    EXPECT_EQ(c.order, Updater::CompareVersions(c.a, c.b)) << what;
    EXPECT_EQ(-c.order, Updater::CompareVersions(c.b, c.a)) << what;
  }
}

TEST(UpdaterVersionTest, OnlyPlainVersionsAreUsable) {
  for (const wchar_t* good : {L"5.5.3", L"6.0.0-beta_2", L"A1"}) EXPECT_TRUE(Updater::IsUsableVersion(good));
  for (const wchar_t* bad : {L"", L"5.5\\..\\x", L"5.5.3 ", L"5\"5", L"../6", L"5:5", L"5/6", L"版本6"}) {
    EXPECT_FALSE(Updater::IsUsableVersion(bad));
  }
}

class UpdaterTest : public ProtectionServiceTest {
 protected:
  void SetUp() override {
    ProtectionServiceTest::SetUp();
    // Each test process works under a key of its own: the tests run side by
    // side in one Wine prefix.
    key = L"Software\\ZRBrowserTest\\" + std::to_wstring(GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    updater.reset(new Updater(key));
  }
  void TearDown() override {
    Untrust();
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    ProtectionServiceTest::TearDown();
  }
  void AnnounceVersion(const std::string& version, const std::string& url) {
    Json::Value state;
    state["version"]["version"] = version;
    state["version"]["url"] = url;
    ASSERT_TRUE(service.SetState(state));
  }
  // Serves |bytes| as the installer under |name| and announces |version| with it.
  void ServeInstaller(const std::string& version, const std::string& bytes,
                      const std::string& name = "installer.exe") {
    Json::Value program;
    program["status"] = 200;
    program["body_b64"] = Base64(bytes);
    program["content_type"] = "application/octet-stream";
    ASSERT_TRUE(service.Unprogram("/files/" + name));  // replaces what was served there
    ASSERT_TRUE(service.Program("/files/" + name, program));
    AnnounceVersion(version, "{base}files/" + name);
  }
  void MakeSigners() {
    ASSERT_TRUE(signer.MakeCertificate("vendor", "Vexlo Software")) << signer.Error();
    ASSERT_TRUE(signer.MakeCertificate("stranger", "Someone Else")) << signer.Error();
    trusted = true;
    ASSERT_TRUE(signer.Trust("vendor"));
    ASSERT_TRUE(signer.Trust("stranger"));
    ASSERT_TRUE(FileExists(FakeInstallerPath()));
    ASSERT_TRUE(CopyFileW(FakeInstallerPath().c_str(), dir.File(L"unsigned.exe").c_str(), FALSE));
    ASSERT_TRUE(signer.Sign("vendor", dir.File(L"unsigned.exe"), dir.File(L"vendor.exe"))) << signer.Error();
    ASSERT_TRUE(signer.Sign("stranger", dir.File(L"unsigned.exe"), dir.File(L"stranger.exe")))
        << signer.Error();
    std::string tampered = ReadFileBytes(dir.File(L"vendor.exe"));
    ASSERT_GT(tampered.size(), 0x500u);
    tampered[0x480] ^= 0x5A;  // inside the code the signature covers
    ASSERT_TRUE(WriteFileBytes(dir.File(L"tampered.exe"), tampered));
  }
  void Untrust() {
    if (!trusted) return;
    signer.Untrust("vendor");
    signer.Untrust("stranger");
    trusted = false;
  }
  static bool WaitForFile(const std::wstring& path) {
    for (int i = 0; i < 600; ++i) {
      if (FileExists(path)) return true;
      Sleep(50);
    }
    return false;
  }

  std::wstring key;
  std::unique_ptr<Updater> updater;
  TestCodeSigner signer{dir};
  bool trusted = false;
};

TEST_F(UpdaterTest, RegistryValuesReadBackExactly) {
  EXPECT_EQ(L"", updater->GetUpdateVer()) << "a missing key reads as empty";
  ASSERT_EQ(0, updater->SetUpdateVer(L"5.5.3"));
  ASSERT_EQ(0, updater->SetUpdateExeUrl(L"http://127.0.0.1/维洛.exe"));
  EXPECT_EQ(L"5.5.3", updater->GetUpdateVer());
  EXPECT_EQ(L"http://127.0.0.1/维洛.exe", Updater(key).GetUpdateExeUrl());
  std::wstring longest(259, L'v');
  ASSERT_EQ(0, updater->WriteRegString(key, L"Long", longest));
  EXPECT_EQ(longest, updater->ReadRegString(key, L"Long"));
  // A key that can be neither opened nor created fails the write.
  EXPECT_EQ(-1, updater->WriteRegString(key + L"\\" + std::wstring(300, L'k'), L"v", L"x"));
}

TEST_F(UpdaterTest, OnlyWellFormedAnswersAreRemembered) {
  ASSERT_EQ(0, updater->SetUpdateVer(L"5.5.2"));
  struct Case {
    const char* what;
    const char* body;
  } cases[] = {
      {"a version with a backslash",
       R"({"code":200,"data":{"version":"5.6\\..\\x","url":"http://127.0.0.1/i.exe"}})"},
      {"a version with a space",
       R"({"code":200,"data":{"version":"5.6 beta","url":"http://127.0.0.1/i.exe"}})"},
      {"a version that is a number", R"({"code":200,"data":{"version":5.6,"url":"http://127.0.0.1/i.exe"}})"},
      {"no url", R"({"code":200,"data":{"version":"5.6.0"}})"},
      {"a file address", R"({"code":200,"data":{"version":"5.6.0","url":"file:///C:/windows/notepad.exe"}})"},
      {"code 500", R"({"code":500,"data":{"version":"5.6.0","url":"http://127.0.0.1/i.exe"}})"},
      {"not JSON", "<html>"},
  };
  std::wstring version = L"unchanged", url = L"unchanged";
  for (const Case& c : cases) {
    ASSERT_TRUE(ProgramBody("app/v1.0/version", c.body));
    EXPECT_EQ(-1, updater->CheckVersion(&version, &url)) << c.what;
    EXPECT_EQ(L"5.5.2", updater->GetUpdateVer()) << c.what;
    EXPECT_EQ(L"unchanged", version) << c.what;
  }
  AnnounceVersion("5.6.0", "HTTPS://127.0.0.1/i.exe");
  EXPECT_EQ(0, updater->CheckVersion(&version, &url));
  EXPECT_EQ(L"5.6.0", version);
  EXPECT_EQ(L"5.6.0", updater->GetUpdateVer());
  EXPECT_EQ(L"HTTPS://127.0.0.1/i.exe", updater->GetUpdateExeUrl());
  Json::Value calls = Calls("app/v1.0/version");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("PC", Field(calls[0], "type"));
  EXPECT_EQ("维洛浏览器", Field(calls[0], "brand"));
}

TEST_F(UpdaterTest, SameVersionNeedsNothing) {
  AnnounceVersion("5.5.2", "{base}files/installer.exe");
  EXPECT_EQ(0, updater->UpdateTick());
  EXPECT_FALSE(updater->NeedDownload());
  EXPECT_FALSE(updater->IsUpdateReady());
  EXPECT_EQ(0u, service.RequestsTo("/files/installer.exe").size());
  // An older announcement is no update either.
  AnnounceVersion("5.5.1", "{base}files/installer.exe");
  EXPECT_EQ(0, updater->UpdateTick());
  EXPECT_FALSE(updater->NeedDownload());
}

TEST_F(UpdaterTest, SignedInstallerIsDownloadedVerifiedAndMoved) {
  MakeSigners();
  ServeInstaller("5.10.0", ReadFileBytes(dir.File(L"vendor.exe")));
  EXPECT_EQ(0, updater->UpdateTick());
  std::wstring path = updater->InstallerPath();
  EXPECT_EQ(dir.File(L"5.10.0.exe"), path);
  EXPECT_TRUE(FileExists(path));
  EXPECT_FALSE(FileExists(path + L".tmp"));
  EXPECT_EQ(ReadFileBytes(dir.File(L"vendor.exe")), ReadFileBytes(path));
  EXPECT_FALSE(updater->NeedDownload());
  EXPECT_TRUE(updater->IsUpdateReady());
  // The next tick finds it in place and fetches nothing.
  EXPECT_EQ(0, updater->UpdateTick());
  EXPECT_EQ(1u, service.RequestsTo("/files/installer.exe").size());
}

TEST_F(UpdaterTest, UntrustedInstallersNeverBecomeReady) {
  MakeSigners();
  for (const wchar_t* name : {L"unsigned.exe", L"stranger.exe", L"tampered.exe"}) {
    std::string what(name, name + wcslen(name));
    ServeInstaller("5.6.0", ReadFileBytes(dir.File(name)), what);
    EXPECT_EQ(-1, updater->UpdateTick()) << what;
    std::wstring path = updater->InstallerPath();
    EXPECT_FALSE(FileExists(path)) << what;
    EXPECT_FALSE(FileExists(path + L".tmp")) << what;
    EXPECT_TRUE(updater->NeedDownload()) << what;
    // The service keeps offering it; it is not fetched again in this run.
    EXPECT_EQ(-1, updater->UpdateTick()) << what;
    EXPECT_EQ(-1, Updater(key).UpdateTick()) << what;
    EXPECT_EQ(1u, service.RequestsTo("/files/" + what).size()) << what;
    // Put in place by someone else, it is still not ready and never runs.
    ASSERT_TRUE(CopyFileW(dir.File(name).c_str(), path.c_str(), FALSE));
    EXPECT_FALSE(updater->IsUpdateReady()) << what;
    EXPECT_FALSE(updater->StartPendingUpdate()) << what;
    Sleep(200);
    EXPECT_FALSE(FileExists(path + L".ran")) << what;
    ASSERT_TRUE(DeleteFileW(path.c_str()));
  }
  // The publisher setting decides: with it changed the vendor's own
  // signature is refused too.
  Config::Instance()->Set(L"update/publisher", L"Vexlo Software Ltd");
  ServeInstaller("5.6.0", ReadFileBytes(dir.File(L"vendor.exe")));
  EXPECT_EQ(-1, updater->UpdateTick());
  EXPECT_FALSE(FileExists(updater->InstallerPath()));
}

TEST_F(UpdaterTest, RefusedInstallerIsFetchedAgainOnlyForANewVersionOrAddress) {
  MakeSigners();
  ServeInstaller("5.6.0", ReadFileBytes(dir.File(L"unsigned.exe")));
  EXPECT_EQ(-1, updater->UpdateTick());
  EXPECT_EQ(-1, updater->UpdateTick());
  EXPECT_EQ(1u, service.RequestsTo("/files/installer.exe").size());
  // A download that fails on the way is no refusal: the next tick tries again.
  AnnounceVersion("5.6.0", "{base}files/missing.exe");
  EXPECT_EQ(-1, updater->UpdateTick());
  EXPECT_EQ(-1, updater->UpdateTick());
  EXPECT_EQ(2u, service.RequestsTo("/files/missing.exe").size());
  // The same address with a newer version, and a new address for the
  // version, are fetched; a signed one becomes ready.
  ServeInstaller("5.6.1", ReadFileBytes(dir.File(L"unsigned.exe")));
  EXPECT_EQ(-1, updater->UpdateTick());
  EXPECT_EQ(2u, service.RequestsTo("/files/installer.exe").size());
  ServeInstaller("5.6.1", ReadFileBytes(dir.File(L"vendor.exe")), "signed.exe");
  EXPECT_EQ(0, updater->UpdateTick());
  EXPECT_TRUE(updater->IsUpdateReady());
}

TEST_F(UpdaterTest, FailedDownloadsLeaveNoFile) {
  AnnounceVersion("5.6.0", "{base}files/missing.exe");  // the service answers 404
  EXPECT_EQ(-1, updater->UpdateTick());
  EXPECT_FALSE(FileExists(updater->InstallerPath()));
  EXPECT_FALSE(FileExists(updater->InstallerPath() + L".tmp"));
}

// The installer may come over https: from a server whose certificate a
// trusted authority issued for its name it is fetched and verified; from one
// with a certificate for another host, from an untrusted authority or a
// self-signed one, nothing is fetched, in the clear or otherwise.
TEST_F(UpdaterTest, InstallerOverHttpsComesOnlyFromATrustedServer) {
  LocalService tls;
  LocalService::Options options;
  options.tlsAuthority = true;
  ASSERT_TRUE(tls.Start(options)) << tls.Error();
  MakeSigners();
  Json::Value program;
  program["body_b64"] = Base64(ReadFileBytes(dir.File(L"vendor.exe")));
  program["content_type"] = "application/octet-stream";
  ASSERT_TRUE(tls.Program("/files/installer.exe", program));
  using Cert = LocalService::TlsCert;
  for (Cert cert : {Cert::kOtherHost, Cert::kStranger, Cert::kSelfSigned}) {
    SCOPED_TRACE(static_cast<int>(cert));
    std::wstring url = tls.TlsUrl(L"files/installer.exe", cert, L"localhost");
    AnnounceVersion("5.6.0", std::string(url.begin(), url.end()));
    EXPECT_EQ(-1, updater->UpdateTick());
    EXPECT_FALSE(FileExists(updater->InstallerPath()));
    EXPECT_FALSE(FileExists(updater->InstallerPath() + L".tmp"));
    EXPECT_EQ(0u, tls.Requests().size());
  }
  std::wstring url = tls.TlsUrl(L"files/installer.exe", Cert::kTrusted, L"localhost");
  AnnounceVersion("5.6.0", std::string(url.begin(), url.end()));
  EXPECT_EQ(0, updater->UpdateTick());
  EXPECT_TRUE(updater->IsUpdateReady());
  EXPECT_EQ(ReadFileBytes(dir.File(L"vendor.exe")), ReadFileBytes(updater->InstallerPath()));
  EXPECT_EQ(1u, tls.RequestsTo("/files/installer.exe").size());
}

// The start-up starts a ready installer only while this is the one process
// of the browser's program (another window keeps its files in use) and no
// installer of that name runs (an earlier start began installing). The
// process list is the test's; the start is the system's.
TEST_F(UpdaterTest, PendingInstallerStartsOnlyWhenTheBrowserRunsAlone) {
  MakeSigners();
  FakeSystem system;
  system.onStart = FakeSystem::StartForReal;
  // Announced, not downloaded: nothing to start.
  ASSERT_EQ(0, updater->SetUpdateVer(L"5.6.0"));
  EXPECT_FALSE(updater->StartPendingUpdate());
  ServeInstaller("5.6.0", ReadFileBytes(dir.File(L"vendor.exe")));
  ASSERT_EQ(0, updater->UpdateTick());
  std::wstring marker = updater->InstallerPath() + L".ran";

  std::wstring self = ThisProgramName();
  DWORD me = GetCurrentProcessId();
  struct Case {
    const char* what;
    std::vector<SystemCalls::RunningProcess> processes;
    bool starts;
  } cases[] = {
      {"another window of the browser", {{me, self}, {me + 4, self}}, false},
      {"the browser's program named in other letters", {{me + 4, ToUpperW(self)}, {me, self}}, false},
      {"an installer of that name", {{me, self}, {me + 4, L"5.6.0.exe"}}, false},
      {"this process alone among others",
       {{0, self}, {me, self}, {me + 4, L"explorer.exe"}, {me + 8, L"5.6.0.exe.ran"}, {me + 12, L""}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    system.Clear();
    system.processes = c.processes;
    EXPECT_EQ(c.starts, updater->StartPendingUpdate());
    EXPECT_EQ(c.starts ? 1u : 0u, system.ProgramStarts().size());
    if (!c.starts) {
      EXPECT_FALSE(FileExists(marker));
    }
  }
  EXPECT_TRUE(WaitForFile(marker)) << "the installer ran";
}

// The same rule with the system's own process list: a second process of
// this very program is seen, and the installer waits.
TEST_F(UpdaterTest, ASecondProcessOfTheBrowserKeepsTheInstallerWaiting) {
  MakeSigners();
  ServeInstaller("5.6.0", ReadFileBytes(dir.File(L"vendor.exe")));
  ASSERT_EQ(0, updater->UpdateTick());
  ASSERT_TRUE(updater->IsUpdateReady());
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION second = {};
  ASSERT_TRUE(CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                             nullptr, &startup, &second));
  EXPECT_FALSE(updater->StartPendingUpdate());
  TerminateProcess(second.hProcess, 0);
  WaitForSingleObject(second.hProcess, 60000);
  CloseHandle(second.hThread);
  CloseHandle(second.hProcess);
  Sleep(200);
  EXPECT_FALSE(FileExists(updater->InstallerPath() + L".ran"));
}

// An installer that asks for administrator rights is refused by
// CreateProcessW (ERROR_ELEVATION_REQUIRED); the shell then starts it behind
// the system's elevation prompt, while the verified file is still held so
// that nothing can change or replace it meanwhile. A declined prompt starts
// nothing; any other refusal is not taken to the shell.
TEST_F(UpdaterTest, AnInstallerAskingForAdministratorRightsStartsThroughTheElevationPrompt) {
  MakeSigners();
  ServeInstaller("5.6.0", ReadFileBytes(dir.File(L"vendor.exe")));
  ASSERT_EQ(0, updater->UpdateTick());
  const std::wstring path = updater->InstallerPath();
  const std::wstring marker = path + L".ran";
  ASSERT_TRUE(CopyFileW(dir.File(L"stranger.exe").c_str(), dir.File(L"swap.exe").c_str(), FALSE));

  FakeSystem system;
  DWORD promptAnswer = 0;  // 0: the user agrees, and the shell really starts it
  std::vector<std::string> reachedWhileStarting;
  system.onStart = [&](const FakeSystem::ProgramStart& start) -> DWORD {
    if (!start.throughShell) return kErrorElevationRequired;
    // What another program could try while the prompt is shown.
    const DWORD anyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    for (DWORD access : {static_cast<DWORD>(GENERIC_WRITE), static_cast<DWORD>(DELETE)}) {
      HANDLE file = CreateFileW(path.c_str(), access, anyShare, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        reachedWhileStarting.push_back(access == DELETE ? "opened to delete" : "opened to write");
        CloseHandle(file);
      }
    }
    if (MoveFileExW(dir.File(L"swap.exe").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
      reachedWhileStarting.push_back("replaced");
    if (DeleteFileW(path.c_str())) reachedWhileStarting.push_back("deleted");
    return promptAnswer != 0 ? promptAnswer : FakeSystem::StartForReal(start);
  };
  auto starts = [&system]() {
    std::vector<std::wstring> seen;
    for (const FakeSystem::ProgramStart& start : system.ProgramStarts()) {
      seen.push_back((start.throughShell ? L"shell " + start.verb + L" " : L"process ") + start.program +
                     L" " + start.commandLine);
    }
    return seen;
  };
  const std::vector<std::wstring> elevated = {L"process " + path + L" \"" + path + L"\"",
                                              L"shell runas " + path + L" "};

  EXPECT_TRUE(updater->StartPendingUpdate());
  EXPECT_EQ(elevated, starts());
  EXPECT_EQ(std::vector<std::string>{}, reachedWhileStarting);
  EXPECT_TRUE(WaitForFile(marker)) << "the installer ran";
  EXPECT_EQ(ReadFileBytes(dir.File(L"vendor.exe")), ReadFileBytes(path));

  // The user declines the prompt: nothing started, and the start-up goes on.
  ASSERT_TRUE(DeleteFileW(marker.c_str()));
  system.Clear();
  promptAnswer = ERROR_CANCELLED;
  EXPECT_FALSE(updater->StartPendingUpdate());
  EXPECT_EQ(elevated, starts());
  EXPECT_TRUE(updater->IsUpdateReady()) << "the installer stays for the next start";

  // Refused for another reason: the shell is not asked.
  system.Clear();
  system.onStart = nullptr;
  system.startAnswer = ERROR_ACCESS_DENIED;
  EXPECT_FALSE(updater->StartPendingUpdate());
  EXPECT_EQ(std::vector<std::wstring>{elevated[0]}, starts());
  Sleep(200);
  EXPECT_FALSE(FileExists(marker));
}

// An installer signed by the publisher whose version resource states its
// product version is taken only as that version (a missing part counts as
// 0): an older installer, or one whose file version alone matches, is
// refused as an unsigned one is, downloaded or put in place.
TEST_F(UpdaterTest, AnInstallerThatStatesItsVersionIsTakenOnlyAsThatVersion) {
  MakeSigners();
  ASSERT_TRUE(signer.Sign("vendor", VersionedFakeInstallerPath(), dir.File(L"versioned.exe")))
      << signer.Error();
  const std::string versioned = ReadFileBytes(dir.File(L"versioned.exe"));
  FakeSystem system;  // starts nothing
  struct Case {
    const char* announced;
    bool taken;
  } cases[] = {
      {"5.6.0", true},  {"5.6", true},    {"5.6.0.0", true},
      {"5.7.0", false}, {"5.6.1", false}, {"6.0.0", false},  // the file version
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.announced);
    ServeInstaller(c.announced, versioned, std::string("v") + c.announced + ".exe");
    EXPECT_EQ(c.taken ? 0 : -1, updater->UpdateTick());
    std::wstring path = updater->InstallerPath();
    EXPECT_EQ(c.taken, FileExists(path));
    EXPECT_FALSE(FileExists(path + L".tmp"));
    ASSERT_TRUE(WriteFileBytes(path, versioned));
    EXPECT_EQ(c.taken, updater->IsUpdateReady());
    system.Clear();
    EXPECT_EQ(c.taken, updater->StartPendingUpdate());
    EXPECT_EQ(c.taken ? 1u : 0u, system.ProgramStarts().size());
    ASSERT_TRUE(DeleteFileW(path.c_str()));
  }
}

TEST_F(UpdaterTest, LaunchIsReported) {
  EXPECT_EQ(0, updater->LaunchLog());
  EXPECT_EQ(1, service.State()["launches"].asInt());
  Json::Value calls = Calls("app/v1.0/log_client_launch");
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("PC", Field(calls[0], "platform"));
  EXPECT_EQ("5.5.2", Field(calls[0], "clientversion"));
  ASSERT_TRUE(ProgramBody("app/v1.0/log_client_launch", R"({"code":500})"));
  EXPECT_EQ(-1, updater->LaunchLog());
  service.Stop();
  EXPECT_EQ(-1, updater->LaunchLog());
}

TEST(UpdaterDefaultAppsTest, TheSettingsOpenThroughAHiddenCommandInterpreter) {
  std::vector<std::string> commands;
  FakeSystem system;
  system.onCommand = [&commands](const std::string& commandLine, UINT show) -> UINT {
    commands.push_back(commandLine + (show == SW_HIDE ? " (hidden)" : " (shown)"));
    return 33;
  };
  EXPECT_EQ(33, Updater().OpenDefaultAppsSettings());
  std::string expected =
      IsWin8OrLater()
          ? "cmd /c start ms-settings:defaultapps (hidden)"
          : "cmd /c control.exe /name Microsoft.DefaultPrograms /page pageDefaultProgram (hidden)";
  EXPECT_EQ(commands, std::vector<std::string>{expected});
  EXPECT_EQ(system.Commands().size(), 1u);
}

}  // namespace
