#pragma once

#include "include/cef_auth_callback.h"
#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/cef_ssl_info.h"

// Continues or cancels a request that a handler held back.
class CefRequestCallback : public virtual CefBase {
 public:
  virtual void Continue(bool allow) = 0;
  virtual void Cancel() = 0;
};

// Navigation and network callbacks, called on the engine's UI thread.
class CefRequestHandler : public virtual CefBase {
 public:
  typedef cef_return_value_t ReturnValue;
  typedef cef_termination_status_t TerminationStatus;
  typedef cef_window_open_disposition_t WindowOpenDisposition;

  // Before every navigation of every frame, and again for each redirect
  // (`is_redirect`). Return true to cancel it.
  virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefRequest> request, bool is_redirect) {
    return false;
  }
  // A link asked for another tab (Ctrl or middle click). Return true to cancel.
  virtual bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                const CefString& target_url, WindowOpenDisposition target_disposition,
                                bool user_gesture) {
    return false;
  }
  // Before a document request is sent; the request may be changed. Return
  // RV_CONTINUE_ASYNC and answer through `callback` later.
  virtual ReturnValue OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                           CefRefPtr<CefRequest> request,
                                           CefRefPtr<CefRequestCallback> callback) {
    return RV_CONTINUE;
  }
  // A server redirect; `new_url` may be changed.
  virtual void OnResourceRedirect(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request, CefString& new_url) {}
  // A server or proxy asks for credentials. Return true and answer through
  // `callback` (now or later); false cancels, and the challenge page shows.
  virtual bool GetAuthCredentials(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, bool isProxy,
                                  const CefString& host, int port, const CefString& realm,
                                  const CefString& scheme, CefRefPtr<CefAuthCallback> callback) {
    return false;
  }
  // An address of a scheme the engine cannot load.
  virtual void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url,
                                   bool& allow_os_execution) {}
  // A certificate error. Return true and Continue(true) to load anyway; the
  // default cancels and the load fails with `cert_error`.
  virtual bool OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error,
                                  const CefString& request_url, CefRefPtr<CefSSLInfo> ssl_info,
                                  CefRefPtr<CefRequestCallback> callback) {
    return false;
  }
  virtual void OnPluginCrashed(CefRefPtr<CefBrowser> browser, const CefString& plugin_path) {}
  // The browser's view is ready (once, after OnAfterCreated).
  virtual void OnRenderViewReady(CefRefPtr<CefBrowser> browser) {}
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status) {}
};
