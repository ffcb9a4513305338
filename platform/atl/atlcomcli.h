#pragma once

// Owning holders of COM interface pointers, BSTRs and VARIANTs, under the
// names the browser's code uses for them. Each releases what it holds when
// it goes; none throws.

#include <windows.h>

#include <oleauto.h>
#include <unknwn.h>

#include <memory>
#include <utility>

// Holds one reference to an interface of type T (null allowed).
template <class T>
class CComPtr {
 public:
  CComPtr() = default;
  CComPtr(T* other) : p(other) {
    if (p) p->AddRef();
  }
  CComPtr(const CComPtr& other) : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
  ~CComPtr() { Release(); }

  CComPtr& operator=(T* other) {
    if (other) other->AddRef();
    Release();
    p = other;
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) {
      Release();
      p = other.p;
      other.p = nullptr;
    }
    return *this;
  }

  operator T*() const { return p; }
  T* operator->() const { return p; }
  // The address of an empty holder, for out-parameters.
  T** operator&() { return &p; }
  bool operator!() const { return p == nullptr; }

  // Lets go of the reference.
  void Release() {
    T* old = p;
    p = nullptr;
    if (old) old->Release();
  }
  // Takes over |other|'s reference without adding one.
  void Attach(T* other) {
    Release();
    p = other;
  }
  // Gives up the reference without releasing it.
  T* Detach() {
    T* old = p;
    p = nullptr;
    return old;
  }
  // Hands out a new reference in *out; E_POINTER for a null out.
  HRESULT CopyTo(T** out) const {
    if (!out) return E_POINTER;
    *out = p;
    if (p) p->AddRef();
    return S_OK;
  }
  template <class Q>
  HRESULT QueryInterface(Q** out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!p) return E_NOINTERFACE;
    return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out));
  }
  // Whether both point at the same COM object (compared as IUnknown).
  bool IsEqualObject(IUnknown* other) const;

  HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    Release();
    return ::CoCreateInstance(clsid, outer, context, __uuidof(T), reinterpret_cast<void**>(&p));
  }

  T* p = nullptr;
};

template <class T>
bool CComPtr<T>::IsEqualObject(IUnknown* other) const {
  if (!p && !other) return true;
  if (!p || !other) return false;
  IUnknown* mine = nullptr;
  IUnknown* theirs = nullptr;
  p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine));
  other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs));
  bool same = mine && mine == theirs;
  if (mine) mine->Release();
  if (theirs) theirs->Release();
  return same;
}

// A CComPtr filled by asking another interface for T.
template <class T>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() = default;
  CComQIPtr(T* other) : CComPtr<T>(other) {}
  CComQIPtr(const CComQIPtr& other) : CComPtr<T>(other.p) {}
  explicit CComQIPtr(IUnknown* other) { Query(other); }
  CComQIPtr& operator=(IUnknown* other) {
    Query(other);
    return *this;
  }
  CComQIPtr& operator=(const CComQIPtr& other) {
    CComPtr<T>::operator=(other.p);
    return *this;
  }

 private:
  void Query(IUnknown* other) {
    T* found = nullptr;
    if (other) other->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&found));
    this->Attach(found);
  }
};

// Owns one BSTR (null is the empty text).
class CComBSTR {
 public:
  CComBSTR() = default;
  CComBSTR(LPCOLESTR text);
  CComBSTR(const CComBSTR& other);
  CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }
  ~CComBSTR() { Empty(); }
  CComBSTR& operator=(LPCOLESTR text);
  CComBSTR& operator=(const CComBSTR& other);
  CComBSTR& operator=(CComBSTR&& other) noexcept;

  operator BSTR() const { return m_str; }
  BSTR* operator&() { return &m_str; }
  unsigned int Length() const { return ::SysStringLen(m_str); }
  void Empty();
  void Attach(BSTR text);
  BSTR Detach();
  // A new BSTR with the same text in *out (null for an empty holder).
  HRESULT CopyTo(BSTR* out) const;

  BSTR m_str = nullptr;
};

// A VARIANT that clears itself.
class CComVariant : public tagVARIANT {
 public:
  CComVariant() { ::VariantInit(this); }
  CComVariant(const VARIANT& other);
  CComVariant(const CComVariant& other) : CComVariant(static_cast<const VARIANT&>(other)) {}
  CComVariant(LPCOLESTR text);
  CComVariant(bool value);
  CComVariant(long value);
  CComVariant(IDispatch* value);
  ~CComVariant() { Clear(); }
  CComVariant& operator=(const VARIANT& other);
  CComVariant& operator=(const CComVariant& other) { return *this = static_cast<const VARIANT&>(other); }

  HRESULT Clear() { return ::VariantClear(this); }
  HRESULT Copy(const VARIANT* other);
  // Moves the value out into *out (which must be cleared or empty).
  HRESULT Detach(VARIANT* out);
  HRESULT ChangeType(VARTYPE type, const VARIANT* from = nullptr);
};
