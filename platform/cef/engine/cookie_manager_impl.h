#pragma once

#include <time.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "include/cef_cookie.h"

// The global cookie store: cookies from Set-Cookie answers, sent back with
// matching requests. With a storage path they are kept in the file "Cookies"
// there, one cookie a line of nine tab-separated fields (name, value,
// domain, path, host-only, secure, http-only, expiry, creation; seconds since
// 1970); cookies without an expiry date only when session cookies persist.
//
// Each window of the browser is a process of its own on the same profile,
// so several stores write one file. A store writes it under a lock that all
// of them share (a named mutex), after reading it again: what other stores
// wrote stays, merged with what this one changed since it last read the
// file. Of two sets of one cookie the one created later stays; a cookie this
// store deleted stays deleted unless another store set it again after.
class CookieManagerImpl : public CefCookieManager {
 public:
  static CefRefPtr<CookieManagerImpl> Global();
  // A store of its own, as another window's process has it.
  static CefRefPtr<CookieManagerImpl> CreateForTesting();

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
  // Notes a cookie set or deleted by this store since it last read the file.
  void NoteSet(const Cookie& cookie);
  void NoteDeleted(const Cookie& cookie, time_t when);
  // Whether the cookie goes into the file.
  bool Kept(const Cookie& cookie) const { return cookie.expires != 0 || m_persistSession; }
  // This store's cookies merged with those of the file, |onDisk|.
  void MergeLocked(const std::vector<Cookie>& onDisk);
  void LoadLocked();
  void SaveLocked();
  bool Visit(std::vector<Cookie> cookies, CefRefPtr<CefCookieVisitor> visitor);

  std::mutex m_lock;
  std::vector<Cookie> m_cookies;
  std::wstring m_file;
  bool m_persistSession = false;
  // Since the file was last read: the cookies this store set (by their
  // name, domain and path), and those it deleted, with when.
  std::set<std::wstring> m_setHere;
  std::map<std::wstring, time_t> m_deletedHere;
  IMPLEMENT_REFCOUNTING(CookieManagerImpl);
};
