// The downloads window against the real download manager: rows by id while
// downloads come and go, the clear action, the self-closing timer, the
// finished rows' buttons and the texts of a row.

#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/config.h"
#include "base/languagemanager.h"
#include "core/downloadmanager.h"
#include "data/database.h"
#include "platform/duilib/UIlib.h"
#include "tests/support/base/fake_system.h"
#include "tests/support/core/recording_download_delegate.h"
#include "tests/support/platform/temp_dir.h"
#include "views/dialogs.h"

namespace {

std::wstring Text(const wchar_t* key) {
  return LanguageManager::Instance()->GetString(key);
}

// Dispatches messages (through the kit, as the modal loop does) until
// |done| holds; false when it does not within a generous time.
bool Pump(const std::function<bool()>& done) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!CPaintManagerUI::TranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    if (done()) return true;
    if (GetTickCount() - start > 20000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Dispatches what is queued now.
void PumpPending() {
  Pump([]() { return true; });
}

// The open window as a test drives it.
class OpenWindow {
 public:
  explicit OpenWindow(CWindowWnd* window) : m_window(dynamic_cast<WindowImplBase*>(window)) {}

  HWND Handle() const { return m_window->GetHWND(); }
  bool IsOpen() const { return IsWindow(Handle()) != FALSE; }
  CPaintManagerUI* Manager() const { return m_window->GetManager(); }
  CControlUI* Find(const wchar_t* name) const { return Manager()->FindControl(name); }
  CContainerUI* List() const {
    CControlUI* list = Find(L"download_list");
    return list ? static_cast<CContainerUI*>(list->GetInterface(L"Container")) : nullptr;
  }
  std::vector<CControlUI*> Rows() const {
    std::vector<CControlUI*> rows;
    for (int i = 0; i < List()->GetCount(); ++i) rows.push_back(List()->GetItemAt(i));
    return rows;
  }
  // The ids of the rows, top to bottom.
  std::vector<int64_t> RowIds() const {
    std::vector<int64_t> ids;
    for (CControlUI* row : Rows()) ids.push_back(static_cast<int64_t>(static_cast<uint32_t>(row->GetTag())));
    return ids;
  }
  CControlUI* Row(int64_t id) const {
    for (CControlUI* row : Rows())
      if (static_cast<int64_t>(static_cast<uint32_t>(row->GetTag())) == id) return row;
    return nullptr;
  }
  CControlUI* In(int64_t id, const wchar_t* name) const {
    CControlUI* row = Row(id);
    return row ? Manager()->FindSubControlByName(row, name) : nullptr;
  }
  std::wstring TextIn(int64_t id, const wchar_t* name) const {
    CControlUI* control = In(id, name);
    return control ? control->GetText() : L"<none>";
  }
  void Click(CControlUI* control) { Manager()->SendNotify(control, L"click"); }

 private:
  WindowImplBase* m_window;
};

class DownloadWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
    CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);
    Config::Instance()->Set(L"app/lang", CPaintManagerUI::GetInstancePath() + L"lang\\");
    Config::Instance()->Set(L"appdata/cache", m_dir.Path());
    ASSERT_EQ(0, Database::Instance()->Open(m_dir.File(L"zr.dat")));
    ASSERT_EQ(0, Database::Instance()->Migrate());
  }
  void TearDown() override {
    SetDialogRunnerForTesting(nullptr);
    DownloadManager::GetInstance()->SetDelegate(nullptr);
    Database::Instance()->Open(L":memory:");
  }

  // The process-wide manager, asking its questions of |m_questions|; the
  // shell it opens files with is |m_system|'s.
  DownloadManager* Downloads() {
    DownloadManager* manager = DownloadManager::GetInstance();
    manager->SetDelegate(&m_questions);
    return manager;
  }
  // The texts of the messages the manager showed.
  std::vector<std::wstring> Messages() {
    std::vector<std::wstring> texts;
    for (const RecordingDownloadDelegate::Confirmation& shown : m_questions.Confirmations())
      texts.push_back(shown.text);
    return texts;
  }

  // Opens the window as the main window does and hands it to |drive| once
  // it has laid itself out; the window stays as |drive| leaves it.
  void Open(bool autoClose, const std::function<void(OpenWindow&)>& drive) {
    bool ran = false;
    SetDialogRunnerForTesting([&](CWindowWnd* dialog, bool) -> UINT {
      OpenWindow window(dialog);
      // Shown without taking the focus: under Wine without a window
      // manager, the focus is never lost again.
      ::ShowWindow(window.Handle(), SW_SHOWNOACTIVATE);
      ::UpdateWindow(window.Handle());
      // Its top-right corner lies at the point it was opened at.
      RECT placed = {};
      ::GetWindowRect(window.Handle(), &placed);
      EXPECT_EQ(700, placed.right);
      EXPECT_EQ(80, placed.top);
      drive(window);
      ran = true;
      return 0;
    });
    ShowDownloadWnd(POINT{700, 80}, autoClose);
    EXPECT_TRUE(ran);
  }

  // A finished download with its file in place.
  int64_t AddComplete(int64_t id, const std::wstring& name) {
    std::wstring path = m_dir.File(name);
    EXPECT_TRUE(WriteFileBytes(path + L".tmp", "bytes of " + std::to_string(id)));
    Downloads()->Start(id, Address(id), path + L".tmp", path, name);
    Downloads()->Update(id, DOWNLOAD_COMPLETE, Address(id), 0, 10, 10);
    return id;
  }
  int64_t AddRunning(int64_t id, const std::wstring& name, int64_t received = 10, int64_t total = 100) {
    std::wstring path = m_dir.File(name);
    Downloads()->Start(id, Address(id), path + L".tmp", path, name);
    Downloads()->Update(id, DOWNLOAD_RUNNING, Address(id), 5, received, total);
    return id;
  }
  int64_t AddCancelled(int64_t id, const std::wstring& name) {
    AddRunning(id, name);
    Downloads()->Cancel(id);
    return id;
  }
  static std::wstring Address(int64_t id) { return L"http://127.0.0.1:9/files/" + std::to_wstring(id); }

  TempDir m_dir;
  RecordingDownloadDelegate m_questions;
  FakeSystem m_system;
};

