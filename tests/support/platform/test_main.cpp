#include <gtest/gtest.h>
#include <windows.h>

// The test executables run under Wine without anyone to click a dialog:
// failures must never show an error box.
int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
