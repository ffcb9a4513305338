#pragma once

#include "net/ihttpbase.h"

// The state every client shares: the caller's user value (pointer-sized, so
// it survives a round trip on 64-bit builds), the last error and the
// progress callback (not owned).
class IHttp {
 protected:
  IHttp() = default;
  ~IHttp() = default;

  void StoreProgressCallback(IHttpProgress* callback, void* userValue) {
    m_progress = callback;
    m_userValue = userValue;
  }
  void Report(int state, double total, double received) {
    if (m_progress) m_progress->OnProgress(m_userValue, state, total, received);
  }
  bool StopRequested() { return m_progress && m_progress->ShouldStop(); }
  // Records |error| unless it is HttpErrorNone; returns whether it was none.
  bool Settle(HttpInterfaceError error) {
    if (error == HttpErrorNone) return true;
    m_lastError = error;
    return false;
  }

  void* m_userValue = nullptr;
  HttpInterfaceError m_lastError = HttpErrorNone;
  IHttpProgress* m_progress = nullptr;
};
