/*
 * Wraps a fetched response head as a read-only snapshot. Header lookup lower-cases the requested
 * name and scans the list, so the first matching field wins.
 */
#include "platform/cef/engine/response_impl.h"

#include "platform/cef/engine/text_util.h"

ResponseImpl::ResponseImpl(const FetchResponse& head)
    : m_status(head.status), m_statusText(head.statusText), m_headers(head.headers) {}

CefString ResponseImpl::GetMimeType() {
  std::wstring type = GetHeader("Content-Type").ToWString();
  // "Text/HTML; charset=utf-8" becomes "text/html"; a missing header gives an empty type.
  return text_util::ToLower(text_util::Trim(type.substr(0, type.find(L';'))));
}

CefString ResponseImpl::GetHeader(const CefString& name) {
  std::wstring lower = text_util::ToLower(name.ToWString());
  for (const auto& field : m_headers) {
    if (field.first == lower) return field.second;
  }
  return CefString();
}

void ResponseImpl::GetHeaderMap(HeaderMap& headerMap) {
  headerMap.clear();
  for (const auto& field : m_headers) headerMap.emplace(field.first, field.second);
}
