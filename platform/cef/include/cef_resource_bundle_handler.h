#pragma once

#include "include/cef_base.h"

// Supplies localized strings and resources. This engine asks for none.
class CefResourceBundleHandler : public virtual CefBase {
 public:
  virtual bool GetLocalizedString(int string_id, CefString& string) { return false; }
  virtual bool GetDataResource(int resource_id, void*& data, size_t& data_size) { return false; }
};
