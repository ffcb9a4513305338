#pragma once

#include "include/cef_base.h"

// Receives a string asynchronously (page source or text).
class CefStringVisitor : public virtual CefBase {
 public:
  virtual void Visit(const CefString& string) = 0;
};
