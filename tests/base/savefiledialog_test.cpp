#include "base/savefiledialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/base/fake_system.h"

namespace {

// Every Save dialog leaves the current folder alone and refuses a folder
// that does not exist, whatever else its caller asks for; the caller's
// owner, filter, extension and starting name reach the dialog as given.
TEST(SaveFileDialogTest, EveryDialogKeepsTheFolderAndNeedsAnExistingPath) {
  struct Case {
    const wchar_t* filter;
    const wchar_t* extension;
    DWORD flags;
    std::wstring joinedFilter;
  } cases[] = {
      {L"All Files\0*.*\0", nullptr, 0, L"All Files|*.*"},
      {L"All Files\0*.*\0", nullptr, OFN_OVERWRITEPROMPT, L"All Files|*.*"},
      {L"Html Files(.html)\0*.html\0All Files\0*.*\0", L".html", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
       L"Html Files(.html)|*.html|All Files|*.*"},
  };
  for (const Case& c : cases) {
    FakeSystem system;
    system.saveAnswer = L"C:\\chosen\\file.bin";
    SaveFileRequest request;
    request.owner = reinterpret_cast<HWND>(0x1234);
    request.suggestedName = L"报告.pdf";
    request.filter = c.filter;
    request.defaultExtension = c.extension;
    request.flags = c.flags;
    EXPECT_EQ(L"C:\\chosen\\file.bin", ChooseSaveFile(request));
    auto dialogs = system.SaveDialogs();
    ASSERT_EQ(1u, dialogs.size());
    EXPECT_EQ(c.flags | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST, dialogs[0].flags);
    EXPECT_EQ(request.owner, dialogs[0].owner);
    EXPECT_EQ(c.joinedFilter, dialogs[0].filter);
    EXPECT_EQ(L"报告.pdf", dialogs[0].suggestedName);
    EXPECT_EQ(c.extension ? c.extension : L"", dialogs[0].defaultExtension);
  }
}

TEST(SaveFileDialogTest, ACancelledDialogAndAnOverlongNameAnswerEmptyOrCut) {
  FakeSystem system;
  SaveFileRequest request;
  EXPECT_EQ(L"", ChooseSaveFile(request));

  // A suggested name longer than the dialog's buffer starts it cut to fit.
  request.suggestedName = std::wstring(400, L'a');
  ChooseSaveFile(request);
  auto dialogs = system.SaveDialogs();
  ASSERT_EQ(2u, dialogs.size());
  EXPECT_EQ(std::wstring(MAX_PATH - 1, L'a'), dialogs[1].suggestedName);
}

}  // namespace
