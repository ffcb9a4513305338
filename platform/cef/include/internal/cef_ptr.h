#pragma once

#include <cstddef>
#include <utility>

// Smart pointer for the engine's reference-counted objects: it calls AddRef
// when it takes a pointer and Release when it lets go of it. Converts to the
// raw pointer, so `if (ptr)` and comparisons with nullptr read naturally.
template <class T>
class CefRefPtr {
 public:
  typedef T element_type;

  CefRefPtr() : m_ptr(nullptr) {}
  CefRefPtr(std::nullptr_t) : m_ptr(nullptr) {}
  CefRefPtr(T* p) : m_ptr(p) {
    if (m_ptr) m_ptr->AddRef();
  }
  CefRefPtr(const CefRefPtr<T>& r) : m_ptr(r.m_ptr) {
    if (m_ptr) m_ptr->AddRef();
  }
  CefRefPtr(CefRefPtr<T>&& r) noexcept : m_ptr(r.m_ptr) { r.m_ptr = nullptr; }
  template <typename U>
  CefRefPtr(const CefRefPtr<U>& r) : m_ptr(r.get()) {
    if (m_ptr) m_ptr->AddRef();
  }
  ~CefRefPtr() {
    if (m_ptr) m_ptr->Release();
  }

  T* get() const { return m_ptr; }
  operator T*() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  T& operator*() const { return *m_ptr; }

  CefRefPtr<T>& operator=(T* p) {
    // AddRef first, so that assigning a pointer to itself is safe.
    if (p) p->AddRef();
    T* old = m_ptr;
    m_ptr = p;
    if (old) old->Release();
    return *this;
  }
  CefRefPtr<T>& operator=(const CefRefPtr<T>& r) { return *this = r.m_ptr; }
  CefRefPtr<T>& operator=(CefRefPtr<T>&& r) noexcept {
    if (this != &r) {
      T* old = m_ptr;
      m_ptr = r.m_ptr;
      r.m_ptr = nullptr;
      if (old) old->Release();
    }
    return *this;
  }
  template <typename U>
  CefRefPtr<T>& operator=(const CefRefPtr<U>& r) {
    return *this = r.get();
  }
  CefRefPtr<T>& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

  void swap(CefRefPtr<T>& r) { std::swap(m_ptr, r.m_ptr); }

 private:
  T* m_ptr;
};

template <class T, class U>
bool operator==(const CefRefPtr<T>& a, const CefRefPtr<U>& b) {
  return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const CefRefPtr<T>& a, const CefRefPtr<U>& b) {
  return a.get() != b.get();
}
template <class T>
bool operator==(const CefRefPtr<T>& a, std::nullptr_t) {
  return a.get() == nullptr;
}
template <class T>
bool operator!=(const CefRefPtr<T>& a, std::nullptr_t) {
  return a.get() != nullptr;
}
template <class T>
bool operator<(const CefRefPtr<T>& a, const CefRefPtr<T>& b) {
  return a.get() < b.get();
}
