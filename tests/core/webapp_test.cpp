// The engine application's switches in every kind of engine process, and the
// engine settings the browser process starts the engine with.

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/config.h"
#include "base/strconv.h"
#include "core/enginesettings.h"
#include "core/webapp.h"
#include "include/cef_app.h"
#include "tests/core/webclient_fixture.h"
#include "tests/support/platform/temp_dir.h"

namespace {

const std::vector<std::wstring> kPluginSwitches = {
    L"--enable-npapi=1",
    L"--ppapi-flash-version=28.0.0.161",
    L"--ppapi-flash-path=plugins\\PepperFlash\\28.0.0.161\\pepflashplayer.dll",
    L"--plugin-policy=allow",
};

// Hands the engine a WebApp and writes down what it did to the sub-process's
// command line: the process type, then every argument the application added.
class ProbeApp : public CefApp {
 public:
  explicit ProbeApp(std::wstring out) : m_out(std::move(out)), m_app(new WebApp()) {}
  void OnBeforeCommandLineProcessing(const CefString& type, CefRefPtr<CefCommandLine> line) override {
    std::vector<CefString> before, after;
    line->GetArgv(before);
    m_app->OnBeforeCommandLineProcessing(type, line);
    line->GetArgv(after);
    std::wstring text = type.ToWString() + L"\n";
    for (size_t i = before.size(); i < after.size(); ++i) text += after[i].ToWString() + L"\n";
    WriteFileBytes(m_out, WideToUtf8(text));
  }

 private:
  std::wstring m_out;
  CefRefPtr<WebApp> m_app;
  IMPLEMENT_REFCOUNTING(ProbeApp);
};

std::wstring SwitchValue(const std::wstring& commandLine, const std::wstring& name) {
  size_t at = commandLine.find(L"--" + name + L"=");
  if (at == std::wstring::npos) return std::wstring();
  at += name.size() + 3;
  size_t end = commandLine.find(L' ', at);
  return commandLine.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
}

// Run as an engine sub-process ("--type=...") by the test below; without
// that switch it does nothing.
TEST(WebAppProbe, Run) {
  std::wstring commandLine = GetCommandLineW();
  if (commandLine.find(L"--type=") == std::wstring::npos) return;
  CefRefPtr<ProbeApp> app = new ProbeApp(SwitchValue(commandLine, L"probe-out"));
  ExitProcess(CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)), app.get(), nullptr) == 0 ? 70 : 71);
}

TEST(WebApp, EverySubProcessTypeGetsThePluginSwitchesInOrder) {
  TempDir dir;
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  for (const wchar_t* type : {L"renderer", L"gpu-process", L"ppapi", L"utility"}) {
    SCOPED_TRACE(WideToUtf8(type));
    std::wstring out = dir.File(std::wstring(type) + L".txt");
    std::wstring cmd = std::wstring(L"\"") + exe + L"\" --gtest_filter=WebAppProbe.Run --type=" + type +
                       L" --probe-out=" + out;
    // The child's own test output is of no interest here.
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_EQ(code, 70u);  // the sub-process ended at once, with exit code 0

    std::wstring written = Utf8ToWide(ReadFileBytes(out));
    std::wstring expected = std::wstring(type) + L"\n";
    for (const std::wstring& s : kPluginSwitches) expected += s + L"\n";
    EXPECT_EQ(written, expected);
  }
}

TEST(WebApp, IsItsOwnBrowserProcessHandler) {
  CefRefPtr<WebApp> app = new WebApp();
  CefRefPtr<CefBrowserProcessHandler> handler = app->GetBrowserProcessHandler();
  EXPECT_EQ(handler.get(), static_cast<CefBrowserProcessHandler*>(app.get()));
  EXPECT_EQ(app->GetRenderProcessHandler(), nullptr);
}

