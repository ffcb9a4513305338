#pragma once

#include "include/cef_base.h"

// What is known about a failed secure connection.
class CefSSLInfo : public virtual CefBase {
 public:
  virtual cef_cert_status_t GetCertStatus() = 0;
};
