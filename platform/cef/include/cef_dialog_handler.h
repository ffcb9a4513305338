#pragma once

#include "include/cef_base.h"

// File dialogs. This engine never calls it; the interface is here so that
// clients written for the framework keep their shape.
class CefDialogHandler : public virtual CefBase {
 public:
};
