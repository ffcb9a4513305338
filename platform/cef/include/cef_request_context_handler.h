#pragma once

#include "include/cef_base.h"

// The creator's side of a request context made with CreateContext. The
// engine asks it nothing: a context of its own keeps no cookie store.
class CefRequestContextHandler : public virtual CefBase {};
