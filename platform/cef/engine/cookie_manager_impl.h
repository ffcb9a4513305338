#pragma once

#include <time.h>

#include <mutex>
#include <string>
#include <vector>

#include "include/cef_cookie.h"

// The global cookie store: cookies from Set-Cookie answers, sent back with
// matching requests. With a storage path they are kept in the file "Cookies"
// there; cookies without an expiry date only when session cookies persist.
class CookieManagerImpl : public CefCookieManager {
 public:
  static CefRefPtr<CookieManagerImpl> Global();

  void ResetForStart(bool persist_session_cookies);
  void FlushNow();
  // Network side (any thread).
  void SetFromResponse(const std::wstring& url, const std::wstring& set_cookie);
  std::wstring CookieHeaderFor(const std::wstring& url);

  void SetSupportedSchemes(const std::vector<CefString>& schemes,
                           CefRefPtr<CefCompletionCallback> callback) override;
  bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) override;
  bool VisitUrlCookies(const CefString& url, bool includeHttpOnly,
                       CefRefPtr<CefCookieVisitor> visitor) override;
  bool SetCookie(const CefString& url, const CefCookie& cookie,
                 CefRefPtr<CefSetCookieCallback> callback) override;
  bool DeleteCookies(const CefString& url, const CefString& cookie_name,
                     CefRefPtr<CefDeleteCookiesCallback> callback) override;
  bool SetStoragePath(const CefString& path, bool persist_session_cookies,
                      CefRefPtr<CefCompletionCallback> callback) override;
  bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override;

  struct Cookie {
    std::wstring name, value, domain, path;
    bool hostOnly = true;
    bool secure = false;
    bool httpOnly = false;
    time_t expires = 0;  // 0: a session cookie
    time_t creation = 0;
  };

 private:
  CookieManagerImpl() {}
  std::vector<Cookie> Matching(const std::wstring& url, bool include_http_only);
  void Store(const Cookie& cookie);
  void DropExpired();
  void LoadLocked();
  void SaveLocked();
  bool Visit(std::vector<Cookie> cookies, CefRefPtr<CefCookieVisitor> visitor);

  std::mutex m_lock;
  std::vector<Cookie> m_cookies;
  std::wstring m_file;
  bool m_persistSession = false;
  IMPLEMENT_REFCOUNTING(CookieManagerImpl);
};