TEST_F(DownloadWndTest, RowsFollowTheDownloadsByIdWhileTheWindowIsOpen) {
  // Two entries of an earlier run, stored newest last.
  for (const wchar_t* name : {L"older.bin", L"newer.bin"}) {
    DownloadItem row;
    row.url = std::wstring(L"http://127.0.0.1:9/stored/") + name;
    row.path = m_dir.File(name);
    row.name = name;
    row.status = DOWNLOAD_COMPLETE;
    ASSERT_EQ(0, Database::Instance()->SaveDownload(&row));
  }
  AddComplete(11, L"a.bin");
  AddRunning(12, L"b.bin");

  Open(false, [&](OpenWindow& window) {
    // This run's downloads newest first, then the earlier run's oldest first.
    ASSERT_EQ(window.RowIds(), (std::vector<int64_t>{12, 11, 2147483646, 2147483647}));
    EXPECT_EQ(window.Row(12)->GetName(), L"running");
    EXPECT_EQ(window.Row(11)->GetName(), L"stop");
    CControlUI* rowB = window.Row(12);

    // A download starts while the window is open; its name is shown as it
    // is, quotes and all.
    const std::wstring odd = L"c\" textcolor=\"#FFFF0000.bin";
    AddRunning(13, odd);
    ASSERT_TRUE(Pump([&]() { return window.RowIds().size() == 5; }));
    EXPECT_EQ(window.RowIds(), (std::vector<int64_t>{13, 12, 11, 2147483646, 2147483647}));
    EXPECT_EQ(window.Row(12), rowB) << "the row of a download stays its row";
    EXPECT_EQ(window.TextIn(13, L"filename"), odd);
    EXPECT_EQ(window.TextIn(13, L"fileurl"), Address(13));

    // Progress reported on another thread reaches only its own row.
    std::wstring statusC = window.TextIn(13, L"status");
    std::thread engine([&]() { Downloads()->Update(12, DOWNLOAD_RUNNING, Address(12), 0, 50, 100); });
    engine.join();
    ASSERT_TRUE(Pump([&]() {
      CControlUI* bar = window.In(12, L"progress");
      return bar && static_cast<CProgressUI*>(bar)->GetValue() == 50;
    }));
    EXPECT_EQ(window.TextIn(13, L"status"), statusC);

    // A download that ends gets a finished row in its place; one removed
    // loses its row.
    Downloads()->Cancel(12);
    Downloads()->RemoveById(11);
    ASSERT_TRUE(Pump([&]() { return window.RowIds().size() == 4; }));
    EXPECT_EQ(window.RowIds(), (std::vector<int64_t>{13, 12, 2147483646, 2147483647}));
    EXPECT_EQ(window.Row(12)->GetName(), L"stop");
  });
}

