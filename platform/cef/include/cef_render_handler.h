#pragma once

#include "include/cef_base.h"

// Off-screen rendering. This engine never calls it; the interface is here so that
// clients written for the framework keep their shape.
class CefRenderHandler : public virtual CefBase {
 public:
};
