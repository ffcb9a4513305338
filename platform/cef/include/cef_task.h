#pragma once

#include "include/cef_base.h"

// A unit of work run on one of the engine's threads.
class CefTask : public virtual CefBase {
 public:
  virtual void Execute() = 0;
};

// Runs tasks on one engine thread, in the order they were posted.
class CefTaskRunner : public virtual CefBase {
 public:
  static CefRefPtr<CefTaskRunner> GetForCurrentThread();
  static CefRefPtr<CefTaskRunner> GetForThread(CefThreadId threadId);

  virtual bool IsSame(CefRefPtr<CefTaskRunner> that) = 0;
  virtual bool BelongsToCurrentThread() = 0;
  virtual bool BelongsToThread(CefThreadId threadId) = 0;
  virtual bool PostTask(CefRefPtr<CefTask> task) = 0;
  virtual bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms) = 0;
};

// True when called on the given engine thread.
bool CefCurrentlyOn(CefThreadId threadId);
// Queues the task on the thread; false when that thread does not run (before
// CefInitialize, after CefShutdown, or a thread this process does not have).
bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task);
bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms);
