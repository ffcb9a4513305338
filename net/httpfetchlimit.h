#pragma once

#include <windows.h>

#include <atomic>

#include "net/ihttpbase.h"

// What bounds a fetch made of several requests (a page and its redirects):
// one moment by which all of them must have ended, and a stop that another
// thread may ask for at any time. A client given it as its progress
// callback stops reading a body once either has come; each request's own
// waits are held within what is left (see Waits).
class HttpFetchLimit : public IHttpProgress {
 public:
  // The moment |ms| milliseconds from now.
  explicit HttpFetchLimit(DWORD ms);
  ~HttpFetchLimit();
  HttpFetchLimit(const HttpFetchLimit&) = delete;
  HttpFetchLimit& operator=(const HttpFetchLimit&) = delete;

  // Asks the fetch to end; any thread.
  void Stop();
  // The stop was asked for, or the moment has passed.
  bool Ended() const;
  // The milliseconds left; 0 once ended.
  DWORD RemainingMs() const;
  // The time-out of one wait within the fetch: |usual|, or what is left
  // when that is less (at least 1 ms, so that a wait is never unlimited).
  int Waits(int usual) const;
  // Waits for |event| until it is set (true), the stop is asked for or the
  // moment passes, or |ms| milliseconds have gone by (false).
  bool WaitFor(HANDLE event, DWORD ms) const;

  // As a client's progress callback.
  void OnProgress(void*, int, double, double) override {}
  bool ShouldStop() override { return Ended(); }

 private:
  ULONGLONG m_end;
  std::atomic<bool> m_stopped{false};
  HANDLE m_stopEvent;
};
