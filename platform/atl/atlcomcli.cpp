/*
 * Implements the out-of-line members of the BSTR and VARIANT holders. The copying assignments
 * build the new BSTR before freeing the old one. A failed allocation leaves a null BSTR or an
 * empty variant rather than throwing.
 */
#include "platform/atl/atlcomcli.h"

// ---- CComBSTR ----

CComBSTR::CComBSTR(LPCOLESTR text) : m_str(text ? ::SysAllocString(text) : nullptr) {}

CComBSTR::CComBSTR(const CComBSTR& other) {
  other.CopyTo(&m_str);
}

CComBSTR& CComBSTR::operator=(LPCOLESTR text) {
  // The copy is made before Empty, so text may even point into the held string.
  if (text != m_str) {
    BSTR copy = text ? ::SysAllocString(text) : nullptr;
    Empty();
    m_str = copy;
  }
  return *this;
}

CComBSTR& CComBSTR::operator=(const CComBSTR& other) {
  if (this != std::addressof(other)) {
    BSTR copy = nullptr;
    other.CopyTo(&copy);
    Empty();
    m_str = copy;
  }
  return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept {
  if (this != std::addressof(other)) {
    Empty();
    m_str = other.m_str;
    other.m_str = nullptr;
  }
  return *this;
}

void CComBSTR::Empty() {
  ::SysFreeString(m_str);
  m_str = nullptr;
}

void CComBSTR::Attach(BSTR text) {
  if (text == m_str) return;
  Empty();
  m_str = text;
}

BSTR CComBSTR::Detach() {
  BSTR text = m_str;
  m_str = nullptr;
  return text;
}

HRESULT CComBSTR::CopyTo(BSTR* out) const {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!m_str) return S_OK;
  *out = ::SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), ::SysStringByteLen(m_str));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// ---- CComVariant ----

CComVariant::CComVariant(const VARIANT& other) {
  ::VariantInit(this);
  Copy(&other);
}

CComVariant::CComVariant(LPCOLESTR text) {
  ::VariantInit(this);
  vt = VT_BSTR;
  bstrVal = ::SysAllocString(text ? text : L"");
  // A failed allocation leaves the variant VT_EMPTY rather than VT_BSTR with a null pointer.
  if (!bstrVal) vt = VT_EMPTY;
}

CComVariant::CComVariant(bool value) {
  ::VariantInit(this);
  vt = VT_BOOL;
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(long value) {
  ::VariantInit(this);
  vt = VT_I4;
  lVal = value;
}

CComVariant::CComVariant(IDispatch* value) {
  ::VariantInit(this);
  vt = VT_DISPATCH;
  pdispVal = value;
  if (value) value->AddRef();
}

CComVariant& CComVariant::operator=(const VARIANT& other) {
  if (&other != this) Copy(&other);
  return *this;
}

HRESULT CComVariant::Copy(const VARIANT* other) {
  if (!other) return E_POINTER;
  // VariantCopy clears this variant before copying, so the old value is released; the const_cast
  // only fits its non-const parameter.
  return ::VariantCopy(this, const_cast<VARIANT*>(other));
}

HRESULT CComVariant::Detach(VARIANT* out) {
  if (!out) return E_POINTER;
  // The old contents of *out are freed first; on failure the method returns before anything moves.
  HRESULT hr = ::VariantClear(out);
  if (FAILED(hr)) return hr;
  *out = *static_cast<VARIANT*>(this);
  ::VariantInit(this);
  return S_OK;
}

HRESULT CComVariant::ChangeType(VARTYPE type, const VARIANT* from) {
  // With no source the variant is converted in place, which VariantChangeType allows.
  VARIANT* source = from ? const_cast<VARIANT*>(from) : this;
  return ::VariantChangeType(this, source, 0, type);
}
