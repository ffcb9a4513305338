#pragma once

// The search-engine chooser (layout "searchengine.xml"), reached through
// ShowSearchEngineWnd (views/dialogs.h): a popup below the toolbar's engine
// button with the four engines. The answer is the clicked engine's index
// (0 Baidu, 1 360, 2 Sogou, 3 Google); leaving it any other way (the cancel
// button, Escape, a click elsewhere, a WM_QUIT) answers -1. The caller stores
// the choice.

#include "platform/duilib/UIlib.h"

class SearchEngineWnd : public WindowImplBase {
 public:
  SearchEngineWnd() = default;
  ~SearchEngineWnd() override;

  // The clicked engine's index, -1 when none was clicked.
  int GetChoice() const { return m_choice; }

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRSearchEngineWnd"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"searchengine.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(TNotifyUI& msg) override;

 private:
  int m_choice = -1;
};
