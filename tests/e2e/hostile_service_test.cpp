// The program itself against a web service whose every answer is nested
// 1,001 levels deep: it starts, reports its launch and checks for a new
// version again and again on its service thread, and stays up with its
// window until its last tab is closed.

#include <gtest/gtest.h>
#include <windows.h>

#include "base/windowmessages.h"
#include "tests/e2e/main_window_fixture.h"
#include "tests/e2e/program_copy.h"
#include "tests/support/core/browser_process.h"
#include "tests/support/net/local_service.h"
#include "tests/support/platform/private_desktop.h"
#include "tests/support/platform/temp_dir.h"

namespace {

TEST(HostileServiceProgramTest, TheProgramOutlivesAnswersNestedTooDeep) {
  ASSERT_TRUE(UsePrivateDesktop());
  LocalService service;
  StartQuietService(&service);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(service.Hostile("deep"));
  TempDir program, appData;
  ASSERT_TRUE(MakeProgramCopy(program.Path(), service.Url()));

  BrowserProcess browser;
  ASSERT_TRUE(browser.Start(program.Path() + L"zrbrowser.exe", L"", appData.Path()));
  HWND window = browser.WaitForWindow(L"ZRMainFrm", 90000);
  ASSERT_NE(nullptr, window) << "no main window";
  // The launch report and a few version checks met the deep answers.
  EXPECT_TRUE(WaitFor([&] {
    return service.RequestsTo("/app/v1.0/log_client_launch").size() >= 1 &&
           service.RequestsTo("/app/v1.0/version").size() >= 3;
  })) << "the service thread did not ask";
  DWORD exitCode = 0;
  ASSERT_FALSE(browser.WaitForExit(0, &exitCode)) << "the program ended with " << exitCode;
  EXPECT_TRUE(IsWindow(window));

  // Ctrl+W on the last tab ends the program the ordinary way.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(ID_CLOSE_TAB, COMMAND_NOTIFY_CODE), 0);
  ASSERT_TRUE(browser.WaitForExit(60000, &exitCode)) << "still running after its last tab closed";
  EXPECT_EQ(0u, exitCode);
}

}  // namespace
