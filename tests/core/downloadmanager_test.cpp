// The download manager driven by the real engine: what is asked before a
// download goes on, the names offered, progress and the move into place,
// pause, resume and cancel, stored rows after a restart, the files it leaves
// and what it keeps of the engine.

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/languagemanager.h"
#include "base/windowmessages.h"
#include "core/downloadmanager.h"
#include "data/database.h"
#include "platform/cef/suggested_download_name.h"
#include "tests/core/download_fixture.h"
#include "tests/support/platform/temp_dir.h"

namespace {

std::wstring Text(const wchar_t* key) {
  return LanguageManager::Instance()->GetString(key);
}

// The files in |folder|, without their streams (the zone mark).
std::vector<std::wstring> FilesOnly(const std::wstring& folder) {
  std::vector<std::wstring> files;
  for (const std::wstring& name : FilesIn(folder))
    if (name.find(L':') == std::wstring::npos) files.push_back(name);
  return files;
}

std::string ZoneMark(const std::wstring& path) {
  return ReadFileBytes(path + L":Zone.Identifier");
}

bool IsComplete(const DownloadItem& item) {
  return item.status == DOWNLOAD_COMPLETE;
}

using DownloadsTest = DownloadManagerTest;

TEST_F(DownloadsTest, WhatIsAskedBeforeADownloadGoesOn) {
  enum { kNone = 100 };
  struct Case {
    const char* what;
    int older;                             // the state of an earlier entry of the address
    std::vector<bool> answers;             // of the message box
    bool choose;                           // the save dialog picks a file
    std::vector<const wchar_t*> messages;  // the texts shown, in order
    bool asked;                            // the save dialog came up
    bool runs;                             // the download runs into the chosen file
    bool olderStays;
  };
  // clang-format off
  const std::vector<Case> cases = {
    {"a new address",                       kNone,              {},      true,  {},                                  true,  true,  false},
    {"a new address, dialog cancelled",     kNone,              {},      false, {},                                  true,  false, false},
    {"a complete entry, replace declined",  DOWNLOAD_COMPLETE,  {false}, true,  {L"download/file_exists_cover"},     false, false, true},
    {"a complete entry, replace accepted",  DOWNLOAD_COMPLETE,  {true},  true,  {L"download/file_exists_cover"},     true,  true,  false},
    {"a running entry",                     DOWNLOAD_RUNNING,   {},      true,  {L"download/file_downloading"},      false, false, true},
    {"a cancelled entry",                   DOWNLOAD_CANCELLED, {},      true,  {},                                  true,  true,  false},
  };
  // clang-format on
  DownloadManager* manager = Manager();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    std::string path = "/file.bin?case=" + std::to_string(i);
    std::wstring url = Url(path);
    std::wstring chosen = m_dir.File(L"chosen" + std::to_wstring(i) + L".bin");
    const int64_t olderId = 900000 + static_cast<int64_t>(i);
    std::wstring olderFile = m_dir.File(L"older" + std::to_wstring(i) + L".bin");
    if (c.older != kNone) {
      manager->Start(olderId, url, olderFile + L".tmp", olderFile, L"older.bin");
      if (c.older == DOWNLOAD_COMPLETE) {
        ASSERT_TRUE(WriteFileBytes(olderFile + L".tmp", "older"));
        manager->Update(olderId, DOWNLOAD_COMPLETE, url, 0, 5, 5);
      } else if (c.older == DOWNLOAD_CANCELLED) {
        manager->Cancel(olderId);
      }
    }
    m_questions.ClearAsked();
    m_questions.confirmAnswers = c.answers;
    m_questions.targets.clear();
    if (c.choose) m_questions.targets.push_back(chosen);
    int started = m_main->Count(WM_DOWNLOAD_STARTED);
    int posts = m_main->Count(WM_RUN_POSTED_WORK);
    int reports = m_client->reports;

    StartDownload(path);
    if (c.asked) {
      ASSERT_TRUE(PumpUntil([&]() { return !m_questions.TargetQuestions().empty(); }));
      EXPECT_EQ(m_questions.SuggestedNames()[0], L"file.bin");
      // Asked of the delegate, on the main thread.
      EXPECT_EQ(m_questions.TargetQuestions().back().thread, GetCurrentThreadId());
    } else {
      ASSERT_TRUE(PumpUntil([&]() { return m_questions.Confirmations().size() == c.messages.size(); }));
    }
    if (c.runs) {
      ASSERT_TRUE(WaitItem(url, IsComplete));
      EXPECT_TRUE(HoldsBody(chosen));
      EXPECT_FALSE(FileExists(chosen + L".tmp"));
      EXPECT_EQ(m_main->Count(WM_DOWNLOAD_STARTED), started + 1);
    } else {
      Settle();
      EXPECT_FALSE(FileExists(chosen));
      EXPECT_FALSE(FileExists(chosen + L".tmp"));
      EXPECT_EQ(m_main->Count(WM_DOWNLOAD_STARTED), started);
      // The engine, never told to go on, dropped the download.
      EXPECT_EQ(m_client->reports, reports);
    }
    EXPECT_TRUE(m_questions.TargetQuestions().empty() != c.asked);
    // The offer reached its questions through one post to the main thread.
    EXPECT_EQ(m_main->Count(WM_RUN_POSTED_WORK), posts + 1);
    std::vector<RecordingDownloadDelegate::Confirmation> messages = m_questions.Confirmations();
    ASSERT_EQ(messages.size(), c.messages.size());
    for (size_t m = 0; m < c.messages.size(); ++m) {
      EXPECT_EQ(messages[m].text, Text(c.messages[m]));
      EXPECT_EQ(messages[m].showCancel, c.older == DOWNLOAD_COMPLETE);
      EXPECT_EQ(messages[m].thread, GetCurrentThreadId());
    }
    bool olderListed = false;
    for (const DownloadItem& item : manager->Items()) olderListed = olderListed || item.id == olderId;
    EXPECT_EQ(olderListed, c.olderStays);
    if (c.older == DOWNLOAD_COMPLETE) {
      EXPECT_EQ(ReadFileBytes(olderFile), "older");
    }
  }
}

