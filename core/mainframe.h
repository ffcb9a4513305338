#pragma once

#include <windows.h>

#include <string>

// What the start-up needs of the browser's main window. The window itself
// lives in the views layer; the application object only sees this part of it.
class IMainFrame {
 public:
  virtual ~IMainFrame() = default;

  // Keeps one address for OpenStartPages; callable before the window exists.
  virtual int AddStartUrl(std::wstring url) = 0;
  // Creates the window from its layout.
  virtual void CreateFrame() = 0;
  // The accelerator table its modal loop translates.
  virtual void SetAccelerator(HACCEL accel) = 0;
  // Opens the kept addresses, each in a new tab, or the home page.
  virtual void OpenStartPages() = 0;
  // Runs the window's modal loop until the window is gone or WM_QUIT arrives.
  virtual UINT ShowModal(bool takeFocus) = 0;
};
