// The main window as the download manager's delegate: the questions are the
// window's own skinned message box and the system's Save dialog owned by the
// window; and the work posted to the main thread, with which the manager
// asks them, runs in the window's loops, also while a question is open. The
// downloads window that opens by itself on a started download leaves the
// keyboard where it is; the downloads window never reports a file it could
// not delete as gone.

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "base/windowmessages.h"
#include "core/downloadmanager.h"
#include "core/page.h"
#include "tests/support/base/fake_system.h"
#include "tests/support/components/loop_script.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

// A shown top-level window of this thread of the window class |className|;
// null when there is none.
HWND ShownWindow(const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    HWND found;
  } search = {className, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t name[64] = {};
        if (!::IsWindowVisible(window) || !::GetClassNameW(window, name, 64) ||
            wcscmp(name, s->className) != 0)
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Whether the driver runs the loop of a window of the class |className|.
bool Runs(const DialogDriver& driver, const wchar_t* className) {
  wchar_t name[64] = {};
  HWND window = driver.DialogHwnd();
  return window && ::IsWindowVisible(window) && ::GetClassNameW(window, name, 64) &&
         wcscmp(name, className) == 0;
}

// Whether |window| or one of its children has the keyboard focus.
bool HasFocus(HWND window) {
  HWND focus = ::GetFocus();
  return window && focus && (focus == window || ::IsChild(window, focus));
}

std::wstring TextOf(HWND window) {
  wchar_t text[MAX_PATH] = {};
  ::GetWindowTextW(window, text, MAX_PATH);
  return text;
}

// A Save dialog's answer: |path| chosen.
bool Choose(OPENFILENAMEW* request, const std::wstring& path) {
  if (path.size() >= request->nMaxFile) return false;
  path.copy(request->lpstrFile, path.size());
  request->lpstrFile[path.size()] = L'\0';
  return true;
}

class MainWndDownloadsTest : public MainWndDialogTest {
 protected:
  void SetUp() override {
    MainWndDialogTest::SetUp();
    if (HasFatalFailure()) return;
    // The window answers the download's questions, as the application sets
    // it up, and the list starts empty.
    m_manager = DownloadManager::GetInstance();
    m_manager->SetDelegate(m_wnd.get());
    RemoveAll();
    m_firstUrl = m_service.Url(L"files/pattern?size=200000");
  }
  void TearDown() override {
    if (m_manager) {
      m_manager->SetDelegate(nullptr);
      RemoveAll();
    }
    MainWndDialogTest::TearDown();
  }
  void RemoveAll() {
    for (const DownloadItem& item : m_manager->Items()) m_manager->RemoveById(item.id);
  }
  // A download of an earlier run, complete, its file |name| in the test's
  // folder; its id.
  int64_t AddComplete(int64_t id, const std::wstring& url, const std::wstring& name) {
    std::wstring path = m_dir.File(name);
    EXPECT_TRUE(WriteFileBytes(path + L".tmp", "earlier bytes"));
    m_manager->Start(id, url, path + L".tmp", path, name);
    m_manager->Update(id, DOWNLOAD_COMPLETE, url, 0, 13, 13);
    EXPECT_TRUE(FileExists(path));
    return id;
  }
  // Waits until the items of |urls| are complete, each in its file.
  bool WaitComplete(const std::vector<std::pair<std::wstring, std::wstring>>& urlsAndFiles) {
    return PumpUntil([&] {
      for (const auto& wanted : urlsAndFiles) {
        bool done = false;
        for (const DownloadItem& item : m_manager->Items())
          done = done || (item.url == wanted.first && item.status == DOWNLOAD_COMPLETE &&
                          item.path == wanted.second && FileExists(wanted.second));
        if (!done) return false;
      }
      return true;
    });
  }
  // The button |name| of the row of download |id| in the running
  // downloads window, laid out; null when there is none.
  CControlUI* RowButton(int64_t id, const wchar_t* name) {
    CControlUI* list = m_dialog.Shown(L"download_list");
    CContainerUI* rows = list ? static_cast<CContainerUI*>(list->GetInterface(L"Container")) : nullptr;
    for (int i = 0; rows && i < rows->GetCount(); ++i) {
      CControlUI* row = rows->GetItemAt(i);
      if (static_cast<int64_t>(static_cast<uint32_t>(row->GetTag())) == id)
        return m_dialog.Dialog()->GetManager()->FindSubControlByName(row, name);
    }
    return nullptr;
  }
  // Two offers that come together, as two links clicked one after the
  // other: the first page's, of m_firstUrl, is saved to m_firstFile; the
  // other page's, of |nextUrl|, is offered while the first one's Save dialog
  // is open, and |nextSave| answers its own Save dialogs. False when the
  // pages could not be opened.
  bool OfferTwo(const std::wstring& nextUrl, std::function<bool(OPENFILENAMEW*)> nextSave) {
    Page* first = OpenPage("first");
    Page* second = OpenPage("second");
    if (!first || !second) return false;
    m_system.onSaveDialog = [this, second, nextUrl, nextSave](OPENFILENAMEW* request) {
      if (++m_saveDialogs > 1) return nextSave(request);
      second->Navigate(nextUrl);
      EXPECT_TRUE(PumpUntil([&] { return m_manager->WaitingOffersForTesting() == 1; }));
      return Choose(request, m_firstFile);
    };
    return first->Navigate(m_firstUrl) == 0;
  }
  // Whether a shown window of the class |holderClass| and the downloads
  // window are both up; then whether the keyboard stayed with the first
  // (|holderKept|) or went to the second (|downloadsTook|).
  static bool BothShown(const wchar_t* holderClass, HWND* holder, HWND* downloads, bool* holderKept,
                        bool* downloadsTook) {
    *holder = ShownWindow(holderClass);
    *downloads = ShownWindow(L"ZRDownloadWnd");
    if (!*holder || !*downloads) return false;
    *holderKept = HasFocus(*holder) && ::GetActiveWindow() == *holder;
    *downloadsTook = HasFocus(*downloads) || ::GetActiveWindow() == *downloads;
    return true;
  }
  std::vector<int64_t> Listed() {
    std::vector<int64_t> ids;
    for (const DownloadItem& item : m_manager->Items()) ids.push_back(item.id);
    return ids;
  }

  DownloadManager* m_manager = nullptr;
  std::wstring m_firstUrl;  // the service's, once it runs
  std::wstring m_firstFile = m_dir.File(L"first.bin");
  int m_saveDialogs = 0;
};

TEST_F(MainWndDownloadsTest, TheTargetIsChosenInTheSystemsSaveDialogOwnedByTheWindow) {
  FakeSystem system;
  struct Case {
    const char* what;
    std::wstring answer;  // empty: the user cancels
  };
  const Case cases[] = {
      {"chosen", m_dir.File(L"kept report.pdf")},
      {"cancelled", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    system.Clear();
    system.saveAnswer = c.answer;
    EXPECT_EQ(m_wnd->ChooseTarget(L"report.pdf"), c.answer);
    std::vector<FakeSystem::SaveDialog> dialogs = system.SaveDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].owner, Hwnd());
    // Any file; replacing one that is there is asked first.
    EXPECT_EQ(dialogs[0].flags, DWORD{OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST});
    EXPECT_EQ(dialogs[0].filter, L"All Files|*.*");
    EXPECT_EQ(dialogs[0].suggestedName, L"report.pdf");
    EXPECT_EQ(dialogs[0].defaultExtension, L"");
  }
  EXPECT_TRUE(system.Messages().empty());
  EXPECT_TRUE(m_dialogs.empty());
}

