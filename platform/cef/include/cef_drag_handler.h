#pragma once

#include "include/cef_base.h"

// Drag and drop. This engine never calls it; the interface is here so that
// clients written for the framework keep their shape.
class CefDragHandler : public virtual CefBase {
 public:
};
