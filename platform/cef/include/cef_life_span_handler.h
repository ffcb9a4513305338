#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"

class CefClient;

// Browser creation and closing. Called on the engine's UI thread.
class CefLifeSpanHandler : public virtual CefBase {
 public:
  typedef cef_window_open_disposition_t WindowOpenDisposition;

  // A page asks for a new window (a link with a target, window.open). Return
  // true to refuse; otherwise the popup is created with `windowInfo`, `client`
  // and `settings`, which the handler may change.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             const CefString& target_url, const CefString& target_frame_name,
                             WindowOpenDisposition target_disposition, bool user_gesture,
                             const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                             CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                             bool* no_javascript_access) {
    return false;
  }
  // The browser and its window exist.
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) {}
  virtual bool RunModal(CefRefPtr<CefBrowser> browser) { return false; }
  // The browser is closing (CloseBrowser, or the page closed its window). The
  // engine destroys the browser window after this call whatever it returns.
  virtual bool DoClose(CefRefPtr<CefBrowser> browser) { return false; }
  // Last call for the browser; release references to it here.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) {}
};