TEST_F(MainWndDownloadsTest, QuestionsAreTheWindowsSkinnedMessageBox) {
  struct Case {
    const char* what;
    bool showCancel;
    const wchar_t* button;  // null: Escape
    bool answer;
  };
  const Case cases[] = {
      {"a question confirmed", true, L"ensure_btn", true},
      {"a question cancelled", true, L"cancel_btn_btn", false},
      {"a question left with Escape", true, nullptr, false},
      {"a message confirmed", false, L"ensure_btn", true},
      {"a message left with Escape", false, nullptr, false},
  };
  const std::wstring text = L"Replace the earlier download of this address?";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_dialogs.clear();
    bool cancelShown = false;
    std::wstring shownText;
    LoopScript script(
        {[&] {
           CControlUI* message = m_dialog.Shown(L"message");
           if (!m_dialog.Shown(L"ensure_btn") || !message) return false;
           cancelShown = m_dialog.Shown(L"cancel_btn_btn") != nullptr;
           shownText = message->GetText();
           return true;
         },
         [&] { return c.button ? m_dialog.Click(c.button) : m_dialog.Key(VK_ESCAPE, true, true); }});
    EXPECT_EQ(m_wnd->Confirm(text, c.showCancel), c.answer);
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].type, "CMessageBox");
    EXPECT_EQ(m_dialogs[0].owner, Hwnd());
    EXPECT_EQ(shownText, text);
    EXPECT_EQ(cancelShown, c.showCancel);
  }
}