TEST_F(DownloadsTest, AnOfferWithoutAMainWindowIsDroppedUnasked) {
  Manager();
  m_main.reset();
  m_questions.targets.push_back(m_dir.File(L"unasked.bin"));
  StartDownload("/file.bin?unasked");
  ASSERT_TRUE(PumpUntil([&]() { return m_client->offers == 1; }));
  Settle();
  // Nothing asks: the engine, never told to go on, drops the download.
  EXPECT_TRUE(m_questions.TargetQuestions().empty());
  EXPECT_TRUE(m_questions.Confirmations().empty());
  EXPECT_EQ(m_client->reports, 0);
  EXPECT_TRUE(Manager()->Items().empty());
  EXPECT_FALSE(FileExists(m_dir.File(L"unasked.bin")));

  // With a main window again, the next offer is the only one asked about.
  m_main.reset(new EventWindow());
  std::wstring chosen = m_dir.File(L"asked.bin");
  m_questions.targets = {chosen};
  StartDownload("/file.bin");
  ASSERT_TRUE(WaitItem(Url("/file.bin"), IsComplete));
  EXPECT_EQ(m_questions.SuggestedNames(), std::vector<std::wstring>{L"file.bin"});
  EXPECT_EQ(m_main->Count(WM_RUN_POSTED_WORK), 1);
  EXPECT_TRUE(HoldsBody(chosen));
  EXPECT_EQ(Manager()->Items().size(), 1u);
}

