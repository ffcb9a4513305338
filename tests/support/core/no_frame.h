#pragma once

#include <windows.h>

#include <string>

#include "core/mainframe.h"

// A main window that is never made, for an application object whose steps
// need none (its shutdown).
class NoFrame : public IMainFrame {
 public:
  int AddStartUrl(std::wstring) override { return 0; }
  void CreateFrame() override {}
  void SetAccelerator(HACCEL) override {}
  void OpenStartPages() override {}
  UINT ShowModal(bool) override { return 0; }
};
