#pragma once

#include <windows.h>

#include <vector>

// A real window on the test's thread that stands as the browser's main
// window: engine and favicon events and work posted to it run as the main
// window runs them (WebClient::HandleBrowserEvent, RunPostedWork), and the
// other private messages it gets are kept. Created by the constructor, registered as the main
// window until the destructor.
class EventWindow {
 public:
  EventWindow();
  ~EventWindow();
  EventWindow(const EventWindow&) = delete;
  EventWindow& operator=(const EventWindow&) = delete;

  HWND Handle() const { return m_window; }
  // The private messages (WM_USER and up, other than the browser events)
  // that reached the window, in order; posted work among them.
  std::vector<UINT> Messages() const { return m_messages; }
  int Count(UINT message) const;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  std::vector<UINT> m_messages;
};
