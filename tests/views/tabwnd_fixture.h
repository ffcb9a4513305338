#pragma once

// The tab strip and toolbar controller among real neighbours: a skinned
// window with the main window's strip, toolbar and body bar, the page
// collection, a SQLite file, the mirror list, and IE bodies that are real
// child windows of the body bar (TabWndEngineTest adds the engine).

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "components/cbodybar.h"
#include "core/tabcefbody.h"
#include "core/wb2base.h"
#include "tests/components/ui_host.h"
#include "tests/support/platform/temp_dir.h"
#include "views/tabwnd.h"

class CAddressEditUI;
class Page;
class Pages;

extern const wchar_t kTabWndNewPage[];
// The main window's caption, toolbar and body area in small.
extern const wchar_t kTabWndLayout[];

// An IE body whose window is a real child of the body bar (null: the window
// is not there yet). The page deletes it, and the window with it.
class TabWndTestIeBody : public TabIeBody {
 public:
  explicit TabWndTestIeBody(HWND window) : m_window(window) {}
  ~TabWndTestIeBody() override;
  HWND GetHWND() override { return m_window; }

 private:
  HWND m_window;
};

// A Chromium body whose browser window does not exist yet.
class TabWndTestCefBody : public TabCefBody {
 public:
  HWND GetHWND() override { return nullptr; }
};

class TabWndTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new IE page with a window of its own, made active.
  Page* OpenPage();
  // The engine reports a committed address of the page.
  void Visit(Page* page, const std::wstring& url);
  void AddMirror(int id, const std::string& source, const std::string& target);
  void SetMirrorSwitch(bool on);
  void AddFavorite(const std::wstring& url);

  // The favourites-bar commands the main window was sent, oldest first.
  std::vector<UINT> FavorBarCommands();
  std::wstring AddressText();
  bool Enabled(const wchar_t* name);
  bool Visible(const wchar_t* name);
  bool Shown(HWND window);
  // The engine windows of the open pages that are shown.
  std::vector<HWND> ShownBodies();
  HWND BodyWindow(Page* page);
  std::vector<Page*> BarPages();

  TempDir dir;
  CBodyBar bodyBar;
  UiHostWnd host{kTabWndLayout};
  TabWnd strip;
  Pages* pages = nullptr;
  CContainerUI* bar = nullptr;
  CAddressEditUI* addressEdit = nullptr;
  std::vector<Page*> opened;
};
