#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/page.h"
#include "core/pages.h"
#include "core/tabcefbody.h"
#include "core/tabstrip.h"
#include "core/wb2base.h"
#include "platform/duilib/UIlib.h"
#include "tests/support/platform/temp_dir.h"

// The page model among real neighbours (settings, a SQLite file, the mirror
// list, the UI kit's controls), with a recording tab strip controller and,
// where no engine runs, recording engine bodies.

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
// a paint manager, a body-bar window, and a log of what the pages and the
// engine client asked of it. Every call must come on the thread that made
// it (the main thread).
class FakeTabStrip : public ITabStrip {
 public:
  // The body bar is a shown child of |parent|, or a hidden window of its
  // own without one.
  explicit FakeTabStrip(HWND parent = nullptr);
  ~FakeTabStrip();

  ITab* CreateTab() override { return new FakeTab(); }
  void InsertTab(Page* page, int index) override;
  int RemoveTab(Page* page) override;
  void SelectTab(Page* page) override;
  CContainerUI* GetTabBar() override { return m_bar; }
  HWND GetBodyBarWindow() override { return m_bodyBar; }
  void OnListen(const TabWndListenData& data) override;
  // As the body bar does: the window fills it and shows.
  void OnBodyWindowCreated(HWND window, IBodyBar* body) override;
  void OnBodyWindowClosed(HWND window) override;
  void UpdateToolbar(Page* page) override;

  CControlUI* AddButton() const { return m_add; }
  // The pages of the bar's tabs, in bar order (the add button and any other
  // item are left out).
  std::vector<Page*> BarPages() const;
  // How often |page|'s loading ended, as the toolbar saw it.
  int LoadEnds(const Page* page) const;
  // How often the toolbar was brought in step with |page|.
  int ToolbarUpdates(const Page* page) const;

  // A toolbar refresh, with the page's state at the time.
  struct ToolbarUpdate {
    Page* page;
    std::wstring url;
    bool loading;
  };

  std::vector<std::pair<std::wstring, Page*>> calls;  // "insert", "remove", "select"
  std::vector<TabWndListenData> heard;
  std::vector<HWND> createdWindows;
  std::vector<HWND> closedWindows;
  std::vector<ToolbarUpdate> toolbar;

 private:
  void CheckThread() const;

  CPaintManagerUI m_manager;
  CHorizontalLayoutUI* m_bar;
  CButtonUI* m_add;
  std::map<CControlUI*, Page*> m_tabPages;  // the tabs inserted and not removed
  HWND m_bodyBar;
  DWORD m_thread;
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

// Notes the addresses CBrowserUrl::Resolve is asked about, from any thread,
// while it lives (one at a time).
class ResolveCounter {
 public:
  ResolveCounter();
  ~ResolveCounter();
  ResolveCounter(const ResolveCounter&) = delete;
  ResolveCounter& operator=(const ResolveCounter&) = delete;
  // The addresses resolved since the last call, in order.
  std::vector<std::wstring> Take();
};

// Settings as the browser sets them and a fresh database file at the latest
// schema.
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
};
