/*
 * Sets up and tears down the shared fixture for dialog tests. SetUp moves the test onto its
 * private desktop, loads the skin archive from the executable's folder, and opens and migrates a
 * database file in the temporary folder. It then routes every modal dialog through RunModal and
 * counts each one in m_dialogsRun. TearDown removes that runner and points the database back at
 * memory.
 */
#include "tests/views/dialog_fixture.h"

#include "base/config.h"
#include "base/sysutils.h"
#include "data/database.h"
#include "tests/support/platform/private_desktop.h"
#include "views/dialogs.h"

void DialogTest::SetUp() {
  ASSERT_TRUE(UsePrivateDesktop());
  CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
  CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);
  Config::Instance()->Set(L"appdata/cache", m_dir.Path());
  ASSERT_EQ(0, Database::Instance()->Open(m_dir.File(L"zr.dat")));
  ASSERT_EQ(0, Database::Instance()->Migrate());
  SetDialogRunnerForTesting([this](CWindowWnd* dialog, bool takeFocus) {
    ++m_dialogsRun;
    return RunModal(dialog, takeFocus);
  });
}

void DialogTest::TearDown() {
  SetDialogRunnerForTesting(nullptr);
  LoopScript::DrainStallQuit();
  // Moves the process-wide database off the file in m_dir, so later tests never act on this test's
  // file.
  Database::Instance()->Open(L":memory:");
}

void DialogTest::UseLanguages(const wchar_t* onlyId) {
  std::wstring shipped = GetExeFolder() + L"lang\\";
  if (!onlyId) {
    Config::Instance()->Set(L"app/lang", shipped);
    return;
  }
  // Copying into a private folder is what limits the choice: the manager can then find only this
  // one language file.
  std::wstring folder = m_dir.File(L"lang\\");
  ::CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring file = std::wstring(onlyId) + L".json";
  // FALSE lets an existing copy be overwritten, so calling this twice in one test does not fail
  // the assertion.
  ASSERT_TRUE(::CopyFileW((shipped + file).c_str(), (folder + file).c_str(), FALSE));
  Config::Instance()->Set(L"app/lang", folder);
}