TEST_F(DownloadWndTest, ClearRemovesFinishedEntriesAndTheirFilesOnlyWhenAsked) {
  for (bool deleteFiles : {false, true}) {
    SCOPED_TRACE(deleteFiles ? "files deleted" : "files kept");
    int64_t base = deleteFiles ? 100 : 200;
    std::wstring suffix = std::to_wstring(base);
    int64_t done = AddComplete(base + 1, L"done" + suffix + L".bin");
    int64_t cancelled = AddCancelled(base + 2, L"cancelled" + suffix + L".bin");
    int64_t running = AddRunning(base + 3, L"running" + suffix + L".bin");
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"running" + suffix + L".bin.tmp"), "partial"));
    Open(false, [&](OpenWindow& window) {
      COptionUI* check = static_cast<COptionUI*>(window.Find(L"deletefile_check"));
      ASSERT_NE(check, nullptr);
      check->Selected(deleteFiles);
      window.Click(window.Find(L"download/clearbtn"));
      EXPECT_EQ(window.RowIds(), std::vector<int64_t>{running});
      EXPECT_TRUE(window.IsOpen());
    });
    std::vector<DownloadItem> items = Downloads()->Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, running);
    std::vector<DownloadItem*> rows;
    Database::Instance()->LoadDownloads(&rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->url, Address(running));
    for (DownloadItem* row : rows) delete row;
    EXPECT_EQ(FileExists(m_dir.File(L"done" + suffix + L".bin")), !deleteFiles);
    EXPECT_TRUE(FileExists(m_dir.File(L"running" + suffix + L".bin.tmp")));
    (void)done;
    (void)cancelled;
    Downloads()->RemoveById(running);
  }
}

TEST_F(DownloadWndTest, OnlyItsOwnTimerClosesTheWindow) {
  Open(false, [&](OpenWindow& window) {
    // Timers of the kit's controls reach the window too.
    PostMessageW(window.Handle(), WM_TIMER, 0x1000, 0);
    PostMessageW(window.Handle(), WM_TIMER, 2, 0);
    PumpPending();
    EXPECT_TRUE(window.IsOpen());
  });
  Open(true, [&](OpenWindow& window) {
    ASSERT_TRUE(Pump([&]() { return !window.IsOpen(); })) << "the self-closing window stayed";
    // Closed, though not yet gone: it has left the manager, which tells it
    // nothing more. (Told, a window without a handle would post its note to
    // this thread as a message for no window.)
    MSG msg;
    while (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) {
    }
    AddRunning(2, L"closing.bin");
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE))
        << "the closed window was told of a change: message " << msg.message;
  });
  // The closed window no longer listens: changes after it are harmless.
  AddRunning(1, L"after.bin");
  PumpPending();
}

TEST_F(DownloadWndTest, FinishedRowsButtonsActOnTheirFile) {
  int64_t done = AddComplete(1, L"done.bin");
  int64_t other = AddComplete(2, L"other.bin");
  int64_t cancelled = AddCancelled(3, L"cancelled.bin");
  std::wstring path = m_dir.File(L"done.bin");
  Open(false, [&](OpenWindow& window) {
    EXPECT_EQ(window.TextIn(done, L"dlopendir_btn"), Text(L"download/showfile"));
    EXPECT_EQ(window.TextIn(done, L"dlexecfile_btn"), Text(L"download/execfile"));
    EXPECT_EQ(window.TextIn(done, L"dldelfile_btn"), Text(L"download/delfile"));
    // A cancelled download offers only an invisible button that does nothing.
    EXPECT_EQ(window.In(cancelled, L"dlopendir_btn"), nullptr);
    CControlUI* idle = window.In(cancelled, L"dldownload_btn");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->GetText(), L"");
    EXPECT_EQ(idle->GetFixedWidth(), 1);
    window.Click(idle);
    EXPECT_TRUE(window.IsOpen());
    EXPECT_TRUE(m_system.ShellCalls().empty());

    window.Click(window.In(done, L"dlopendir_btn"));
    ASSERT_TRUE(Pump([&]() { return !window.IsOpen(); }));
  });
  std::vector<FakeSystem::ShellCall> shell = m_system.ShellCalls();
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_EQ(shell[0].verb, L"open");
  EXPECT_EQ(shell[0].file, L"explorer.exe");
  EXPECT_EQ(shell[0].parameters, L"/select,\"" + path + L"\"");
  EXPECT_EQ(shell[0].owner, nullptr);
  EXPECT_EQ(shell[0].show, SW_SHOWNORMAL);

  Open(false, [&](OpenWindow& window) {
    window.Click(window.In(done, L"dlexecfile_btn"));
    ASSERT_TRUE(Pump([&]() { return !window.IsOpen(); }));
  });
  shell = m_system.ShellCalls();
  ASSERT_EQ(shell.size(), 2u);
  EXPECT_EQ(shell[1].verb, L"open");
  EXPECT_EQ(shell[1].file, path);
  EXPECT_EQ(shell[1].parameters, L"");
  EXPECT_EQ(shell[1].show, SW_SHOWNORMAL);

  // The file is gone: the message says so, and nothing is opened.
  ASSERT_TRUE(DeleteFileW(path.c_str()));
  Open(false, [&](OpenWindow& window) {
    window.Click(window.In(done, L"dlexecfile_btn"));
    ASSERT_TRUE(Pump([&]() { return !window.IsOpen(); }));
  });
  EXPECT_EQ(m_system.ShellCalls().size(), 2u);
  EXPECT_EQ(Messages(),
            std::vector<std::wstring>{Text(L"download/file_") + path + Text(L"download/_notexists")});
  for (const RecordingDownloadDelegate::Confirmation& shown : m_questions.Confirmations())
    EXPECT_FALSE(shown.showCancel);

  // Delete: the file and the entry go.
  Open(false, [&](OpenWindow& window) {
    window.Click(window.In(other, L"dldelfile_btn"));
    ASSERT_TRUE(Pump([&]() { return !window.IsOpen(); }));
  });
  EXPECT_FALSE(FileExists(m_dir.File(L"other.bin")));
  for (const DownloadItem& item : Downloads()->Items()) EXPECT_NE(item.id, other);
}

