#pragma once

// The system's message boxes (MessageBoxW) that the calling thread opens,
// each reported as it opens and then answered with OK, so that code showing
// one goes on without anybody at the keyboard. The system's other dialogs
// (the Save dialog) are left alone.

#include <windows.h>

#include <functional>
#include <string>

struct SystemBoxSeen {
  std::wstring text;
  std::wstring caption;
  HWND owner = nullptr;
  RECT rect = {0, 0, 0, 0};
  bool ownerEnabled = false;  // whether its owner took input while it showed
};

class SystemBoxWatch {
 public:
  // Watches the calling thread until the object goes; one watch at a time.
  explicit SystemBoxWatch(std::function<void(const SystemBoxSeen&)> seen);
  ~SystemBoxWatch();
  SystemBoxWatch(const SystemBoxWatch&) = delete;
  SystemBoxWatch& operator=(const SystemBoxWatch&) = delete;

  // The watch is in place.
  bool IsActive() const { return m_hook != nullptr; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

  std::function<void(const SystemBoxSeen&)> m_seen;
  HHOOK m_hook = nullptr;
};