TEST_F(DownloadsTest, ProgressIsStoredAndTheFinishedFileTakesItsNameAndZoneMark) {
  std::wstring chosen = m_dir.File(L"saved.bin");
  std::wstring url = Url("/held.bin");
  DownloadItem item;
  ASSERT_TRUE(StartHalfway("/held.bin", chosen, &item));
  EXPECT_EQ(m_questions.SuggestedNames(), std::vector<std::wstring>{L"held.bin"});
  EXPECT_EQ(item.status, DOWNLOAD_RUNNING);
  EXPECT_EQ(item.total, static_cast<int64_t>(kSize));
  EXPECT_EQ(item.path, chosen + L".tmp");
  EXPECT_EQ(item.finalPath, chosen);
  EXPECT_EQ(item.name, L"saved.bin");
  EXPECT_EQ(FileSize(chosen + L".tmp"), static_cast<int64_t>(kHalf));
  EXPECT_FALSE(FileExists(chosen));
  DownloadItem row;
  ASSERT_TRUE(StoredRow(url, &row));
  EXPECT_EQ(row.status, DOWNLOAD_RUNNING);
  EXPECT_EQ(row.path, chosen + L".tmp");
  EXPECT_EQ(row.received, static_cast<int64_t>(kHalf));

  m_gate.Open();
  ASSERT_TRUE(WaitItem(url, IsComplete));
  ASSERT_TRUE(ItemOf(url, &item));
  EXPECT_EQ(item.path, chosen);
  EXPECT_EQ(item.received, static_cast<int64_t>(kSize));
  EXPECT_TRUE(HoldsBody(chosen));
  EXPECT_FALSE(FileExists(chosen + L".tmp"));
  EXPECT_EQ(ZoneMark(chosen), "[ZoneTransfer]\r\nZoneId=3\r\n");
  ASSERT_TRUE(StoredRow(url, &row));
  EXPECT_EQ(row.status, DOWNLOAD_COMPLETE);
  EXPECT_EQ(row.path, chosen);
  EXPECT_EQ(row.received, static_cast<int64_t>(kSize));
  EXPECT_EQ(m_main->Count(WM_DOWNLOAD_STARTED), 1);

  // A complete download stays complete whatever is asked of it.
  EXPECT_EQ(0, Manager()->Cancel(item.id));
  EXPECT_EQ(0, Manager()->TogglePause(item.id));
  ASSERT_TRUE(ItemOf(url, &item));
  EXPECT_EQ(item.status, DOWNLOAD_COMPLETE);
}

TEST_F(DownloadsTest, PauseAndResumeReachThePausedEngineAtOnce) {
  std::wstring chosen = m_dir.File(L"paused.bin");
  std::wstring url = Url("/held.bin");
  DownloadItem item;
  ASSERT_TRUE(StartHalfway("/held.bin", chosen, &item));

  ASSERT_EQ(0, Manager()->TogglePause(item.id));
  ASSERT_TRUE(ItemOf(url, &item));
  EXPECT_EQ(item.status, DOWNLOAD_PAUSED);
  Settle();
  int reports = m_client->reports;
  // The server sends the rest; the paused download takes none of it.
  m_gate.Open();
  Settle();
  Settle();
  EXPECT_EQ(m_client->reports, reports);
  ASSERT_TRUE(ItemOf(url, &item));
  EXPECT_EQ(item.status, DOWNLOAD_PAUSED);
  EXPECT_EQ(item.received, static_cast<int64_t>(kHalf));
  DownloadItem row;
  ASSERT_TRUE(StoredRow(url, &row));
  EXPECT_EQ(row.status, DOWNLOAD_PAUSED);

  // No report comes while paused: the resume cannot wait for one.
  ASSERT_EQ(0, Manager()->TogglePause(item.id));
  ASSERT_TRUE(ItemOf(url, &item));
  EXPECT_EQ(item.status, DOWNLOAD_RUNNING);
  ASSERT_TRUE(WaitItem(url, IsComplete));
  EXPECT_TRUE(HoldsBody(chosen));
}

TEST_F(DownloadsTest, CancelWhilePausedEndsTheEngineDownload) {
  std::wstring chosen = m_dir.File(L"cancelled.bin");
  std::wstring url = Url("/held.bin");
  DownloadItem item;
  ASSERT_TRUE(StartHalfway("/held.bin", chosen, &item));
  ASSERT_EQ(0, Manager()->TogglePause(item.id));
  ASSERT_EQ(0, Manager()->Cancel(item.id));
  ASSERT_TRUE(ItemOf(url, &item));
  EXPECT_EQ(item.status, DOWNLOAD_CANCELLED);
  ASSERT_TRUE(PumpUntil([&]() { return m_client->lastCanceled.load(); }));
  // The transfer stops, and its file goes, once the server goes on.
  m_gate.Open();
  EXPECT_TRUE(PumpUntil([&]() { return !FileExists(chosen + L".tmp"); }));
  Settle();
  ASSERT_TRUE(ItemOf(url, &item));
  EXPECT_EQ(item.status, DOWNLOAD_CANCELLED);
  EXPECT_FALSE(FileExists(chosen));
  DownloadItem row;
  ASSERT_TRUE(StoredRow(url, &row));
  EXPECT_EQ(row.status, DOWNLOAD_CANCELLED);
  EXPECT_EQ(Manager()->Cancel(12345), -1);
}

