#pragma once

#include "include/cef_response.h"
#include "platform/cef/engine/http_fetch.h"

// The read-only head of an answer the engine's reader took.
class ResponseImpl : public CefResponse {
 public:
  explicit ResponseImpl(const FetchResponse& head);

  bool IsReadOnly() override { return true; }
  int GetStatus() override { return m_status; }
  CefString GetStatusText() override { return m_statusText; }
  CefString GetMimeType() override;
  CefString GetHeader(const CefString& name) override;
  void GetHeaderMap(HeaderMap& headerMap) override;

 private:
  int m_status;
  std::wstring m_statusText;
  HeaderList m_headers;  // names in lower case
  IMPLEMENT_REFCOUNTING(ResponseImpl);
};
