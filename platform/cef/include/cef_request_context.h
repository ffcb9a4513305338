#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_callback.h"
#include "include/cef_request_context_handler.h"
#include "include/cef_values.h"

class CefCookieManager;

// Shared network state of browsers and URL requests: preferences (the
// "proxy" dictionary among them), cookies and the cache folder. Every
// browser and request made without a context of its own uses the global one.
class CefRequestContext : public virtual CefBase {
 public:
  static CefRefPtr<CefRequestContext> GetGlobalContext();
  // A context of its own, sharing nothing with the global one: its own
  // preferences (no proxy until it is given one), no cookie store (its
  // requests send and keep no cookies of the engine's). |handler| may be null.
  static CefRefPtr<CefRequestContext> CreateContext(const CefRequestContextSettings& settings,
                                                    CefRefPtr<CefRequestContextHandler> handler);

  virtual bool IsSame(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsSharingWith(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsGlobal() = 0;
  virtual CefString GetCachePath() = 0;
  virtual CefRefPtr<CefCookieManager> GetDefaultCookieManager(CefRefPtr<CefCompletionCallback> callback) = 0;

  // Preferences may be read and written only on the engine's UI thread; off
  // it these report nothing and refuse.
  virtual bool HasPreference(const CefString& name) = 0;
  virtual CefRefPtr<CefValue> GetPreference(const CefString& name) = 0;
  virtual CefRefPtr<CefDictionaryValue> GetAllPreferences(bool include_defaults) = 0;
  virtual bool CanSetPreference(const CefString& name) = 0;
  // A null value restores the default. On failure `error` says why.
  virtual bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) = 0;

  virtual void CloseAllConnections(CefRefPtr<CefCompletionCallback> callback) = 0;
};
