/*
 * Declares the request class with its defaults: method GET, main-frame resource, explicit
 * transition, writable. Url, Referrer and Headers return locked copies as standard types for
 * engine code, beside the CefRequest overrides.
 */
#pragma once

#include <mutex>
#include <string>

#include "include/cef_request.h"

// A request. The engine makes the ones it hands to OnBeforeBrowse read-only.
class RequestImpl : public CefRequest {
 public:
  // Takes the next value of the global identifier counter.
  RequestImpl();
  // `identifier` 0 gives the request an identifier of its own.
  static CefRefPtr<RequestImpl> Make(const std::wstring& url, cef_resource_type_t type,
                                     cef_transition_type_t transition, bool read_only, uint64 identifier = 0);

  // Not part of CefRequest; lets engine code lock or unlock a request.
  void SetReadOnly(bool read_only);
  std::wstring Url();
  std::wstring Referrer();
  HeaderMap Headers();

  bool IsReadOnly() override;
  CefString GetURL() override;
  void SetURL(const CefString& url) override;
  CefString GetMethod() override;
  void SetMethod(const CefString& method) override;
  void SetReferrer(const CefString& referrer_url, ReferrerPolicy policy) override;
  CefString GetReferrerURL() override;
  ReferrerPolicy GetReferrerPolicy() override;
  void GetHeaderMap(HeaderMap& headerMap) override;
  void SetHeaderMap(const HeaderMap& headerMap) override;
  int GetFlags() override;
  void SetFlags(int flags) override;
  CefString GetFirstPartyForCookies() override;
  void SetFirstPartyForCookies(const CefString& url) override;
  ResourceType GetResourceType() override;
  TransitionType GetTransitionType() override;
  uint64 GetIdentifier() override;

 private:
  // Guards every field except m_id.
  std::mutex m_lock;
  // When true, every CefRequest setter is ignored.
  bool m_readOnly = false;
  std::wstring m_url;
  std::wstring m_method = L"GET";
  std::wstring m_referrer;
  ReferrerPolicy m_policy = REFERRER_POLICY_DEFAULT;
  HeaderMap m_headers;
  int m_flags = 0;
  std::wstring m_firstParty;
  ResourceType m_type = RT_MAIN_FRAME;
  TransitionType m_transition = TT_EXPLICIT;
  // Set from the counter, or from Make's nonzero identifier.
  uint64 m_id;
  IMPLEMENT_REFCOUNTING(RequestImpl);
};
