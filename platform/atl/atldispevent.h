#pragma once

// A sink for a COM object's dispatch events (a dispinterface such as
// DWebBrowserEvents2). T lists its handlers in a sink map:
//
//   BEGIN_SINK_MAP(T)
//     SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_TITLECHANGE, TitleChange)
//   END_SINK_MAP()
//
// IDispatch::Invoke finds the entry of the event's dispatch id and calls the
// handler with the event's arguments taken from DISPPARAMS, where they stand
// in reverse order. A handler's parameter types say how each argument is
// read: IDispatch*, BSTR, long, DWORD and VARIANT_BOOL by value, VARIANT*
// (the argument, or the variant a by-reference one points at), and the
// by-reference out-parameters VARIANT_BOOL* and IDispatch**. An argument of
// another type fails the call with DISP_E_TYPEMISMATCH and too few with
// DISP_E_BADPARAMCOUNT; the handler is not called then. An exception from a
// handler never reaches the event's source (DISP_E_EXCEPTION).

#include <windows.h>

#include <ocidl.h>
#include <oleauto.h>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/atl/atlcomcli.h"

struct AtlSinkEntry {
  UINT controlId;
  const IID* iid;
  DISPID dispid;
  // Calls the handler on the owner with the event's arguments.
  HRESULT (*invoke)(void* owner, DISPPARAMS* params);
};

namespace atl_sink {

// The variant a by-reference VARIANT argument points at, else the argument.
inline VARIANT* Deref(VARIANT* v) {
  return (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) ? v->pvarVal : v;
}

template <class A>
struct Arg;

// A pointer argument of variant type |type|: by value, by reference, or
// empty (null).
template <class P>
bool PointerArg(const VARIANT* v, VARTYPE type, P value, P* ref, P* out) {
  if (v->vt == type) {
    *out = value;
    return true;
  }
  if (v->vt == (VT_BYREF | type)) {
    *out = ref ? *ref : nullptr;
    return true;
  }
  if (v->vt != VT_EMPTY && v->vt != VT_NULL) return false;
  *out = nullptr;
  return true;
}

template <>
struct Arg<IDispatch*> {
  static bool Get(VARIANT* v, IDispatch** out) {
    v = Deref(v);
    return PointerArg(v, VT_DISPATCH, v->pdispVal, v->ppdispVal, out);
  }
};

template <>
struct Arg<IDispatch**> {
  static bool Get(VARIANT* v, IDispatch*** out) {
    v = Deref(v);
    if (v->vt != (VT_BYREF | VT_DISPATCH) || !v->ppdispVal) return false;
    *out = v->ppdispVal;
    return true;
  }
};

template <>
struct Arg<VARIANT*> {
  static bool Get(VARIANT* v, VARIANT** out) {
    *out = Deref(v);
    return true;
  }
};

template <>
struct Arg<VARIANT_BOOL*> {
  static bool Get(VARIANT* v, VARIANT_BOOL** out) {
    v = Deref(v);
    if (v->vt != (VT_BYREF | VT_BOOL) || !v->pboolVal) return false;
    *out = v->pboolVal;
    return true;
  }
};

template <>
struct Arg<VARIANT_BOOL> {
  static bool Get(VARIANT* v, VARIANT_BOOL* out) {
    v = Deref(v);
    if (v->vt == VT_BOOL) {
      *out = v->boolVal;
      return true;
    }
    if (v->vt == (VT_BYREF | VT_BOOL) && v->pboolVal) {
      *out = *v->pboolVal;
      return true;
    }
    return false;
  }
};

template <>
struct Arg<BSTR> {
  static bool Get(VARIANT* v, BSTR* out) {
    v = Deref(v);
    return PointerArg(v, VT_BSTR, v->bstrVal, v->pbstrVal, out);
  }
};

// Whole numbers of any integer variant type, read as 32 bits.
bool GetInteger(VARIANT* v, LONG* out);

template <>
struct Arg<long> {
  static bool Get(VARIANT* v, long* out) {
    LONG value = 0;
    if (!GetInteger(v, &value)) return false;
    *out = value;
    return true;
  }
};

template <>
struct Arg<unsigned long> {
  static bool Get(VARIANT* v, unsigned long* out) {
    LONG value = 0;
    if (!GetInteger(v, &value)) return false;
    *out = static_cast<unsigned long>(value);
    return true;
  }
};

template <auto Handler>
struct SinkCall;

template <class T, class... A, void (T::*Handler)(A...)>
struct SinkCall<Handler> {
  static HRESULT Invoke(void* owner, DISPPARAMS* params) {
    UINT given = params ? params->cArgs : 0;
    if (given < sizeof...(A) || (given && !params->rgvarg)) return DISP_E_BADPARAMCOUNT;
    return Call(static_cast<T*>(owner), params, std::index_sequence_for<A...>());
  }

