#pragma once

// The clear-browsing-data window (layout "history.xml"), reached through
// ShowHistoryWnd (views/dialogs.h), owned by the main window, which its loop
// disables. Six boxes name kinds of browsing data;
// the clear button clears the ticked kinds one after the other, one every
// 500 ms on the window's own timer, ticking each box again when its kind is
// gone. A box whose kind could not be cleared stays unticked and the window
// stays open to show it; otherwise the window closes after the last kind.
// A kind that was asked for stays asked until it has gone: the next click on
// the clear button runs it again with the boxes then ticked, and the window
// closes only after a run in which every asked kind went.
// A seventh box shows and switches the exit-clean setting, stored at once.
//
// Idle, the window closes when it loses the focus; a run it started goes on
// to its end whatever happens to the focus, and a second click on the clear
// button during a run is ignored. The cancel button closes the window at
// once, leaving the kinds not yet reached.
#include "platform/duilib/UIlib.h"

class HistoryWnd : public WindowImplBase {
 public:
  HistoryWnd() = default;
  ~HistoryWnd() override;

  static constexpr UINT_PTR kClearTimerId = 1;
  static constexpr UINT kClearStepMs = 500;
  static constexpr int kCategoryCount = 6;

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRHistoryWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"history.xml"; }
  void Notify(TNotifyUI& msg) override;

 private:
  COptionUI* Box(const wchar_t* name);
  void OnWindowInit();
  void OnExitCleanChanged();
  void StartClearing();
  void ClearStep();
  void StopAndClose();
  void ApplyLanguage();

  bool m_running = false;
  // The kinds still to be cleared in the current run, in the boxes' order.
  bool m_pending[kCategoryCount] = {};
  // The kinds asked for that did not go: each runs again with the next click.
  bool m_left[kCategoryCount] = {};
};