TEST_F(DownloadsTest, RowsOfAnEarlierRunComeBackAndRunningOnesAsCancelled) {
  struct Row {
    const char* path;
    int stored;
    int loaded;
  };
  // Stored oldest first; loaded newest first.
  // clang-format off
  const std::vector<Row> rows = {
    {"/done",        DOWNLOAD_COMPLETE,         DOWNLOAD_COMPLETE},
    {"/file.bin",    DOWNLOAD_RUNNING,          DOWNLOAD_CANCELLED},
    {"/paused",      DOWNLOAD_PAUSED,           DOWNLOAD_CANCELLED},
    {"/waiting",     DOWNLOAD_RESUME_REQUESTED, DOWNLOAD_CANCELLED},
    {"/cancelled",   DOWNLOAD_CANCELLED,        DOWNLOAD_CANCELLED},
    {"/odd",         7,                         DOWNLOAD_CANCELLED},
  };
  // clang-format on
  for (const Row& r : rows) {
    DownloadItem item;
    item.url = Url(r.path);
    item.path = m_dir.File(L"stored.bin");
    item.name = L"stored.bin";
    item.status = r.stored;
    item.received = 5;
    item.total = 3000000000LL;
    ASSERT_EQ(0, Database::Instance()->SaveDownload(&item));
  }

  std::vector<DownloadItem> items = Manager()->Items();
  ASSERT_EQ(items.size(), rows.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const Row& r = rows[rows.size() - 1 - i];
    SCOPED_TRACE(r.path);
    EXPECT_EQ(items[i].id, 2147483647 - static_cast<int64_t>(i));
    EXPECT_EQ(items[i].url, Url(r.path));
    EXPECT_EQ(items[i].status, r.loaded);
    EXPECT_EQ(items[i].total, 3000000000LL);
    DownloadItem stored;
    ASSERT_TRUE(StoredRow(Url(r.path), &stored));
    EXPECT_EQ(stored.status, r.loaded);
  }

  // The row that was running blocks nothing: a new download of its address
  // asks no question and replaces it.
  std::wstring chosen = m_dir.File(L"again.bin");
  m_questions.targets.push_back(chosen);
  StartDownload("/file.bin");
  ASSERT_TRUE(WaitItem(Url("/file.bin"), IsComplete));
  EXPECT_TRUE(m_questions.Confirmations().empty());
  EXPECT_TRUE(HoldsBody(chosen));
  items = Manager()->Items();
  EXPECT_EQ(items.size(), rows.size());
  EXPECT_EQ(items.back().url, Url("/file.bin"));
  EXPECT_LT(items.back().id, 2147483647 - static_cast<int64_t>(rows.size()));
}

TEST_F(DownloadsTest, FinishedFileReplacesAnExistingOneOnlyWithConsent) {
  struct Case {
    const char* what;
    const char* path;
    bool existsWhenChosen;  // the user agreed to replace it in the save dialog
    int status;
    const char* finalBytes;  // empty: the download's own bytes
    bool heldOpen = false;   // another program holds the chosen file open
  };
  // clang-format off
  const Case cases[] = {
    {"the chosen file existed",        "/file.bin",      true,  DOWNLOAD_COMPLETE,  ""},
    {"a file appeared after choosing", "/held.bin",      false, DOWNLOAD_CANCELLED, "mine"},
    {"the chosen file is held open",   "/file.bin?held", true,  DOWNLOAD_CANCELLED, "mine", true},
  };
  // clang-format on
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring chosen = m_dir.File(L"target" + std::to_wstring(n++) + L".bin");
    if (c.existsWhenChosen) {
      ASSERT_TRUE(WriteFileBytes(chosen, "mine"));
    }
    HANDLE held = c.heldOpen ? CreateFileW(chosen.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, 0, nullptr)
                             : INVALID_HANDLE_VALUE;
    if (c.heldOpen) {
      ASSERT_NE(INVALID_HANDLE_VALUE, held);
    }
    m_questions.targets.push_back(chosen);
    StartDownload(c.path);
    std::wstring url = Url(c.path);
    if (!c.existsWhenChosen) {
      ASSERT_TRUE(WaitItem(url, [](const DownloadItem& item) { return item.received == kHalf; }));
      ASSERT_TRUE(WriteFileBytes(chosen, "mine"));
      m_gate.Open();
    }
    ASSERT_TRUE(WaitItem(url, [](const DownloadItem& item) { return item.status != DOWNLOAD_RUNNING; }));
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    DownloadItem item;
    ASSERT_TRUE(ItemOf(url, &item));
    EXPECT_EQ(item.status, c.status);
    if (*c.finalBytes) {
      EXPECT_EQ(ReadFileBytes(chosen), c.finalBytes);
    } else {
      EXPECT_TRUE(HoldsBody(chosen));
    }
    if (c.status == DOWNLOAD_CANCELLED) {
      // Not shown as complete: the bytes wait under the temporary name.
      EXPECT_EQ(item.path, chosen + L".tmp");
      EXPECT_TRUE(HoldsBody(chosen + L".tmp"));
      DownloadItem row;
      ASSERT_TRUE(StoredRow(url, &row));
      EXPECT_EQ(row.status, DOWNLOAD_CANCELLED);
    }
  }
}

