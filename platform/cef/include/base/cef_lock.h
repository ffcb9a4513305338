#pragma once

#include <mutex>

#include "include/base/cef_macros.h"

namespace base {

// A plain (non-recursive) lock for client code that shares state between the
// engine's threads and its own.
class Lock {
 public:
  Lock() = default;
  void Acquire() { m_mutex.lock(); }
  void Release() { m_mutex.unlock(); }
  bool Try() { return m_mutex.try_lock(); }
  // Kept for code written against debug builds of the framework.
  void AssertAcquired() const {}

 private:
  std::mutex m_mutex;
  DISALLOW_COPY_AND_ASSIGN(Lock);
};

// Holds a Lock for the lifetime of the scope.
class AutoLock {
 public:
  explicit AutoLock(Lock& lock) : m_lock(lock) { m_lock.Acquire(); }
  ~AutoLock() { m_lock.Release(); }

 private:
  Lock& m_lock;
  DISALLOW_COPY_AND_ASSIGN(AutoLock);
};

// Releases a held Lock for the lifetime of the scope.
class AutoUnlock {
 public:
  explicit AutoUnlock(Lock& lock) : m_lock(lock) { m_lock.Release(); }
  ~AutoUnlock() { m_lock.Acquire(); }

 private:
  Lock& m_lock;
  DISALLOW_COPY_AND_ASSIGN(AutoUnlock);
};

}  // namespace base
