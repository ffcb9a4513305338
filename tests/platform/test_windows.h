#pragma once

// Real windows for the kit's tests: a plain window with a scripted idle
// hook, and a skinned window built from an inline layout that records its
// notifications.

#include <functional>
#include <string>
#include <vector>

#include "platform/duilib/UIlib.h"

// Idle passes after which a loop that should have ended is stopped (about
// five seconds with the base's 10 ms pace): a failing test must not hang.
const int kIdleGuard = 500;

class LoopWnd : public CWindowWnd {
 public:
  HWND CreatePopup(HWND owner, int x = 100, int y = 100, int cx = 200, int cy = 150, DWORD style = WS_POPUP);
  int OnIdle() override;

  std::function<void(LoopWnd&)> onIdle;
  int idleCalls = 0;
  int appMessages = 0;
  bool guardTripped = false;
  std::vector<UINT> commands;

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRTestLoopWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
};

class SkinWnd : public WindowImplBase {
 public:
  explicit SkinWnd(std::wstring layout) : m_layout(std::move(layout)) {}
  HWND CreateShown(int x = 50, int y = 50);
  void Notify(TNotifyUI& msg) override;
  CControlUI* Find(const wchar_t* name) { return m_PaintManager.FindControl(name); }
  CPaintManagerUI& Manager() { return m_PaintManager; }
  void Click(CControlUI* control);
  void RightClick(CControlUI* control);
  int OnIdle() override;
  // "type:name" of every notification, in order.
  std::vector<std::wstring> log;
  std::function<void(TNotifyUI&)> onNotify;
  std::function<void(SkinWnd&)> onIdle;
  std::function<void(UINT)> onCustomMessage;
  int idleCalls = 0;

 protected:
  CDuiString GetSkinFile() override { return m_layout; }
  LPCTSTR GetWindowClassName() const override { return L"ZRTestSkinWnd"; }
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  std::wstring m_layout;
};

// Dispatches queued messages until pred() holds or about two seconds pass.
bool PumpUntil(const std::function<bool()>& pred);
// Counts log entries equal to entry.
int CountOf(const std::vector<std::wstring>& log, const std::wstring& entry);
