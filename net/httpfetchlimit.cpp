/*
 * Implements a shared deadline plus a stop flag for a multi-request fetch. RemainingMs is the base
 * that Waits and WaitFor clamp every wait against. The stop event lets a blocked wait wake up as
 * soon as Stop is called.
 */
#include "net/httpfetchlimit.h"

#include <algorithm>
#include <climits>

HttpFetchLimit::HttpFetchLimit(DWORD ms)
    : m_end(GetTickCount64() + ms), m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

HttpFetchLimit::~HttpFetchLimit() {
  if (m_stopEvent) CloseHandle(m_stopEvent);
}

void HttpFetchLimit::Stop() {
  m_stopped = true;
  if (m_stopEvent) SetEvent(m_stopEvent);
}

bool HttpFetchLimit::Ended() const {
  return m_stopped || GetTickCount64() >= m_end;
}

DWORD HttpFetchLimit::RemainingMs() const {
  if (m_stopped) return 0;
  ULONGLONG now = GetTickCount64();
  // Capped below MAXDWORD, which WaitForSingleObject reads as INFINITE, so a remaining time is
  // never taken as an unlimited wait.
  return now >= m_end ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(m_end - now, MAXDWORD - 1));
}

int HttpFetchLimit::Waits(int usual) const {
  DWORD left = RemainingMs();
  // For example, with 3000 ms left, Waits(5000) gives 3000 and Waits(2000) gives 2000. With
  // nothing left it gives 1.
  if (usual > 0 && static_cast<DWORD>(usual) <= left) return usual;
  return static_cast<int>(std::max<DWORD>(1, std::min<DWORD>(left, INT_MAX)));
}

bool HttpFetchLimit::WaitFor(HANDLE event, DWORD ms) const {
  DWORD wait = std::min(ms, RemainingMs());
  if (wait == 0) return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
  if (!m_stopEvent) return WaitForSingleObject(event, wait) == WAIT_OBJECT_0;
  HANDLE both[2] = {event, m_stopEvent};
  // A set stop event returns WAIT_OBJECT_0 + 1, so only |event| itself yields true.
  return WaitForMultipleObjects(2, both, FALSE, wait) == WAIT_OBJECT_0;
}