TEST_F(DownloadsTest, DownloadOfUnknownSizeCompletesWhenTheEngineSaysSo) {
  std::wstring chosen = m_dir.File(L"unsized.bin");
  std::wstring url = Url("/unsized.bin");
  DownloadItem item;
  ASSERT_TRUE(StartHalfway("/unsized.bin", chosen, &item));
  EXPECT_EQ(item.total, 0);
  EXPECT_EQ(item.status, DOWNLOAD_RUNNING);
  m_gate.Open();
  ASSERT_TRUE(WaitItem(url, IsComplete));
  ASSERT_TRUE(ItemOf(url, &item));
  EXPECT_EQ(item.path, chosen);
  EXPECT_TRUE(HoldsBody(chosen));
  EXPECT_FALSE(FileExists(chosen + L".tmp"));
}

TEST_F(DownloadsTest, EngineDownloadsTheManagerDoesNotKnowEnd) {
  // A download that went on without the manager: its first report ends it.
  m_client->continueTo = m_dir.File(L"stray.bin");
  StartDownload("/file.bin");
  ASSERT_TRUE(PumpUntil([&]() { return m_client->lastCanceled.load(); }));
  EXPECT_TRUE(Manager()->Items().empty());
  EXPECT_TRUE(PumpUntil([&]() { return !FileExists(m_dir.File(L"stray.bin")); }));

  // An entry removed while its download runs takes the download with it.
  m_client->continueTo.clear();
  m_client->lastCanceled = false;
  std::wstring url = Url("/held.bin?second");
  DownloadItem item;
  ASSERT_TRUE(StartHalfway("/held.bin?second", m_dir.File(L"removed.bin"), &item));
  ASSERT_EQ(0, Manager()->RemoveById(item.id));
  ASSERT_TRUE(PumpUntil([&]() { return m_client->lastCanceled.load(); }));
  m_gate.Open();
  EXPECT_TRUE(PumpUntil([&]() { return !FileExists(m_dir.File(L"removed.bin.tmp")); }));
  Settle();
  EXPECT_TRUE(Manager()->Items().empty());
  DownloadItem row;
  EXPECT_FALSE(StoredRow(url, &row));
}

TEST_F(DownloadsTest, ServerNamesAreOfferedSafeAndTypedNamesKeptAsTyped) {
  struct Case {
    const char* what;
    std::string disposition;
    std::wstring suggested;  // what the save dialog offers
    std::wstring typed;      // what the user types instead; empty: the offer is taken
  };
  // clang-format off
  const Case cases[] = {
    {"a right-to-left override",  "attachment; filename*=UTF-8''invoice%E2%80%AEfdp.exe",   L"invoice_fdp.exe", L""},
    {"a device name with dots",   "attachment; filename=\"CON.txt...\"",                     L"_CON.txt",        L""},
    {"a control character",       "attachment; filename=\"a\tb.txt\"",                       L"a_b.txt",         L""},
    {"trailing spaces",           "attachment; filename=\"notes.txt  \"",                    L"notes.txt",       L""},
    {"dots alone",                "attachment; filename=\"...\"",                            L"download",        L""},
    {"a long name",               "attachment; filename=\"" + std::string(300, 'n') + ".pdf\"",
                                  std::wstring(kSuggestedDownloadNameMax - 4, L'n') + L".pdf",                   L""},
    {"a name the user types",     "attachment; filename=\"report.pdf\"",                     L"report.pdf",      L"typed\u202Ename.txt"},
  };
  // clang-format on
  for (size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    m_dispositions.push_back(c.disposition);
    std::wstring folder = m_dir.File(L"named" + std::to_wstring(k) + L"\\");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    m_questions.targets.push_back(c.typed.empty() ? folder : folder + c.typed);
    std::wstring name = c.typed.empty() ? c.suggested : c.typed;
    m_questions.ClearAsked();
    Manager();
    // The page goes to the address; the server's answer names the file.
    std::wstring url = Url("/named/" + std::to_string(k));
    m_client->Browser()->GetMainFrame()->LoadURL(url);
    ASSERT_TRUE(WaitItem(url, IsComplete));
    EXPECT_EQ(m_questions.SuggestedNames(), std::vector<std::wstring>{c.suggested});
    DownloadItem item;
    ASSERT_TRUE(ItemOf(url, &item));
    EXPECT_EQ(item.name, name);
    EXPECT_EQ(item.path, folder + name);
    EXPECT_EQ(FilesOnly(folder), std::vector<std::wstring>{name});
    EXPECT_TRUE(HoldsBody(folder + name));
    DownloadItem row;
    ASSERT_TRUE(StoredRow(url, &row));
    EXPECT_EQ(row.name, name);
    EXPECT_EQ(row.path, folder + name);
  }
}