TEST_F(MainWndDownloadsTest, PostedWorkRunsOnceInTheWindowAlsoWhileAQuestionIsOpen) {
  const DWORD mainThread = GetCurrentThreadId();
  std::vector<DWORD> runs;
  auto work = [&runs] { runs.push_back(GetCurrentThreadId()); };

  // The window's own loop.
  ASSERT_TRUE(PostToMainThread(work));
  EXPECT_TRUE(runs.empty());
  ASSERT_TRUE(PumpUntil([&] { return runs.size() == 1; }));

  // The loop of a question the window shows: the work runs before the
  // question is answered.
  bool openWhileRun = false;
  LoopScript script({[&] { return m_dialog.Shown(L"ensure_btn") != nullptr; },
                     [&] {
                       return PostToMainThread([&] {
                         work();
                         openWhileRun = IsWindowVisible(m_dialog.DialogHwnd()) != FALSE;
                       });
                     },
                     [&] { return runs.size() == 2; }, [&] { return m_dialog.Click(L"ensure_btn"); }});
  EXPECT_TRUE(m_wnd->Confirm(L"Downloading", false));
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(openWhileRun);

  PumpPending();
  ASSERT_EQ(runs.size(), 2u);
  for (DWORD thread : runs) EXPECT_EQ(thread, mainThread);
}

