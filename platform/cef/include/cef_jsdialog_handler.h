#pragma once

#include "include/cef_base.h"

// Script dialogs (alert, confirm, prompt). This engine never calls it; the interface is here so that
// clients written for the framework keep their shape.
class CefJSDialogHandler : public virtual CefBase {
 public:
};
