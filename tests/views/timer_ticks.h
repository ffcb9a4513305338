#pragma once

// Counts the WM_TIMER messages that the calling thread's loops take out of
// the queue, per window and timer id, through a WH_GETMESSAGE hook. A step
// of a LoopScript that sees the count reach n knows that the n-th tick has
// been handled: the script runs from a later message of the same loop.
// Tests wait for ticks this way instead of for a time.

#include <windows.h>

class TimerTicks {
 public:
  // Counts the ticks of timer |id| of the windows of class |windowClass|.
  TimerTicks(const wchar_t* windowClass, UINT_PTR id);
  ~TimerTicks();
  TimerTicks(const TimerTicks&) = delete;
  TimerTicks& operator=(const TimerTicks&) = delete;

  int Count() const { return m_count; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

  const wchar_t* m_class;
  UINT_PTR m_id;
  int m_count = 0;
  HHOOK m_hook = nullptr;
};
