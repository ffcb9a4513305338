#pragma once

#include "include/cef_base.h"

// Printing callbacks (Linux only in the framework; never called here).
class CefPrintHandler : public virtual CefBase {
 public:
};
