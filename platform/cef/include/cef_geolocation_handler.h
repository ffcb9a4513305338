#pragma once

#include "include/cef_base.h"

// Geolocation permission requests. This engine never calls it; the interface is here so that
// clients written for the framework keep their shape.
class CefGeolocationHandler : public virtual CefBase {
 public:
};
