#pragma once

#include <atomic>

#include "include/base/cef_basictypes.h"
#include "include/base/cef_macros.h"
#include "include/internal/cef_ptr.h"
#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"
#include "include/internal/cef_types_wrappers.h"
#include "include/internal/cef_win.h"

// The base of every reference-counted engine interface. Interfaces derive from
// it virtually, so one object that implements several interfaces has one
// count; IMPLEMENT_REFCOUNTING supplies the three operations.
class CefBase {
 public:
  virtual void AddRef() const = 0;
  // Drops one reference; true when that was the last one (the object is gone).
  virtual bool Release() const = 0;
  virtual bool HasOneRef() const = 0;

 protected:
  virtual ~CefBase() {}
};

// The counter behind IMPLEMENT_REFCOUNTING: atomic, starts at zero.
class CefRefCount {
 public:
  CefRefCount() : m_count(0) {}
  void AddRef() const { m_count.fetch_add(1, std::memory_order_relaxed); }
  // True when the count dropped to zero.
  bool Release() const { return m_count.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  bool HasOneRef() const { return m_count.load(std::memory_order_acquire) == 1; }

 private:
  mutable std::atomic<int> m_count;
  DISALLOW_COPY_AND_ASSIGN(CefRefCount);
};

// Put inside the class body of a concrete implementation. The object deletes
// itself when its last reference goes. Members declared after the macro are
// private.
#define IMPLEMENT_REFCOUNTING(ClassName)          \
 public:                                          \
  void AddRef() const override {                  \
    cef_ref_count_.AddRef();                      \
  }                                               \
  bool Release() const override {                 \
    if (cef_ref_count_.Release()) {               \
      delete static_cast<const ClassName*>(this); \
      return true;                                \
    }                                             \
    return false;                                 \
  }                                               \
  bool HasOneRef() const override {               \
    return cef_ref_count_.HasOneRef();            \
  }                                               \
                                                  \
 private:                                         \
  CefRefCount cef_ref_count_

// Objects of this engine generation need no extra locking macro; kept so that
// code written for the framework compiles unchanged.
#define IMPLEMENT_LOCKING(ClassName)
