// The real program started as one of the engine's sub-processes: it ends
// with the engine's result before any of the browser's start-up.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

#include "tests/support/core/browser_process.h"
#include "tests/support/platform/temp_dir.h"

namespace {

TEST(StartupSubProcessTest, AnEngineSubProcessEndsBeforeTheBrowserStarts) {
  TempDir appData;
  BrowserProcess program;
  ASSERT_TRUE(program.Start(TestProgramFolder() + L"zrbrowser.exe", L"--type=renderer", appData.Path()));
  DWORD exitCode = 1;
  ASSERT_TRUE(program.WaitForExit(60000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  // It never made the browser's data folder.
  EXPECT_FALSE(PathFileExistsW((appData.Path() + L"VexloBrowser").c_str()));
}

}  // namespace
