#pragma once

#include "include/cef_base.h"

// Focus changes. This engine never calls it; the interface is here so that
// clients written for the framework keep their shape.
class CefFocusHandler : public virtual CefBase {
 public:
};
