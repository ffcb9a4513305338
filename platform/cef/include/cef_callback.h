#pragma once

#include "include/cef_base.h"

// Continues or cancels an asynchronous request.
class CefCallback : public virtual CefBase {
 public:
  virtual void Continue() = 0;
  virtual void Cancel() = 0;
};

// Told when an asynchronous operation has finished.
class CefCompletionCallback : public virtual CefBase {
 public:
  virtual void OnComplete() = 0;
};
