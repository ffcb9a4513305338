#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"

// Results of CefBrowserHost::Find, called on the engine's UI thread.
class CefFindHandler : public virtual CefBase {
 public:
  virtual void OnFindResult(CefRefPtr<CefBrowser> browser, int identifier, int count,
                            const CefRect& selectionRect, int activeMatchOrdinal, bool finalUpdate) {}
};
