// The main window as the download manager's delegate: the questions are the
// window's own skinned message box and the system's Save dialog owned by the
// window; and the work posted to the main thread, with which the manager
// asks them, runs in the window's loops, also while a question is open.

#include <string>
#include <vector>

#include "base/mainwndmsg.h"
#include "base/windowmessages.h"
#include "core/downloadmanager.h"
#include "core/page.h"
#include "tests/support/base/fake_system.h"
#include "tests/support/components/loop_script.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

using MainWndDownloadsTest = MainWndDialogTest;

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

// Whether |upper| lies above |lower| in the z-order of the top-level windows.
bool Above(HWND upper, HWND lower) {
  for (HWND next = ::GetWindow(upper, GW_HWNDNEXT); next; next = ::GetWindow(next, GW_HWNDNEXT)) {
    if (next == lower) return true;
  }
  return false;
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
  // The window answers the download's questions, as the application sets
  // it up.
  DownloadManager* manager = DownloadManager::GetInstance();
  manager->SetDelegate(m_wnd.get());

  HWND downloads = nullptr;
  HWND owner = reinterpret_cast<HWND>(1), parent = reinterpret_cast<HWND>(1);
  bool visible = false, inFront = false, atItsCentre = false, hasFocus = false;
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
    HWND focus = ::GetFocus();
    hasFocus = focus == dialog || ::IsChild(dialog, focus);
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
  manager->SetDelegate(nullptr);
  for (const DownloadItem& item : manager->Items()) manager->RemoveById(item.id);
  ASSERT_NE(downloads, nullptr);
  // No parent and no owner, in front of the topmost main window, where the
  // user sees it, with the keyboard.
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(parent, nullptr);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(inFront);
  EXPECT_TRUE(atItsCentre);
  EXPECT_TRUE(hasFocus);
  // Wholly on the monitor, although the download button lies above it.
  EXPECT_GE(place.top, monitor.rcMonitor.top);
  EXPECT_LE(place.bottom, monitor.rcMonitor.bottom);
  EXPECT_GE(place.left, monitor.rcMonitor.left);
  EXPECT_LE(place.right, monitor.rcMonitor.right);
  EXPECT_LE(ScreenRect(L"download_btn").bottom, monitor.rcMonitor.top);
  EXPECT_TRUE(m_wnd->IsFullScreen());
}

}  // namespace
