// What the engine keeps from its settings and the application: user agent,
// locale, paths, log file, command-line switches, sub-process start, cookies.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context.h"
#include "include/cef_task.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

const char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.2; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/54.0.2840.71 "
    "Safari/537.36";

// Appends switches like the program's application object, and notes what it saw.
class SwitchApp : public CefApp, public CefBrowserProcessHandler {
 public:
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override {
    types.push_back(process_type.ToString());
    command_line->AppendSwitchWithValue("enable-npapi", "1");
    command_line->AppendSwitchWithValue("plugin-policy", "allow");
  }
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnContextInitialized() override { contextOnUiThread = CefCurrentlyOn(TID_UI) ? 1 : 0; }

  std::vector<std::string> types;
  volatile int contextOnUiThread = -1;
  IMPLEMENT_REFCOUNTING(SwitchApp);
};

class SettingsTest : public EngineTest {
 protected:
  void ConfigureSettings(CefSettings& settings) override {
    CefString(&settings.user_agent) = kUserAgent;
    CefString(&settings.locale).FromASCII("zh-CN");
    CefString(&settings.cache_path) = m_dir.File(L"Cache");
    CefString(&settings.log_file) = m_dir.File(L"Log\\chromium.log");
    CreateDirectoryW(m_dir.File(L"Log").c_str(), nullptr);
  }
  CefRefPtr<CefApp> App() override {
    if (!m_app) m_app = new SwitchApp();
    return m_app.get();
  }
  CefRefPtr<SwitchApp> m_app;
};

TEST_F(SettingsTest, RequestsCarryTheUserAgentAndLocale) {
  MiniHttpServer server([](const MiniHttpRequest&) { return MiniHttpResponse::Html("<title>ua</title>"); });
  ASSERT_TRUE(server.Start());
  CefRefPtr<CefBrowser> b = Open(server.WUrl("/ua"));
  ASSERT_TRUE(WaitLoaded(b));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("user-agent"), kUserAgent);
  EXPECT_EQ(server.Requests()[0].Header("accept-language"), "zh-CN,zh;q=0.8");
  EXPECT_EQ(CefRequestContext::GetGlobalContext()->GetCachePath().ToWString(), m_dir.File(L"Cache"));
  EXPECT_NE(GetFileAttributesW(m_dir.File(L"Cache").c_str()), INVALID_FILE_ATTRIBUTES);
  CloseAll();
  server.Stop();
}

TEST_F(SettingsTest, ApplicationSeesTheBrowserCommandLineFirst) {
  ASSERT_EQ(m_app->types.size(), 1u);
  EXPECT_EQ(m_app->types[0], "");  // the browser process has no type
  CefRefPtr<CefCommandLine> global = CefCommandLine::GetGlobalCommandLine();
  EXPECT_EQ(global->GetSwitchValue("enable-npapi").ToString(), "1");
  EXPECT_EQ(global->GetSwitchValue("plugin-policy").ToString(), "allow");
  EXPECT_TRUE(global->IsReadOnly());
  EXPECT_TRUE(WaitUntil([&]() { return m_app->contextOnUiThread != -1; }));
  EXPECT_EQ(m_app->contextOnUiThread, 1);
}

TEST_F(SettingsTest, LogFileIsWrittenWhereTheSettingsSay) {
  CefShutdown();
  std::string log = ReadFileBytes(m_dir.File(L"Log\\chromium.log"));
  EXPECT_NE(log.find(kUserAgent), std::string::npos);
  EXPECT_NE(log.find("Locale: zh-CN"), std::string::npos);
  EXPECT_NE(log.find("Certificate errors are not ignored"), std::string::npos);
  EXPECT_NE(log.find("--enable-npapi=1"), std::string::npos);
  EXPECT_NE(log.find("Engine stopped"), std::string::npos);
  // Visited addresses stay out of the log.
  EXPECT_EQ(log.find("http://"), std::string::npos);
  // Started again for the fixture's own shutdown.
  CefSettings settings;
  settings.multi_threaded_message_loop = true;
  settings.log_severity = LOGSEVERITY_DISABLE;
  CefString(&settings.log_file) = m_dir.File(L"disabled.log");
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, nullptr, nullptr));
  CefShutdown();
  EXPECT_FALSE(FileExists(m_dir.File(L"disabled.log")));
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, nullptr, nullptr));
}

