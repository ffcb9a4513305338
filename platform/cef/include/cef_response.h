#pragma once

#include <map>

#include "include/cef_base.h"

// The head of an HTTP answer: its status, status text, MIME type and header
// fields. The answers the engine hands out are read-only.
class CefResponse : public virtual CefBase {
 public:
  typedef std::multimap<CefString, CefString> HeaderMap;

  virtual bool IsReadOnly() = 0;
  virtual int GetStatus() = 0;
  virtual CefString GetStatusText() = 0;
  // The Content-Type's type, without its parameters.
  virtual CefString GetMimeType() = 0;
  // The first field of that name (compared case-insensitively); empty when
  // there is none.
  virtual CefString GetHeader(const CefString& name) = 0;
  virtual void GetHeaderMap(HeaderMap& headerMap) = 0;
};
