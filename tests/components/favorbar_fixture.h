#pragma once

// The favourites bar in a real skinned window on a desktop of the test's
// own, over a real favourites database in a temporary folder, with the
// shipped skin archive and language files, the real message bus, and a page
// collection whose one page records what it is asked to load.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/messagebus.h"
#include "components/favorbar.h"
#include "components/menuui.h"
#include "core/pages.h"
#include "core/tabcefbody.h"
#include "tests/components/ui_host.h"
#include "tests/support/components/loop_script.h"
#include "tests/support/data/stored_favorites.h"
#include "tests/support/platform/temp_dir.h"

// A Chromium body that records the addresses it is asked to load.
class RecordingCefBody : public TabCefBody {
 public:
  int Navigate(const std::wstring& url, const std::wstring&, const std::wstring&) override {
    loaded.push_back(url);
    return 0;
  }
  std::vector<std::wstring> loaded;
};

// A bar that counts its destructions.
class CountedFavorBar : public FavorBar {
 public:
  CountedFavorBar(Box box, int* deleted) : FavorBar(std::move(box)), m_deleted(deleted) {}
  ~CountedFavorBar() override { ++*m_deleted; }

 private:
  int* m_deleted;
};

class FavorBarTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new bar of the window, its notifier, answering its questions with
  // |m_answer| and noting its messages.
  FavorBar* NewBar();
  // The window with a fresh bar, the foreground window.
  void ShowBar();
  // What the main window does to refresh the bar: the old one leaves as a
  // notifier and as a control, a new one takes its place.
  void ReplaceBar();
  // The bar's favourite items (the blank area left out), in order.
  std::vector<CControlUI*> Items() const;
  // The button of the favourite |id|; null when the bar has none.
  CButtonUI* ButtonOf(int id) const;
  CControlUI* BlankArea() const;
  void Click(CControlUI* control);
  void RightClick(CControlUI* control);

  // While a menu of the bar runs: its rows, each "item <command> <text>",
  // "grey <text>" or "line" (the major menu, or the menu named |name|).
  std::vector<std::wstring> MenuRows(const wchar_t* name = nullptr) const;
  // Clicks the item with |command| of the running menu (any of its menus on
  // show); false while there is none.
  bool ClickCommand(const std::wstring& command) const;
  bool HoverCommand(const std::wstring& command) const;

  // What the bar posted, oldest first; the topic is emptied.
  std::vector<std::wstring> PoppedTexts(const wchar_t* topic);
  std::vector<BusUrlList> PoppedLists(const wchar_t* topic);
  std::vector<intptr_t> PoppedInts(const wchar_t* topic);
  // Every favourite row, "id:parent:title", in id order.
  std::vector<std::wstring> Rows() const;

  TempDir m_dir;
  UiHostWnd* m_host = nullptr;
  FavorBar* m_bar = nullptr;
  int m_barsDeleted = 0;
  // The folder-delete questions asked, and the answer given; the messages
  // shown without a question.
  std::vector<std::wstring> m_questions;
  bool m_answer = true;
  std::vector<std::wstring> m_told;
  std::unique_ptr<Pages> m_pages;
  RecordingCefBody* m_body = nullptr;
};
