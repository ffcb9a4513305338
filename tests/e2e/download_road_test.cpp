// The road of a download through the program itself: a page of the local
// web service links to a file; a click on the link asks where to save it in
// the system's save dialog, owned by the main window; the file arrives under
// the chosen name with the service's bytes and the Internet-zone mark, the
// downloads window shows itself and goes again, and the stored row is the
// finished download at its chosen path.

#include <windows.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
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

// A page titled |title| whose one link, to |target|, covers its top lines.
Json::Value LinkPage(const std::string& title, const std::string& target) {
  std::string words;
  for (int i = 0; i < 2000; ++i) words += "download ";
  Json::Value page;
  page["content_type"] = "text/html; charset=utf-8";
  page["body"] = "<html><head><title>" + title + "</title></head><body><a href=\"" + target + "\">" + words +
                 "</a></body></html>";
  return page;
}

// Answers that must never leave a complete download behind. A file whose
// chunked body breaks off before its last chunk asks where to go and then
// ends without completing: its row is not complete and no file stays, the
// temporary one included. A file with a Content-Length that is no number
// is never offered at all: the page shows the load's failure instead.
TEST_F(DownloadRoadTest, AFileCutShortOrOfUnreadableLengthIsNeverKeptAsComplete) {
  LocalService service;
  StartQuietService(&service);
  if (HasFatalFailure()) return;
  // Three whole chunks of the file's bytes, then the connection closes
  // without the last, empty chunk.
  std::string cut =
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
      "Content-Disposition: attachment; filename=\"cut.bin\"\r\nTransfer-Encoding: chunked\r\n"
      "Connection: close\r\n\r\n";
  const std::string bytes = PatternBytes(kFileSize);
  const size_t kChunk = kFileSize / 3;
  char size[16];
  snprintf(size, sizeof(size), "%zx\r\n", kChunk);
  for (size_t at = 0; at < kFileSize; at += kChunk) cut += size + bytes.substr(at, kChunk) + "\r\n";
  Json::Value cutAnswer;
  cutAnswer["raw_b64"] = Base64(cut);
  ASSERT_TRUE(service.Program("/road/cut.bin", cutAnswer));
  // The whole file, announced with a length that is no number.
  Json::Value unreadable;
  unreadable["content_type"] = "application/octet-stream";
  unreadable["headers"]["Content-Disposition"] = "attachment; filename=\"unreadable.bin\"";
  unreadable["content_length"] = "abc";
  unreadable["size"] = static_cast<Json::UInt64>(kFileSize);
  ASSERT_TRUE(service.Program("/road/unreadable.bin", unreadable));
  ASSERT_TRUE(service.Program("/road/cut.html", LinkPage("Cut", "/road/cut.bin")));
  ASSERT_TRUE(service.Program("/road/unreadable.html", LinkPage("Unreadable", "/road/unreadable.bin")));
  const std::wstring cutPage = service.Url(L"road/cut.html");
  const std::wstring unreadablePage = service.Url(L"road/unreadable.html");

  TempDir program, appData, saveTo;
  const std::wstring cutFile = saveTo.File(L"cut.bin");
  ASSERT_TRUE(MakeProgramCopy(program.Path(), service.Url()));
  BrowserProcess browser;
  ASSERT_TRUE(browser.Start(program.Path() + L"zrbrowser.exe", L"\"" + cutPage + L"\"", appData.Path()));
  HWND window = browser.WaitForWindow(L"ZRMainFrm", 90000);
  ASSERT_NE(nullptr, window) << "no main window";
  HWND edit = FindWindowExW(window, nullptr, L"Address_Edit", nullptr);
  ASSERT_NE(nullptr, edit) << "no address bar";
  ASSERT_EQ(0, Database::Instance()->Open(appData.Path() + L"VexloBrowser\\zr.dat"));
  ASSERT_TRUE(WaitFor([&] { return HistoryUrls() == std::vector<std::wstring>{cutPage}; }));
  {
    SCOPED_TRACE("a chunked body cut short");
    ASSERT_TRUE(ClickPageUntil(window, POINT{40, 100}, [&] {
      return !service.RequestsTo("/road/cut.bin").empty();
    })) << "the link was never followed";
    HWND dialog = AwaitShownWindowOf(browser.Id(), L"#32770");
    ASSERT_NE(nullptr, dialog) << "no save dialog";
    HWND nameEdit = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (nameEdit = FileNameEdit(dialog)) != nullptr; })) << "no file-name box";
    EXPECT_EQ(L"cut.bin", WindowTextOf(nameEdit));
    SendMessageW(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cutFile.c_str()));
    ASSERT_EQ(cutFile, WindowTextOf(nameEdit));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // The download ends without completing, and is kept as such, with
    // what arrived before the connection closed.
    const std::vector<std::wstring> row = {L"-1|cut.bin|" + std::to_wstring(kFileSize)};
    EXPECT_TRUE(WaitFor([&] {
      return StoredRows("SELECT status, filename, received FROM download;") == row;
    })) << (Downloads().empty() ? std::string("no row") : WideToUtf8(Downloads()[0]));
    EXPECT_FALSE(FileExists(cutFile));
    EXPECT_FALSE(FileExists(cutFile + L".tmp"));
  }
  {
    SCOPED_TRACE("a length that is no number");
    TypeAddress(edit, unreadablePage);
    ASSERT_TRUE(WaitFor([&] { return HistoryUrls().back() == unreadablePage; }));
    ASSERT_TRUE(ClickPageUntil(window, POINT{40, 100}, [&] {
      return !service.RequestsTo("/road/unreadable.bin").empty();
    })) << "the link was never followed";
    // The engine records the load's failure: the answer was refused before
    // anything was offered to save.
    const std::wstring log = appData.Path() + L"VexloBrowser\\Log\\chromium.log";
    EXPECT_TRUE(WaitFor([&] {
      return ReadFileBytes(log).find("Load failed: ERR_INVALID_HTTP_RESPONSE") != std::string::npos;
    })) << "no failed load in the engine's log";
    EXPECT_EQ(nullptr, ShownWindowOf(browser.Id(), L"#32770")) << "a save dialog for a broken answer";
    // Nothing of it is stored as a download.
    EXPECT_EQ(std::vector<std::wstring>{}, StoredRows("SELECT filename FROM download WHERE status=1 OR "
                                                      "filename LIKE 'unreadable%';"));
    // The tab shows the failure at the file's address.
    const std::wstring fileUrl = service.Url(L"road/unreadable.bin");
    EXPECT_TRUE(WaitFor([&] { return WindowTextOf(edit) == fileUrl; })) << WideToUtf8(WindowTextOf(edit));
    // Neither answer left any file in the chosen folder.
    std::vector<std::wstring> left;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((saveTo.Path() + L"*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found))
      if (found.cFileName[0] != L'.') left.push_back(found.cFileName);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    EXPECT_TRUE(left.empty()) << WideToUtf8(left[0]);
  }
  Database::Instance()->Open(L":memory:");

  PostMessageW(window, WM_COMMAND, MAKEWPARAM(ID_CLOSE_TAB, COMMAND_NOTIFY_CODE), 0);
  DWORD exitCode = 1;
  ASSERT_TRUE(browser.WaitForExit(60000, &exitCode)) << "still running after its last tab closed";
  EXPECT_EQ(0u, exitCode);
}

}  // namespace
