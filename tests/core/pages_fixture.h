#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/page.h"
#include "core/pages.h"
#include "core/pagesdelegate.h"
#include "core/tabcefbody.h"
#include "core/tabstrip.h"
#include "core/wb2base.h"
#include "platform/duilib/UIlib.h"
#include "tests/support/platform/temp_dir.h"

// The page model among real neighbours where they exist (settings, a SQLite
// file, the mirror list, the UI kit's controls) and recording stand-ins for
// the engine views, the tab strip controller and the rest of the browser.

// The new-tab page's address in these tests (the "newpage" setting).
extern const wchar_t kTestNewPage[];

// The image files a tab shows while its page has no favicon.
extern const wchar_t kDefaultIcon[];
extern const wchar_t kDefaultSelectedIcon[];

// A tab as the tab strip builds it: a horizontal layout with four options,
// each in its own group.
class FakeTab : public CHorizontalLayoutUI, public ITab {
 public:
  FakeTab();
  COptionUI* GetOption() override { return m_option; }
  COptionUI* GetIcon() override { return m_icon; }
  COptionUI* GetLabel() override { return m_label; }
  COptionUI* GetCloseBtn() override { return m_close; }
  CControlUI* GetControl() override { return this; }
  void SetDefaultIcon() override;

  int defaultIconResets = 0;

 private:
  COptionUI* m_option;
  COptionUI* m_icon;
  COptionUI* m_label;
  COptionUI* m_close;
};

// The tab strip controller: a real tab bar (ending with its add button) in
// a paint manager, and a log of what the pages asked of it.
class FakeTabStrip : public ITabStrip {
 public:
  FakeTabStrip();
  ~FakeTabStrip();

  ITab* CreateTab() override { return new FakeTab(); }
  void InsertTab(Page* page, int index) override;
  int RemoveTab(Page* page) override;
  void SelectTab(Page* page) override;
  CContainerUI* GetTabBar() override { return m_bar; }
  HWND GetBodyBarWindow() override { return m_bodyBar; }
  void OnListen(const TabWndListenData& data) override { heard.push_back(data); }

  CControlUI* AddButton() const { return m_add; }
  // The pages of the bar's tabs, in bar order (the add button and any other
  // item are left out).
  std::vector<Page*> BarPages(const std::vector<Page*>& known) const;

  std::vector<std::pair<std::wstring, Page*>> calls;  // "insert", "remove", "select"
  std::vector<TabWndListenData> heard;

 private:
  CPaintManagerUI m_manager;
  CHorizontalLayoutUI* m_bar;
  CButtonUI* m_add;
  HWND m_bodyBar;
};

// A Chromium body without a browser that records what it is asked.
class FakeCefBody : public TabCefBody {
 public:
  HWND GetHWND() override { return m_window; }
  int Navigate(const std::wstring& url, const std::wstring&, const std::wstring&) override;
  int Reload() override;
  int Stop() override;
  int ZoomIn() override;
  int ZoomOut() override;
  int Find(const std::wstring& text) override;
  void SetVisible(bool) override {}
  void SetActive(bool active) override;

  std::vector<std::wstring> log;

 private:
  HWND m_window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
};

// An IE body that records what it is asked and reports its deletion.
class FakeIeBody : public TabIeBody {
 public:
  explicit FakeIeBody(int* deletions = nullptr) : m_deletions(deletions) {}
  ~FakeIeBody() override;
  int Navigate(const std::wstring& url, const std::wstring&, const std::wstring&) override;
  int Reload() override;
  int Stop() override;
  int Find(const std::wstring& text) override;
  void SetActive(bool active) override;

  std::vector<std::wstring> log;

 private:
  int* m_deletions;
};

// The rest of the browser as the pages see it.
class FakePagesDelegate : public PagesDelegate {
 public:
  void CreateCefBrowser(HWND parent, const std::wstring& url) override;
  TabIeBody* CreateIeTab(HWND parent, const std::wstring& url) override;
  void AddIconListener(INotifyIcon* listener) override { iconListeners.push_back(listener); }
  void RemoveIconListener(INotifyIcon* listener) override;
  void RequestIcon(const std::wstring& iconUrl) override { iconRequests.push_back(iconUrl); }
  void ShutdownAndQuit() override { ++shutdowns; }
  void EndProcess() override { ++processEnds; }

  std::vector<std::pair<HWND, std::wstring>> cefBrowsers;
  std::vector<std::pair<HWND, std::wstring>> ieTabs;
  std::vector<INotifyIcon*> iconListeners;
  std::vector<std::wstring> iconRequests;
  int shutdowns = 0;
  int processEnds = 0;
};

// Settings as the browser sets them, a fresh database file at the latest
// schema, and the stand-in delegate in place.
class PageModelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a usable mirror-list row mapping |source| to |target| (scheme, host
  // and optional port) as the synchronisation stores it, with their
  // registrable domains.
  void AddMirror(int id, const std::string& source, const std::string& target);
  void SetMirrorSwitch(bool on);
  // Every `history` row, oldest first, as "url|realurl|is_map".
  static std::vector<std::wstring> HistoryRows();

  TempDir dir;
  FakePagesDelegate delegate;
};
