#pragma once

// COM objects made of plain C++ classes: the reference count (object root),
// the interface table that answers QueryInterface (the COM map), and the
// outer objects that give a class its IUnknown (CComObject for an object of
// its own, CComPolyObject for one that may also be aggregated). Every live
// object counts on the module's lock count.

#include <windows.h>

#include <unknwn.h>

#include <climits>
#include <new>

#include "platform/atl/atlbase.h"

// Reference counts of objects used on one thread only.
class CComSingleThreadModel {
 public:
  static ULONG Increment(volatile LONG* count) { return static_cast<ULONG>(++*count); }
  static ULONG Decrement(volatile LONG* count) { return static_cast<ULONG>(--*count); }
};

// The reference count and the construction steps of a COM class. The class
// lists its interfaces with BEGIN_COM_MAP; an outer object supplies IUnknown.
template <class ThreadModel>
class CComObjectRootEx {
 public:
  typedef ThreadModel _ThreadModel;

  ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
  // Runs once the object is made; a failure deletes it again.
  HRESULT FinalConstruct() { return S_OK; }
  // Runs just before the object is deleted.
  void FinalRelease() {}

  volatile LONG m_dwRef = 0;
};

// The interface table: BEGIN_COM_MAP(class), one COM_INTERFACE_ENTRY per
// interface, END_COM_MAP(). IUnknown is answered with the first entry.
// COM_INTERFACE_ENTRY_CHAIN continues with a base class's table.
#define BEGIN_COM_MAP(x)                                                      \
 public:                                                                      \
  HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) {             \
    if (!ppvObject) return E_POINTER;                                         \
    *ppvObject = nullptr;                                                     \
    const bool atlWantsUnknown = ::InlineIsEqualGUID(iid, IID_IUnknown) != 0; \
    (void)atlWantsUnknown;

// The entry for interface I, reached through base I2 where I is ambiguous.
#define COM_INTERFACE_ENTRY2(I, I2)                               \
  if (atlWantsUnknown || ::InlineIsEqualGUID(iid, __uuidof(I))) { \
    I* atlFound = static_cast<I*>(static_cast<I2*>(this));        \
    *ppvObject = atlFound;                                        \
    atlFound->AddRef();                                           \
    return S_OK;                                                  \
  }

#define COM_INTERFACE_ENTRY(I) COM_INTERFACE_ENTRY2(I, I)

#define COM_INTERFACE_ENTRY_CHAIN(classname)                                 \
  {                                                                          \
    HRESULT atlChained = classname::_InternalQueryInterface(iid, ppvObject); \
    if (SUCCEEDED(atlChained)) return atlChained;                            \
  }

#define END_COM_MAP()   \
  return E_NOINTERFACE; \
  }

// Runs a new object's FinalConstruct (holding a reference meanwhile) and
// hands it out without a reference; a failure deletes it again.
template <class Object>
HRESULT AtlFinishCreate(Object* object, Object** pp) {
  if (!object) return E_OUTOFMEMORY;
  object->InternalAddRef();
  HRESULT hr = object->FinalConstruct();
  object->InternalRelease();
  if (FAILED(hr)) {
    delete object;
    return hr;
  }
  *pp = object;
  return S_OK;
}

// Drops a reference of an outer object; the last one deletes it.
template <class Object>
ULONG AtlReleaseObject(Object* object) {
  ULONG count = object->InternalRelease();
  if (count == 0) delete object;
  return count;
}

// A standalone object of class Base: its IUnknown is its own.
template <class Base>
class CComObject : public Base {
 public:
  CComObject() { _Module.Lock(); }
  virtual ~CComObject() {
    // A release during the last steps must not delete the object again.
    this->m_dwRef = -(LONG_MAX / 2);
    this->FinalRelease();
    _Module.Unlock();
  }
  CComObject(const CComObject&) = delete;
  CComObject& operator=(const CComObject&) = delete;

  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override { return AtlReleaseObject(this); }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }

  // A new object with no reference yet, or a failure (*pp null).
  static HRESULT CreateInstance(CComObject<Base>** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    return AtlFinishCreate(new (std::nothrow) CComObject<Base>(), pp);
  }
};

// Base inside another object: every IUnknown call goes to the outer object.
template <class Base>
class CComContainedObject : public Base {
 public:
  explicit CComContainedObject(IUnknown* outer) : m_pOuterUnknown(outer) {}

  STDMETHOD_(ULONG, AddRef)() override { return m_pOuterUnknown->AddRef(); }
  STDMETHOD_(ULONG, Release)() override { return m_pOuterUnknown->Release(); }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return m_pOuterUnknown->QueryInterface(iid, ppvObject);
  }

  IUnknown* m_pOuterUnknown;
};

// An object of class contained that works alone or aggregated: alone, it is
// its own outer object; aggregated, its interfaces belong to the aggregate
// and only this object's IUnknown is its own.
template <class contained>
class CComPolyObject : public IUnknown, public CComObjectRootEx<typename contained::_ThreadModel> {
 public:
  explicit CComPolyObject(IUnknown* outer) : m_contained(outer ? outer : this) { _Module.Lock(); }
  virtual ~CComPolyObject() {
    this->m_dwRef = -(LONG_MAX / 2);
    m_contained.FinalRelease();
    _Module.Unlock();
  }
  CComPolyObject(const CComPolyObject&) = delete;
  CComPolyObject& operator=(const CComPolyObject&) = delete;

  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override { return AtlReleaseObject(this); }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    if (::InlineIsEqualGUID(iid, IID_IUnknown)) {
      *ppvObject = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return m_contained._InternalQueryInterface(iid, ppvObject);
  }

  HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }

  // A new object with no reference yet (aggregated into outer when given),
  // or a failure (*pp null).
  static HRESULT CreateInstance(IUnknown* outer, CComPolyObject<contained>** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    return AtlFinishCreate(new (std::nothrow) CComPolyObject<contained>(outer), pp);
  }

  CComContainedObject<contained> m_contained;
};
