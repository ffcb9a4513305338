#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_callback.h"

class CefCookieVisitor;
class CefSetCookieCallback;
class CefDeleteCookiesCallback;

// The cookie store. The global manager is shared by every browser of the
// global request context; with a storage path its cookies live in a file there.
class CefCookieManager : public virtual CefBase {
 public:
  static CefRefPtr<CefCookieManager> GetGlobalManager(CefRefPtr<CefCompletionCallback> callback);

  virtual void SetSupportedSchemes(const std::vector<CefString>& schemes,
                                   CefRefPtr<CefCompletionCallback> callback) = 0;
  virtual bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) = 0;
  virtual bool VisitUrlCookies(const CefString& url, bool includeHttpOnly,
                               CefRefPtr<CefCookieVisitor> visitor) = 0;
  virtual bool SetCookie(const CefString& url, const CefCookie& cookie,
                         CefRefPtr<CefSetCookieCallback> callback) = 0;
  // Empty url and name delete every cookie.
  virtual bool DeleteCookies(const CefString& url, const CefString& cookie_name,
                             CefRefPtr<CefDeleteCookiesCallback> callback) = 0;
  // Where cookies are kept: an empty path keeps them in memory. With
  // `persist_session_cookies` cookies without an expiry date are kept too.
  virtual bool SetStoragePath(const CefString& path, bool persist_session_cookies,
                              CefRefPtr<CefCompletionCallback> callback) = 0;
  virtual bool FlushStore(CefRefPtr<CefCompletionCallback> callback) = 0;
};

class CefCookieVisitor : public virtual CefBase {
 public:
  // Return false to stop; set deleteCookie to remove the cookie visited.
  virtual bool Visit(const CefCookie& cookie, int count, int total, bool& deleteCookie) = 0;
};

class CefSetCookieCallback : public virtual CefBase {
 public:
  virtual void OnComplete(bool success) = 0;
};

class CefDeleteCookiesCallback : public virtual CefBase {
 public:
  virtual void OnComplete(int num_deleted) = 0;
};
