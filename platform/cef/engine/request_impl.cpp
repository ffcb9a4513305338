/*
 * Implements a mutable request whose fields are guarded by a per-object mutex. Each getter copies
 * its field under the lock, and each CefRequest setter silently does nothing once the request is
 * read-only. Identifiers come from a process-wide atomic counter starting at 1 unless Make is
 * given a nonzero one.
 */
#include "platform/cef/engine/request_impl.h"

#include <atomic>

namespace {
// Atomic so that requests made on different threads get distinct values; starting at 1 leaves 0
// free to mean "none" in Make.
std::atomic<uint64> g_nextRequestId(1);
}

CefRefPtr<CefRequest> CefRequest::Create() {
  return new RequestImpl();
}

RequestImpl::RequestImpl() : m_id(g_nextRequestId++) {}

CefRefPtr<RequestImpl> RequestImpl::Make(const std::wstring& url, cef_resource_type_t type,
                                         cef_transition_type_t transition, bool read_only,
                                         uint64 identifier) {
  CefRefPtr<RequestImpl> r = new RequestImpl();
  // The counter has already advanced in the constructor; a nonzero identifier replaces that value,
  // so two requests can end up with the same identifier.
  if (identifier != 0) r->m_id = identifier;
  // No lock is taken because the object is not yet shared.
  r->m_url = url;
  r->m_type = type;
  r->m_transition = transition;
  r->m_readOnly = read_only;
  return r;
}

// The only way to lift read-only, since the other setters check the flag first.
void RequestImpl::SetReadOnly(bool read_only) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_readOnly = read_only;
}

std::wstring RequestImpl::Url() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_url;
}

std::wstring RequestImpl::Referrer() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_referrer;
}

CefRequest::HeaderMap RequestImpl::Headers() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_headers;
}

bool RequestImpl::IsReadOnly() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_readOnly;
}

// Url takes m_lock itself; std::mutex is not recursive, so these helpers must never be called with
// the lock held.
CefString RequestImpl::GetURL() {
  return Url();
}

void RequestImpl::SetURL(const CefString& url) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_readOnly) m_url = url.ToWString();
}

CefString RequestImpl::GetMethod() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_method;
}

void RequestImpl::SetMethod(const CefString& method) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_readOnly) m_method = method.ToWString();
}

// Referrer and policy change together or not at all.
void RequestImpl::SetReferrer(const CefString& referrer_url, ReferrerPolicy policy) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_readOnly) return;
  m_referrer = referrer_url.ToWString();
  m_policy = policy;
}

CefString RequestImpl::GetReferrerURL() {
  return Referrer();
}

CefRequest::ReferrerPolicy RequestImpl::GetReferrerPolicy() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_policy;
}

// Replaces the caller's map contents completely.
void RequestImpl::GetHeaderMap(HeaderMap& headerMap) {
  headerMap = Headers();
}

void RequestImpl::SetHeaderMap(const HeaderMap& headerMap) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_readOnly) m_headers = headerMap;
}

int RequestImpl::GetFlags() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_flags;
}

void RequestImpl::SetFlags(int flags) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_readOnly) m_flags = flags;
}

CefString RequestImpl::GetFirstPartyForCookies() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_firstParty;
}

void RequestImpl::SetFirstPartyForCookies(const CefString& url) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_readOnly) m_firstParty = url.ToWString();
}

CefRequest::ResourceType RequestImpl::GetResourceType() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_type;
}

CefRequest::TransitionType RequestImpl::GetTransitionType() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_transition;
}

// Read without the lock; m_id is written only in the constructor and Make, before the request is
// shared.
uint64 RequestImpl::GetIdentifier() {
  return m_id;
}