TEST(EngineSettings, FilledFromTheBrowserSettings) {
  // A cache folder far longer than MAX_PATH must reach the engine whole.
  std::wstring cache =
      L"C:\\Users\\测试\\AppData\\Roaming\\ZRBrowser\\" + std::wstring(400, L'c') + L"\\Cache\\";
  std::wstring log = L"C:\\Users\\测试\\AppData\\Roaming\\ZRBrowser\\Log\\chromium.log";
  Config::Instance()->Set(L"appdata/cache", cache);
  Config::Instance()->Set(L"appdata/log/cef.file", log);

  CefSettings settings;
  FillEngineCefSettings(&settings);
  EXPECT_EQ(settings.single_process, 0);
  EXPECT_NE(settings.no_sandbox, 0);
  EXPECT_NE(settings.multi_threaded_message_loop, 0);
  EXPECT_NE(settings.command_line_args_disabled, 0);
  EXPECT_EQ(settings.ignore_certificate_errors, 0);
  EXPECT_EQ(CefString(&settings.user_agent).ToWString(),
            L"Mozilla/5.0 (Windows NT 6.2; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
            L"Chrome/54.0.2840.71 Safari/537.36");
  EXPECT_EQ(CefString(&settings.locale).ToWString(), L"zh-CN");

  for (const cef_string_t* path : {&settings.cache_path, &settings.log_file}) {
    const std::wstring& want = path == &settings.cache_path ? cache : log;
    ASSERT_EQ(path->length, want.size());
    EXPECT_EQ(std::wstring(path->str, path->length), want);
    EXPECT_EQ(path->str[path->length], L'\0');  // zero-terminated inside its own buffer
    EXPECT_NE(path->dtor, nullptr);             // owned by the settings, released with them
  }
  // Fields the browser does not name keep their zero defaults.
  EXPECT_EQ(settings.persist_session_cookies, 0);
  EXPECT_EQ(settings.remote_debugging_port, 0);
  EXPECT_EQ(settings.log_severity, LOGSEVERITY_DEFAULT);
  EXPECT_EQ(settings.user_data_path.length, 0u);
}

TEST(EngineSettings, EmptyPathsStayEmptyAndRefillingReleasesTheOldText) {
  cef_string_t s = {};
  SetEnginePathString(&s, L"C:\\first\\path");
  SetEnginePathString(&s, L"C:\\second");
  EXPECT_EQ(std::wstring(s.str, s.length), L"C:\\second");
  SetEnginePathString(&s, L"");
  EXPECT_EQ(s.length, 0u);
  EXPECT_EQ(s.str, nullptr);
  cef_string_clear(&s);
}

// The engine started with these settings: what pages and files show of them.
class EngineSettingsTest : public WebClientTest {
 protected:
  MiniHttpResponse Serve(const MiniHttpRequest& request) override {
    // The page's own request is the engine's; its favicon is fetched by the
    // browser's HTTP client.
    if (request.Path() == "/") {
      std::lock_guard<std::mutex> hold(m_seenLock);
      m_agent = request.Header("user-agent");
      m_language = request.Header("accept-language");
    }
    return MiniHttpResponse::Html("<title>seen</title>");
  }
  std::mutex m_seenLock;
  std::string m_agent, m_language;
};

TEST_F(EngineSettingsTest, RequestsLogAndSwitchesFollowTheSettings) {
  Page* page = OpenPage(Url("/"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  {
    std::lock_guard<std::mutex> hold(m_seenLock);
    EXPECT_EQ(m_agent, std::string(kEngineUserAgent));
    EXPECT_EQ(m_language.rfind("zh-CN", 0), 0u) << m_language;
  }
  EXPECT_TRUE(FileExists(dir.File(L"Log\\chromium.log")));

  // The browser process's own command line got the same switches.
  CefRefPtr<CefCommandLine> global = CefCommandLine::GetGlobalCommandLine();
  std::vector<CefString> argv;
  global->GetArgv(argv);
  ASSERT_GE(argv.size(), kPluginSwitches.size());
  std::vector<std::wstring> tail;
  for (size_t i = argv.size() - kPluginSwitches.size(); i < argv.size(); ++i)
    tail.push_back(argv[i].ToWString());
  EXPECT_EQ(tail, kPluginSwitches);
}

}  // namespace