TEST_F(DownloadsTest, TheTemporaryFileIsANewOneBesideWhatIsThere) {
  struct Case {
    const char* what;
    std::vector<const wchar_t*> there;  // beside the chosen path; a trailing backslash: a folder
    const wchar_t* temporary;           // what the download writes, beside the chosen path
  };
  // clang-format off
  const Case cases[] = {
    {"nothing there",             {},                         L".tmp"},
    {"a file of the name",        {L".tmp"},                  L" (1).tmp"},
    {"the first two taken",       {L".tmp", L" (1).tmp"},     L" (2).tmp"},
    {"the first free one",        {L".tmp", L" (2).tmp"},     L" (1).tmp"},
    {"a folder of the name",      {L".tmp\\"},                L" (1).tmp"},
  };
  // clang-format on
  ASSERT_LE(sizeof(cases) / sizeof(cases[0]), m_gates.size());
  for (size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    std::wstring chosen = m_dir.File(L"kept" + std::to_wstring(k) + L".bin");
    for (const wchar_t* suffix : c.there) {
      std::wstring path = chosen + suffix;
      if (path.back() == L'\\') {
        ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
      } else {
        ASSERT_TRUE(WriteFileBytes(path, "there"));
      }
    }
    std::string path = "/gated/" + std::to_string(k);
    std::wstring url = Url(path);
    DownloadItem item;
    ASSERT_TRUE(StartHalfway(path, chosen, &item));
    EXPECT_EQ(item.path, chosen + c.temporary);
    EXPECT_EQ(item.finalPath, chosen);
    EXPECT_EQ(FileSize(chosen + c.temporary), static_cast<int64_t>(kHalf));
    DownloadItem row;
    ASSERT_TRUE(StoredRow(url, &row));
    EXPECT_EQ(row.path, chosen + c.temporary);

    m_gates[k].Open();
    ASSERT_TRUE(WaitItem(url, IsComplete));
    ASSERT_TRUE(ItemOf(url, &item));
    EXPECT_EQ(item.path, chosen);
    EXPECT_TRUE(HoldsBody(chosen));
    EXPECT_FALSE(FileExists(chosen + c.temporary));
    // What was there is as it was.
    for (const wchar_t* suffix : c.there) {
      std::wstring there = chosen + suffix;
      if (there.back() == L'\\') {
        EXPECT_EQ(GetFileAttributesW(there.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
                  DWORD{FILE_ATTRIBUTE_DIRECTORY});
      } else {
        EXPECT_EQ(ReadFileBytes(there), "there") << suffix;
      }
    }
  }
}

// Writes a file at |path| when the list first changes after it is armed:
// a file that comes to the temporary name after the manager chose it.
class FileAtStart : public DownloadListener {
 public:
  explicit FileAtStart(const std::wstring& path) : m_path(path) {}
  void Arm() { m_armed = true; }
  void OnDownloadsChanged() override {
    if (!m_armed) return;
    m_armed = false;
    WriteFileBytes(m_path, "there");
  }

 private:
  std::wstring m_path;
  std::atomic<bool> m_armed{false};
};

TEST_F(DownloadsTest, AFileThatComesToTheTemporaryNameIsLeftAlone) {
  std::wstring chosen = m_dir.File(L"raced.bin");
  std::wstring url = Url("/file.bin");
  FileAtStart listener(chosen + L".tmp");
  Manager()->SetListener(&listener);
  listener.Arm();
  m_questions.targets.push_back(chosen);
  StartDownload("/file.bin");
  ASSERT_TRUE(WaitItem(url, [](const DownloadItem& item) { return item.status != DOWNLOAD_RUNNING; }));
  Manager()->ClearListener(&listener);
  DownloadItem item;
  ASSERT_TRUE(ItemOf(url, &item));
  // The engine writes no file but its own: the download ends.
  EXPECT_EQ(item.status, DOWNLOAD_CANCELLED);
  EXPECT_EQ(ReadFileBytes(chosen + L".tmp"), "there");
  EXPECT_FALSE(FileExists(chosen));
}

TEST_F(DownloadsTest, ClearingWithFilesDeletesOnlyTheFilesOfCompleteDownloads) {
  DownloadManager* manager = Manager();
  // A complete download, and two cancelled ones whose temporary names
  // another program has taken since.
  std::wstring done = m_dir.File(L"done.bin");
  std::wstring url = Url("/file.bin?done");
  manager->Start(1, url, done + L".tmp", done, L"done.bin");
  ASSERT_TRUE(WriteFileBytes(done + L".tmp", "done"));
  manager->Update(1, DOWNLOAD_COMPLETE, url, 0, 4, 4);
  ASSERT_TRUE(FileExists(done));
  std::wstring cleared = m_dir.File(L"cleared.bin");
  std::wstring deleted = m_dir.File(L"deleted.bin");
  manager->Start(2, Url("/file.bin?cleared"), cleared + L".tmp", cleared, L"cleared.bin");
  manager->Start(3, Url("/file.bin?deleted"), deleted + L".tmp", deleted, L"deleted.bin");
  manager->Cancel(2);
  manager->Cancel(3);
  ASSERT_TRUE(WriteFileBytes(cleared + L".tmp", "another program's"));
  ASSERT_TRUE(WriteFileBytes(deleted + L".tmp", "another program's"));

  EXPECT_TRUE(manager->DeleteDownloadedFile(3));
  EXPECT_EQ(manager->ClearFinished(true), std::vector<std::wstring>{});
  EXPECT_TRUE(manager->Items().empty());
  EXPECT_FALSE(FileExists(done));
  EXPECT_EQ(ReadFileBytes(cleared + L".tmp"), "another program's");
  EXPECT_EQ(ReadFileBytes(deleted + L".tmp"), "another program's");
}

// A file that is there and cannot be deleted is never reported gone: Delete
// and Clear with the files keep its entry, its stored row and the file, and
// say which file it was; the entries whose files went leave, and a file
// already missing is no failure (Delete shows its message, and the entry
// goes).
TEST_F(DownloadsTest, AFileThatCannotBeDeletedKeepsItsEntry) {
  struct Case {
    const char* what;
    bool readOnly;  // else held open by another program without delete sharing
  };
  const Case cases[] = {{"held open", false}, {"read-only", true}};
  DownloadManager* manager = Manager();
  int64_t next = 1;
  auto complete = [&](const std::wstring& name) {
    int64_t id = next++;
    std::wstring path = m_dir.File(name);
    std::wstring url = Url("/file.bin?" + std::to_string(id));
    manager->Start(id, url, path + L".tmp", path, name);
    EXPECT_TRUE(WriteFileBytes(path + L".tmp", "bytes"));
    manager->Update(id, DOWNLOAD_COMPLETE, url, 0, 5, 5);
    EXPECT_TRUE(FileExists(path));
    return id;
  };
  auto listed = [&]() {
    std::vector<int64_t> ids;
    for (const DownloadItem& item : manager->Items()) ids.push_back(item.id);
    return ids;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_questions.ClearAsked();
    const std::wstring stuck = m_dir.File(L"stuck.bin"), missing = m_dir.File(L"missing.bin");
    int64_t stuckId = complete(L"stuck.bin");
    int64_t goneId = complete(L"gone.bin");
    int64_t missingId = complete(L"missing.bin");
    int64_t cancelledId = next++;
    manager->Start(cancelledId, Url("/file.bin?cancelled"), m_dir.File(L"c.bin.tmp"), m_dir.File(L"c.bin"),
                   L"c.bin");
    manager->Cancel(cancelledId);
    ASSERT_TRUE(DeleteFileW(missing.c_str()));
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.readOnly) {
      ASSERT_TRUE(SetFileAttributesW(stuck.c_str(), FILE_ATTRIBUTE_READONLY));
    } else {
      held = CreateFileW(stuck.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }

    // Delete: the file stays, and so do its entry and its row.
    EXPECT_FALSE(manager->DeleteDownloadedFile(stuckId));
    EXPECT_TRUE(FileExists(stuck));
    EXPECT_EQ(listed(), (std::vector<int64_t>{stuckId, goneId, missingId, cancelledId}));
    DownloadItem row;
    EXPECT_TRUE(StoredRow(Url("/file.bin?" + std::to_string(stuckId)), &row));
    EXPECT_TRUE(m_questions.Confirmations().empty());
    // A file already gone: its message, and the entry goes.
    EXPECT_TRUE(manager->DeleteDownloadedFile(missingId));
    EXPECT_EQ(listed(), (std::vector<int64_t>{stuckId, goneId, cancelledId}));
    std::vector<RecordingDownloadDelegate::Confirmation> shown = m_questions.Confirmations();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Text(L"download/file_") + missing + Text(L"download/_notexists"));

    // Clear with the files: only the entry whose file stays is left, and
    // its file is named.
    EXPECT_EQ(manager->ClearFinished(true), std::vector<std::wstring>{stuck});
    EXPECT_EQ(listed(), std::vector<int64_t>{stuckId});
    EXPECT_TRUE(StoredRow(Url("/file.bin?" + std::to_string(stuckId)), &row));
    EXPECT_TRUE(FileExists(stuck));
    EXPECT_FALSE(FileExists(m_dir.File(L"gone.bin")));
    EXPECT_EQ(m_questions.Confirmations().size(), 1u);

    // Once the file can go, it goes with its entry.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    SetFileAttributesW(stuck.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(manager->ClearFinished(true), std::vector<std::wstring>{});
    EXPECT_TRUE(manager->Items().empty());
    EXPECT_FALSE(FileExists(stuck));
  }
}

