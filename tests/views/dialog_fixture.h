#pragma once

// The browser's dialogs as the user meets them: each runs its real modal
// loop on a window station of the test's own, with the shipped skin and
// language files and a favourites database in a temporary folder. The steps
// of a LoopScript act on the dialog from inside its loop (DialogDriver);
// RunDialog hands the running dialog to the fixture.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"
#include "tests/support/components/loop_script.h"
#include "tests/support/platform/temp_dir.h"
#include "tests/views/dialog_driver.h"

class DialogTest : public ::testing::Test, protected DialogDriver {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The language files: the shipped ones, or only the one of |id| (so that
  // it is the current language whatever the registry says).
  void UseLanguages(const wchar_t* onlyId = nullptr);

  TempDir m_dir;
  int m_dialogsRun = 0;
};