TEST_F(DownloadWndTest, RowTextsShowSizesSpeedAndState) {
  const int64_t kGB = 1073741824;
  struct Case {
    int status;
    int64_t speed, received, total;
    // With "%S" for the separator, "%T" for the "total" text and "%P" for
    // the paused mark.
    std::wstring status_text;
    int percent;
  };
  // clang-format off
  const std::vector<Case> cases = {
    {DOWNLOAD_RUNNING, 0,    1024,        1024,        L"0 B/s - 1024 B%S%T 1024 B",               100},
    {DOWNLOAD_RUNNING, 1536, 1536,        3072,        L"1.50 KB/s - 1.50 KB%S%T 3.00 KB",         50},
    {DOWNLOAD_RUNNING, 0,    1572864,     6291456,     L"0 B/s - 1.50 MB%S%T 6.00 MB",             25},
    {DOWNLOAD_RUNNING, 2048, 1536 * kGB,  2048 * kGB,  L"2.00 KB/s - 1,536.00 GB%S%T 2,048.00 GB", 75},
    {DOWNLOAD_RUNNING, 100,  5000,        0,           L"100 B/s - 4.88 KB%S%T 0 B",               0},
    {DOWNLOAD_PAUSED,  0,    512,         2048,        L"0 B/s - 512 B%S%T 2.00 KB%P",             25},
  };
  // clang-format on
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    int64_t id = static_cast<int64_t>(i) + 1;
    Downloads()->Start(id, Address(id), m_dir.File(L"f.tmp"), m_dir.File(L"f"), L"f" + std::to_wstring(id));
    Downloads()->Update(id, c.status, Address(id), c.speed, c.received, c.total);
  }
  Open(false, [&](OpenWindow& window) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      int64_t id = static_cast<int64_t>(i) + 1;
      std::wstring expected = c.status_text;
      expected.replace(expected.find(L"%T"), 2, Text(L"download/total"));
      expected.replace(expected.find(L"%S"), 2, Text(L"download/sizeseparator"));
      size_t paused = expected.find(L"%P");
      if (paused != std::wstring::npos) expected.replace(paused, 2, Text(L"download/stopstatus"));
      EXPECT_EQ(window.TextIn(id, L"status"), expected) << i;
      CControlUI* bar = window.In(id, L"progress");
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(static_cast<CProgressUI*>(bar)->GetValue(), c.percent) << i;
      EXPECT_EQ(window.TextIn(id, L"dlpause_btn"),
                Text(c.status == DOWNLOAD_PAUSED ? L"download/continue" : L"download/pause"))
          << i;
      EXPECT_EQ(window.TextIn(id, L"dlcancel_btn"), Text(L"download/cancel"));
    }
    // The pause button asks for a pause, then for the download to go on.
    window.Click(window.In(1, L"dlpause_btn"));
    ASSERT_TRUE(Pump([&]() { return window.TextIn(1, L"dlpause_btn") == Text(L"download/continue"); }));
    EXPECT_NE(window.TextIn(1, L"status").find(Text(L"download/stopstatus")), std::wstring::npos);
    window.Click(window.In(1, L"dlpause_btn"));
    ASSERT_TRUE(Pump([&]() { return window.TextIn(1, L"dlpause_btn") == Text(L"download/pause"); }));
    // Cancel turns the row into a finished one.
    window.Click(window.In(2, L"dlcancel_btn"));
    ASSERT_TRUE(Pump([&]() { return window.Row(2) && window.Row(2)->GetName() == L"stop"; }));
  });
  // The window's texts come from the language files.
  Open(false, [&](OpenWindow& window) {
    for (const wchar_t* name :
         {L"download/total", L"download/pause", L"download/cancel", L"download/showfile"}) {
      ASSERT_NE(window.Find(name), nullptr) << name;
      EXPECT_EQ(window.Find(name)->GetText(), Text(name));
    }
  });
}

}  // namespace