TEST_F(MainWndDownloadsTest, ADownloadStartedInFullScreenShowsItsWindowInFrontOfTheMainWindow) {
  Page* page = OpenPage("links");
  ASSERT_NE(page, nullptr);
  SendMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(ID_TOGGLE_FULLSCREEN, COMMAND_NOTIFY_CODE), 0);
  PumpPending();
  ASSERT_TRUE(m_wnd->IsFullScreen());
  ASSERT_TRUE(GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(Hwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
  m_system.saveAnswer = m_dir.File(L"saved.bin");
  DownloadManager* manager = m_manager;

  HWND downloads = nullptr;
  HWND owner = reinterpret_cast<HWND>(1), parent = reinterpret_cast<HWND>(1);
  bool visible = false, inFront = false, atItsCentre = false, hadFocus = true, mainKeptFocus = false;
  bool clickGaveFocus = false, openAfterClick = false;
  RECT place = {};
  LoopScript script({[&] {
    HWND dialog = m_dialog.DialogHwnd();
    wchar_t name[64] = {};
    if (!dialog || !::GetClassNameW(dialog, name, 64) || std::wstring(name) != L"ZRDownloadWnd" ||
        !::IsWindowVisible(dialog))
      return false;
    downloads = dialog;
    owner = ::GetWindow(dialog, GW_OWNER);
    parent = ::GetParent(dialog);
    visible = true;
    inFront = Above(dialog, Hwnd());
    ::GetWindowRect(dialog, &place);
    POINT centre = {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    HWND hit = ::WindowFromPoint(centre);
    atItsCentre = hit == dialog || ::IsChild(dialog, hit);
    hadFocus = HasFocus(dialog) || ::GetActiveWindow() == dialog;
    mainKeptFocus = ::GetActiveWindow() == Hwnd();
    // A click on it activates it as usual, and it stays.
    if (!m_dialog.Click(L"download/download")) return false;
    clickGaveFocus = HasFocus(dialog) && ::GetActiveWindow() == dialog;
    openAfterClick = ::IsWindowVisible(dialog) != FALSE;
    return m_dialog.Click(L"cancel_btn");
  }});
  // As a click on a link does: the page goes to the address, and the answer
  // is a file.
  ASSERT_EQ(page->Navigate(m_service.Url(L"files/pattern?size=300000")), 0);
  EXPECT_TRUE(PumpUntil([&] { return script.Done() || script.Stalled(); }));

  EXPECT_TRUE(script.Done());
  // The download itself runs to its end before the window goes.
  EXPECT_TRUE(PumpUntil([&] {
    for (const DownloadItem& item : manager->Items()) {
      if (item.status == DOWNLOAD_RUNNING || item.status == DOWNLOAD_PAUSED) return false;
    }
    return true;
  }));
  ASSERT_NE(downloads, nullptr);
  // No parent and no owner, in front of the topmost main window, where the
  // user sees it. Opened by itself, it leaves the keyboard with the main
  // window until it is clicked.
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(parent, nullptr);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(inFront);
  EXPECT_TRUE(atItsCentre);
  EXPECT_FALSE(hadFocus);
  EXPECT_TRUE(mainKeptFocus);
  EXPECT_TRUE(clickGaveFocus);
  EXPECT_TRUE(openAfterClick);
  // Wholly on the monitor, although the download button lies above it.
  EXPECT_GE(place.top, monitor.rcMonitor.top);
  EXPECT_LE(place.bottom, monitor.rcMonitor.bottom);
  EXPECT_GE(place.left, monitor.rcMonitor.left);
  EXPECT_LE(place.right, monitor.rcMonitor.right);
  EXPECT_LE(ScreenRect(L"download_btn").bottom, monitor.rcMonitor.top);
  EXPECT_TRUE(m_wnd->IsFullScreen());
}

// Two offers come together; the second is of an address downloaded before.
// The downloads window that the first one's start opens comes up while the
// second one's "replace?" question is open: the question keeps the keyboard
// and stays open until it is answered, and its yes downloads the file again.
TEST_F(MainWndDownloadsTest, TheNextOffersQuestionKeepsTheKeyboardWhenTheDownloadsWindowOpensByItself) {
  const std::wstring againUrl = m_service.Url(L"files/pattern?size=300000");
  const int64_t earlierId = 2000000001;
  AddComplete(earlierId, againUrl, L"earlier.bin");
  const std::wstring againFile = m_dir.File(L"again.bin");

  HWND box = nullptr, downloads = nullptr;
  bool boxKeptFocus = false, downloadsTookFocus = true, boxOutlivedIt = false;
  LoopScript script(
      {[&] { return BothShown(L"ZRMessageBox", &box, &downloads, &boxKeptFocus, &downloadsTookFocus); },
       // The downloads window closes itself.
       [&] { return !::IsWindow(downloads); },
       [&] {
         boxOutlivedIt = ::IsWindow(box) && ::IsWindowVisible(box);
         return boxOutlivedIt && Runs(m_dialog, L"ZRMessageBox") && m_dialog.Click(L"ensure_btn");
       }});
  ASSERT_TRUE(OfferTwo(againUrl, [&](OPENFILENAMEW* request) { return Choose(request, againFile); }));
  EXPECT_TRUE(PumpUntil([&] { return script.Done() || script.Stalled(); }));
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(boxKeptFocus);
  EXPECT_FALSE(downloadsTookFocus);
  EXPECT_TRUE(boxOutlivedIt);
  // Both downloads run to their end, the second into the file chosen after
  // the yes; the earlier entry of its address has gone.
  EXPECT_TRUE(WaitComplete({{m_firstUrl, m_firstFile}, {againUrl, againFile}}));
  EXPECT_EQ(m_saveDialogs, 2);
  for (const DownloadItem& item : m_manager->Items()) EXPECT_NE(item.id, earlierId);
  EXPECT_EQ(ReadFileBytes(againFile).size(), 300000u);
}

// Two new offers come together: the downloads window that the first one's
// start opens comes up while the second one's Save dialog is open; the
// dialog keeps the keyboard, and the name typed meanwhile is the one saved to.
TEST_F(MainWndDownloadsTest, TheNextOffersSaveDialogKeepsTheKeyboardWhenTheDownloadsWindowOpensByItself) {
  const std::wstring nextUrl = m_service.Url(L"files/pattern?size=250000");
  const std::wstring typedFile = m_dir.File(L"typed.bin");

  HWND save = nullptr, downloads = nullptr, typedInto = nullptr;
  bool saveKeptFocus = false, downloadsTookFocus = true;
  std::wstring nameAfter;
  LoopScript script({[&] {
                       if (!BothShown(L"#32770", &save, &downloads, &saveKeptFocus, &downloadsTookFocus))
                         return false;
                       // The user types a name: the keys go where the focus is.
                       typedInto = ::GetFocus();
                       ::SendMessageW(typedInto, EM_SETSEL, 0, -1);
                       for (wchar_t c : typedFile) ::SendMessageW(typedInto, WM_CHAR, c, 1);
                       return true;
                     },
                     [&] { return !::IsWindow(downloads); },
                     [&] {
                       nameAfter = ::IsChild(save, typedInto) ? TextOf(typedInto) : std::wstring();
                       // Saved only under the typed name: the suggested one
                       // would land in the current folder.
                       WPARAM button = nameAfter == typedFile ? IDOK : IDCANCEL;
                       ::PostMessageW(save, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                       return true;
                     }});
  // The system's own Save dialog for the second.
  ASSERT_TRUE(OfferTwo(nextUrl, [](OPENFILENAMEW* request) { return ::GetSaveFileNameW(request) != FALSE; }));
  EXPECT_TRUE(PumpUntil([&] { return script.Done() || script.Stalled(); }));
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(saveKeptFocus);
  EXPECT_FALSE(downloadsTookFocus);
  EXPECT_EQ(nameAfter, typedFile);
  EXPECT_TRUE(WaitComplete({{m_firstUrl, m_firstFile}, {nextUrl, typedFile}}));
  EXPECT_EQ(ReadFileBytes(typedFile).size(), 250000u);
}

// A file held open by another program without delete sharing: Delete and
// Clear with the files keep its row and say which file stayed, in a message
// of the downloads window's own, after which the window is still open with
// the keyboard; entries whose files went leave. A file already missing is no
// failure: Delete shows the file-missing message, its entry goes and the
// window closes as after any Delete.
TEST_F(MainWndDownloadsTest, AFileThatCannotBeDeletedKeepsItsRowAndTheWindowSaysWhich) {
  const std::wstring held = m_dir.File(L"held.bin"), gone = m_dir.File(L"gone.bin");
  int64_t heldId = AddComplete(2000000011, m_service.Url(L"files/pattern?size=11"), L"held.bin");
  int64_t goneId = AddComplete(2000000012, m_service.Url(L"files/pattern?size=12"), L"gone.bin");
  HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  const std::wstring said = LanguageManager::Instance()->GetString(L"download/file_not_deleted") + held;

  struct Seen {
    std::wstring text;
    HWND owner = nullptr;
    bool windowOpen = false;
  };
  HWND downloads = nullptr;
  Seen afterDelete, afterClear;
  bool focusBackAfterDelete = false, focusBackAfterClear = false;
  std::vector<int64_t> listedAfterDelete;
  // The message that stands now, its window still open behind it.
  auto see = [&](Seen* seen) {
    if (!Runs(m_dialog, L"ZRMessageBox")) return false;
    seen->text = m_dialog.Shown(L"message") ? m_dialog.Shown(L"message")->GetText() : L"";
    seen->owner = ::GetWindow(m_dialog.DialogHwnd(), GW_OWNER);
    seen->windowOpen = ::IsWindowVisible(downloads) != FALSE;
    return m_dialog.Click(L"ensure_btn");
  };
  LoopScript script({[&] {
                       if (!Runs(m_dialog, L"ZRDownloadWnd")) return false;
                       downloads = m_dialog.DialogHwnd();
                       return m_dialog.PostClickControl(RowButton(heldId, L"dldelfile_btn"));
                     },
                     [&] { return see(&afterDelete); },
                     [&] {
                       if (!Runs(m_dialog, L"ZRDownloadWnd")) return false;
                       focusBackAfterDelete = HasFocus(downloads);
                       listedAfterDelete = Listed();
                       // Clear, with the files.
                       return m_dialog.Click(L"deletefile_check") &&
                              m_dialog.PostClickControl(m_dialog.Shown(L"download/clearbtn"));
                     },
                     [&] { return see(&afterClear); },
                     [&] {
                       if (!Runs(m_dialog, L"ZRDownloadWnd")) return false;
                       focusBackAfterClear = HasFocus(downloads);
                       return m_dialog.Click(L"cancel_btn");
                     }});
  Click(L"download_btn");
  EXPECT_TRUE(PumpUntil([&] { return script.Done() || script.Stalled(); }));
  EXPECT_TRUE(script.Done());
  for (const Seen* seen : {&afterDelete, &afterClear}) {
    EXPECT_EQ(seen->text, said);
    EXPECT_EQ(seen->owner, downloads);
    EXPECT_TRUE(seen->windowOpen);
  }
  EXPECT_TRUE(focusBackAfterDelete);
  EXPECT_TRUE(focusBackAfterClear);
  EXPECT_EQ(listedAfterDelete, (std::vector<int64_t>{heldId, goneId}));
  EXPECT_EQ(Listed(), std::vector<int64_t>{heldId});
  EXPECT_TRUE(FileExists(held));
  EXPECT_FALSE(FileExists(gone));
  CloseHandle(handle);

  // The file is gone by the time Delete is clicked.
  ASSERT_TRUE(DeleteFileW(held.c_str()));
  Seen missing;
  bool closed = false;
  LoopScript again({[&] {
                      if (!Runs(m_dialog, L"ZRDownloadWnd")) return false;
                      downloads = m_dialog.DialogHwnd();
                      return m_dialog.PostClickControl(RowButton(heldId, L"dldelfile_btn"));
                    },
                    [&] { return see(&missing); }, [&] { return closed = !::IsWindow(downloads); }});
  Click(L"download_btn");
  EXPECT_TRUE(PumpUntil([&] { return again.Done() || again.Stalled(); }));
  EXPECT_TRUE(again.Done());
  EXPECT_EQ(missing.text, LanguageManager::Instance()->GetString(L"download/file_") + held +
                              LanguageManager::Instance()->GetString(L"download/_notexists"));
  EXPECT_EQ(missing.owner, Hwnd());
  EXPECT_TRUE(closed);
  EXPECT_TRUE(m_manager->Items().empty());
}

}  // namespace