 private:
  template <size_t... I>
  static HRESULT Call(T* owner, DISPPARAMS* params, std::index_sequence<I...>) {
    std::tuple<A...> args{};
    // The first parameter is the last element of rgvarg.
    bool read = (true && ... && Arg<A>::Get(&params->rgvarg[params->cArgs - 1 - I], &std::get<I>(args)));
    if (!read) return DISP_E_TYPEMISMATCH;
    try {
      (owner->*Handler)(std::get<I>(args)...);
    } catch (...) {
      return DISP_E_EXCEPTION;
    }
    return S_OK;
  }
};

}  // namespace atl_sink

#define BEGIN_SINK_MAP(x)                      \
  static const ::AtlSinkEntry* _GetSinkMap() { \
    typedef x _atl_sink_class;                 \
    static const ::AtlSinkEntry map[] = {
#define SINK_ENTRY_EX(id, iid, dispid, fn) \
  {id, &iid, dispid, &::atl_sink::SinkCall<&_atl_sink_class::fn>::Invoke},
#define END_SINK_MAP()       \
  { 0, nullptr, 0, nullptr } \
  }                          \
  ;                          \
  return map;                \
  }

// The event sink of control nID for the dispinterface *pdiid, answering
// through T's sink map. It lives inside T: AddRef and Release count nothing.
template <UINT nID, class T, const IID* pdiid>
class IDispEventImpl : public IDispatch {
 public:
  IDispEventImpl() = default;
  IDispEventImpl(const IDispEventImpl&) = delete;
  IDispEventImpl& operator=(const IDispEventImpl&) = delete;

  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    if (::InlineIsEqualGUID(iid, *pdiid) || ::InlineIsEqualGUID(iid, IID_IDispatch) ||
        ::InlineIsEqualGUID(iid, IID_IUnknown)) {
      *ppvObject = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return 1; }
  STDMETHOD_(ULONG, Release)() override { return 1; }
  STDMETHOD(GetTypeInfoCount)(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)
  (DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    for (const AtlSinkEntry* entry = T::_GetSinkMap(); entry->invoke; ++entry) {
      if (entry->controlId == nID && entry->dispid == dispid && ::InlineIsEqualGUID(*entry->iid, *pdiid))
        return entry->invoke(static_cast<T*>(this), params);
    }
    return DISP_E_MEMBERNOTFOUND;
  }

  // Connects this sink to source's connection point for *pdiid.
  HRESULT DispEventAdvise(IUnknown* source) {
    if (!source) return E_POINTER;
    if (m_dwEventCookie) return E_UNEXPECTED;
    CComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(source, &point);
    if (FAILED(hr)) return hr;
    return point->Advise(static_cast<IDispatch*>(this), &m_dwEventCookie);
  }
  // Disconnects it again; S_FALSE when it was not connected.
  HRESULT DispEventUnadvise(IUnknown* source) {
    if (!source) return E_POINTER;
    if (!m_dwEventCookie) return S_FALSE;
    CComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(source, &point);
    if (SUCCEEDED(hr)) hr = point->Unadvise(m_dwEventCookie);
    m_dwEventCookie = 0;
    return hr;
  }
  bool IsAdvised() const { return m_dwEventCookie != 0; }

 private:
  static HRESULT FindPoint(IUnknown* source, IConnectionPoint** point) {
    CComQIPtr<IConnectionPointContainer> container(source);
    if (!container) return E_NOINTERFACE;
    return container->FindConnectionPoint(*pdiid, point);
  }

  DWORD m_dwEventCookie = 0;
};