TEST_F(DownloadsTest, DownloadsThatEndAreStoredAndLetGoOfTheEngine) {
  struct Case {
    const char* what;
    const char* path;
    bool userCancels;  // halfway
    int status;
  };
  // clang-format off
  const Case cases[] = {
    {"complete",              "/file.bin",    false, DOWNLOAD_COMPLETE},
    {"cancelled by the user", "/gated/0",     true,  DOWNLOAD_CANCELLED},
    {"not found",             "/missing.bin", false, DOWNLOAD_CANCELLED},
    {"connection dropped",    "/dropped.bin", false, DOWNLOAD_CANCELLED},
  };
  // clang-format on
  m_client->keepCallbacks = true;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring chosen = m_dir.File(L"ended" + std::to_wstring(n++) + L".bin");
    std::wstring url = Url(c.path);
    DownloadItem item;
    if (c.userCancels) {
      ASSERT_TRUE(StartHalfway(c.path, chosen, &item));
      ASSERT_EQ(0, Manager()->Cancel(item.id));
    } else {
      m_questions.targets.push_back(chosen);
      StartDownload(c.path);
    }
    ASSERT_TRUE(WaitItem(url, [&](const DownloadItem& i) { return i.status == c.status; }));
    // The engine's last report has been handled.
    Settle();
    ASSERT_TRUE(ItemOf(url, &item));
    EXPECT_EQ(item.status, c.status);
    DownloadItem row;
    ASSERT_TRUE(StoredRow(url, &row));
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(FileExists(chosen), c.status == DOWNLOAD_COMPLETE);
    // Only the test holds the callback of the last report: the manager let
    // go of it, and of the download behind it.
    CefRefPtr<CefDownloadItemCallback> last = m_client->TakeLastCallback(static_cast<uint32>(item.id));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->HasOneRef());
  }

  // Nothing of the ended downloads keeps their browser once it is closed.
  m_client->ForgetCallbacks();
  CefRefPtr<CefBrowser> browser = m_client->Browser();
  browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(PumpUntil([this]() { return m_client->Closed(); }));
  Settle();
  EXPECT_TRUE(browser->HasOneRef());
  // The entries stay listed.
  EXPECT_EQ(Manager()->Items().size(), sizeof(cases) / sizeof(cases[0]));
}

}  // namespace
