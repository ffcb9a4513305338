// The road of a download through the program itself: a page of the local
// web service links to a file; a click on the link asks where to save it in
// the system's save dialog, owned by the main window; the file arrives under
// the chosen name with the service's bytes and the Internet-zone mark, the
// downloads window shows itself and goes again, and the stored row is the
// finished download at its chosen path.

#include <windows.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "base/strconv.h"
#include "base/windowmessages.h"
#include "data/database.h"
#include "tests/e2e/main_window_fixture.h"
#include "tests/e2e/program_copy.h"
#include "tests/support/core/browser_process.h"
#include "tests/support/net/local_service.h"
#include "tests/support/platform/private_desktop.h"
#include "tests/support/platform/temp_dir.h"

namespace {

const size_t kFileSize = 300000;

// The stored downloads as "status|filepath|filename|received|total".
std::vector<std::wstring> Downloads() {
  return StoredRows("SELECT status, filepath, filename, received, total FROM download ORDER BY rowid;");
}

class DownloadRoadTest : public ::testing::Test {
 protected:
  // The program runs on a desktop of the test's own: what other tests show
  // meanwhile never takes the focus from its windows.
  void SetUp() override { ASSERT_TRUE(UsePrivateDesktop()); }
  void TearDown() override { Database::Instance()->Open(L":memory:"); }
};

TEST_F(DownloadRoadTest, AClickedLinkToAFileIsSavedWhereTheUserChose) {
  LocalService service;
  StartQuietService(&service);
  if (HasFatalFailure()) return;
  // A page whose one link, to a file of the service, covers its top lines.
  const std::string filePath = "/files/pattern?size=" + std::to_string(kFileSize);
  std::string words;
  for (int i = 0; i < 2000; ++i) words += "download ";
  Json::Value page;
  page["content_type"] = "text/html; charset=utf-8";
  page["body"] = "<html><head><title>Files</title></head><body><a href=\"" + filePath + "\">" + words +
                 "</a></body></html>";
  ASSERT_TRUE(service.Program("/road/files.html", page));
  const std::wstring pageUrl = service.Url(L"road/files.html");

  TempDir program, appData, saveTo;
  const std::wstring saved = saveTo.File(L"saved.bin");
  ASSERT_TRUE(MakeProgramCopy(program.Path(), service.Url()));
  BrowserProcess browser;
  ASSERT_TRUE(browser.Start(program.Path() + L"zrbrowser.exe", L"\"" + pageUrl + L"\"", appData.Path()));
  HWND window = browser.WaitForWindow(L"ZRMainFrm", 90000);
  ASSERT_NE(nullptr, window) << "no main window";
  ASSERT_EQ(0, Database::Instance()->Open(appData.Path() + L"VexloBrowser\\zr.dat"));
  ASSERT_TRUE(WaitFor([&] { return HistoryUrls() == std::vector<std::wstring>{pageUrl}; }));
  // The click on the link, on its first word of a line below the title the
  // page view shows: the engine asks the service for the file.
  ASSERT_TRUE(ClickPageUntil(window, POINT{40, 100}, [&] {
    return !service.RequestsTo("/files/pattern").empty();
  })) << "the link was never followed";

  // The save dialog, owned by the main window, gets the chosen path and OK.
  HWND dialog = AwaitShownWindowOf(browser.Id(), L"#32770");
  ASSERT_NE(nullptr, dialog) << "no save dialog";
  EXPECT_EQ(window, GetWindow(dialog, GW_OWNER));
  HWND nameEdit = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (nameEdit = FileNameEdit(dialog)) != nullptr; })) << "no file-name box";
  // It offers the name the address gives, a base name.
  EXPECT_EQ(L"pattern", WindowTextOf(nameEdit));
  SendMessageW(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(saved.c_str()));
  ASSERT_EQ(saved, WindowTextOf(nameEdit));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);

  // The downloads window shows itself, and closes itself again. It stays
  // about a second: the test looks often.
  bool downloadsShown = false;
  for (DWORD start = GetTickCount(); !downloadsShown && GetTickCount() - start < 30000; Sleep(5))
    downloadsShown = ShownWindowOf(browser.Id(), L"ZRDownloadWnd") != nullptr;
  EXPECT_TRUE(downloadsShown) << "the downloads window never showed";
  EXPECT_TRUE(WaitFor([&] { return ShownWindowOf(browser.Id(), L"ZRDownloadWnd") == nullptr; }))
      << "the downloads window stays";
  EXPECT_FALSE(IsWindow(dialog));

  // The finished download: the file under its chosen name, its temporary
  // file gone, the zone mark, and the stored row.
  const std::wstring row =
      L"1|" + saved + L"|saved.bin|" + std::to_wstring(kFileSize) + L"|" + std::to_wstring(kFileSize);
  EXPECT_TRUE(WaitFor([&] { return Downloads() == std::vector<std::wstring>{row}; }))
      << (Downloads().empty() ? std::string("no row") : WideToUtf8(Downloads()[0]));
  EXPECT_TRUE(ReadFileBytes(saved) == PatternBytes(kFileSize)) << "the saved file holds other bytes";
  EXPECT_FALSE(FileExists(saved + L".tmp"));
  EXPECT_EQ("[ZoneTransfer]\r\nZoneId=3\r\n", ReadFileBytes(saved + L":Zone.Identifier"));
  Database::Instance()->Open(L":memory:");

  // Ctrl+W on the last tab ends the program the ordinary way.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(ID_CLOSE_TAB, COMMAND_NOTIFY_CODE), 0);
  DWORD exitCode = 1;
  ASSERT_TRUE(browser.WaitForExit(60000, &exitCode)) << "still running after its last tab closed";
  EXPECT_EQ(0u, exitCode);
}

}  // namespace
