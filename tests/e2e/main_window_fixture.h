#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/net/local_service.h"
#include "tests/support/platform/temp_dir.h"

class CControlUI;
class MainDuiWnd;
class Pages;
class TabWnd;

// The local web service, started without mirrors: it is only the site the
// user visits and the web API.
void StartQuietService(LocalService* service);

// The program's main window with every part behind it, inside the test: its
// settings and data folder in the test's own folder, the web API on the
// local service, the engine running; the main loop's work runs in Run.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The main loop's work until |done| holds, or the quit message comes; the
  // generous time-out only keeps a failure from hanging.
  bool Run(const std::function<bool()>& done);
  // The main loop's work that is queued now.
  void PumpPending();
  // A left click at a client point of the main window, or on the middle of
  // a control, through the loop as the mouse's messages come.
  void ClickAt(POINT pt);
  void Click(CControlUI* control);
  void Click(const wchar_t* name);

  LocalService service;
  TempDir dir;
  std::unique_ptr<MainDuiWnd> wnd;
  TabWnd* strip = nullptr;
  Pages* pages = nullptr;
  HWND edit = nullptr;  // the address bar's edit window
  bool quit = false;
};
