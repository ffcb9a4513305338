#pragma once

#include "include/cef_base.h"

// Keyboard events before the page sees them. This engine never calls it; the interface is here so that
// clients written for the framework keep their shape.
class CefKeyboardHandler : public virtual CefBase {
 public:
};