TEST_F(SettingsTest, CookiesAreSentBackAndKeptInTheStoragePath) {
  MiniHttpServer server([](const MiniHttpRequest& r) {
    MiniHttpResponse resp = MiniHttpResponse::Html("<title>" + r.Path() + "</title>");
    if (r.Path() == "/set") {
      resp.headers.emplace_back("Set-Cookie", "session=abc; Path=/");
      resp.headers.emplace_back("Set-Cookie", "kept=1; Max-Age=3600; Path=/");
    }
    return resp;
  });
  ASSERT_TRUE(server.Start());
  CefRefPtr<CefCookieManager> cookies = CefCookieManager::GetGlobalManager(nullptr);
  ASSERT_TRUE(cookies->SetStoragePath(m_dir.File(L"Cookie"), false, nullptr));
  CefRefPtr<CefBrowser> b = Open(server.WUrl("/set"));
  ASSERT_TRUE(WaitLoaded(b));
  b->GetMainFrame()->LoadURL(server.Url("/check"));
  ASSERT_TRUE(WaitLoaded(b, 2));
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[0].Header("cookie"), "");
  EXPECT_EQ(server.Requests()[1].Header("cookie"), "session=abc; kept=1");
  // Only the cookie with an expiry date is written down.
  std::string stored = ReadFileBytes(m_dir.File(L"Cookie\\Cookies"));
  EXPECT_NE(stored.find("kept"), std::string::npos);
  EXPECT_EQ(stored.find("session"), std::string::npos);
  CloseAll();
  server.Stop();
}

// Run as a child process with "--type=..." by the test below; without that
// switch it does nothing.
TEST(ExecuteProcessProbe, Run) {
  std::wstring commandLine = GetCommandLineW();
  if (commandLine.find(L"--type=") == std::wstring::npos) return;
  CefRefPtr<SwitchApp> app = new SwitchApp();
  int code = CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)), app.get(), nullptr);
  bool sawType = app->types.size() == 1 && app->types[0] == "renderer";
  ExitProcess(code == 0 && sawType ? 70 : 71);
}

TEST(ExecuteProcess, BrowserProcessGoesOnAndSubProcessReturnsAtOnce) {
  EXPECT_EQ(CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)), nullptr, nullptr), -1);
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring cmd = std::wstring(L"\"") + exe + L"\" --gtest_filter=ExecuteProcessProbe.Run --type=renderer";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(code, 70u);  // returned 0 after the application saw the "renderer" type
}

TEST(CommandLine, SwitchesKeepTheirOrderAndLastValue) {
  CefRefPtr<CefCommandLine> c = CefCommandLine::CreateCommandLine();
  c->InitFromString(L"prog.exe --Type=gpu-process -single /x=1 arg \"two words\" -- --not-a-switch");
  EXPECT_EQ(c->GetProgram().ToWString(), L"prog.exe");
  EXPECT_EQ(c->GetSwitchValue("type").ToWString(), L"gpu-process");
  EXPECT_TRUE(c->HasSwitch("single"));
  EXPECT_EQ(c->GetSwitchValue("x").ToWString(), L"1");
  CefCommandLine::ArgumentList args;
  c->GetArguments(args);
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[1].ToWString(), L"two words");
  EXPECT_EQ(args[2].ToWString(), L"--not-a-switch");
  c->AppendSwitchWithValue("ppapi-flash-path", "plugins\\PepperFlash\\28.0.0.161\\pepflashplayer.dll");
  c->AppendSwitchWithValue("x", "2");
  EXPECT_EQ(c->GetCommandLineString().ToWString(),
            L"prog.exe --type=gpu-process --single --x=2 "
            L"--ppapi-flash-path=plugins\\PepperFlash\\28.0.0.161\\pepflashplayer.dll arg \"two words\" "
            L"--not-a-switch");
}

}  // namespace
