#pragma once

#include "include/cef_base.h"

// Render-process callbacks. Pages are laid out inside the browser process by
// this engine, so none of them is called.
class CefRenderProcessHandler : public virtual CefBase {
 public:
};
