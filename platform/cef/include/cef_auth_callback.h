#pragma once

#include "include/cef_base.h"

// Answers an authentication challenge, from any thread.
class CefAuthCallback : public virtual CefBase {
 public:
  virtual void Continue(const CefString& username, const CefString& password) = 0;
  virtual void Cancel() = 0;
};
