// The main window as the download manager's delegate: the questions are the
// window's own skinned message box and the system's Save dialog owned by the
// window; and the work posted to the main thread, with which the manager
// asks them, runs in the window's loops, also while a question is open.

#include <string>
#include <vector>

#include "base/mainwndmsg.h"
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

}  // namespace
