#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <mutex>

#include "include/cef_task.h"

// One engine thread with its own Windows message loop. Tasks are run in the
// order they were posted, through a message-only window, so they also run
// while a modal loop (a menu, a message box) is active on the thread.
class TaskThread {
 public:
  TaskThread();
  ~TaskThread();

  // Starts a new thread and waits until it takes tasks.
  bool Start(const wchar_t* name);
  // Serves tasks on the calling thread (its message loop is the caller's).
  bool AttachToCurrentThread();
  // Stops taking tasks; drops those not run; ends and joins a started thread.
  // Tasks already running finish first.
  void Stop();

  bool IsRunning();
  bool BelongsToCurrentThread() const { return m_threadId != 0 && GetCurrentThreadId() == m_threadId; }
  DWORD ThreadId() const { return m_threadId; }

  bool PostTask(CefRefPtr<CefTask> task, int64 delay_ms = 0);

  // Runs the calling thread's message loop until QuitLoop (attached mode).
  void RunLoop();
  void QuitLoop();
  // Handles whatever messages are waiting, without blocking (attached mode).
  void DoWork();

 private:
  static DWORD WINAPI ThreadProc(void* param);
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool CreateMessageWindow();
  void RunPending();
  void OnTimer(UINT_PTR id);
  static void PumpOne(const MSG& msg);

  std::mutex m_lock;
  std::deque<CefRefPtr<CefTask>> m_queue;
  std::map<UINT_PTR, CefRefPtr<CefTask>> m_delayed;
  UINT_PTR m_nextTimer = 1;
  bool m_accepting = false;
  bool m_wakePosted = false;
  HWND m_window = nullptr;
  HANDLE m_thread = nullptr;
  HANDLE m_ready = nullptr;
  // The desktop of the thread that started this one.
  HDESK m_desktop = nullptr;
  DWORD m_threadId = 0;
  bool m_owned = false;
};
