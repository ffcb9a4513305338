#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "include/cef_task.h"
#include "include/cef_urlrequest.h"
#include "platform/cef/engine/http_fetch.h"
#include "platform/cef/engine/request_context_impl.h"

// A URL request. Its exchange runs on a worker thread of its own with the
// engine's HTTP reader, through its context's proxy: redirects are followed
// (up to 20), or the first one ends it with UR_FLAG_STOP_ON_REDIRECT; with
// UR_FLAG_ALLOW_CACHED_CREDENTIALS the global context's cookies go with it
// (HttpOnly ones included) and those its answers set are stored, as a
// navigation's are. A credentials challenge is put to the client on the IO
// thread and answered in Basic. The client hears of everything else on the
// thread that made the request. A body that does not end as HTTP frames it
// fails the request. No request body is sent: a method other than GET or
// HEAD fails with ERR_METHOD_NOT_SUPPORTED.
class URLRequestImpl : public CefURLRequest {
 public:
  // Starts `request` in `context` from the calling thread, which must be one
  // of the engine's; null otherwise.
  static CefRefPtr<URLRequestImpl> Start(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                                         CefRefPtr<RequestContextImpl> context);

  CefRefPtr<CefRequest> GetRequest() override { return m_request; }
  CefRefPtr<CefURLRequestClient> GetClient() override { return m_client; }
  Status GetRequestStatus() override;
  ErrorCode GetRequestError() override;
  CefRefPtr<CefResponse> GetResponse() override;
  void Cancel() override;

 private:
  // What the exchange needs of the engine, taken when it starts.
  struct Setup {
    std::wstring url;
    std::wstring method;
    HeaderList headers;
    int flags = 0;
    std::wstring userAgent;
    std::wstring acceptLanguage;
    bool ignoreCertificateErrors = false;
  };

  URLRequestImpl(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                 CefRefPtr<RequestContextImpl> context, CefRefPtr<CefTaskRunner> runner);
  // The exchange, on the worker thread.
  void Run(const Setup& setup);
  // The client's answer to a challenge, from the IO thread, as an
  // Authorization value; empty when it gives none.
  std::wstring AskCredentials(bool isProxy, const std::wstring& host, int port,
                              const std::wstring& challenge);
  // Runs `fn` on the client's thread, unless the request was cancelled.
  void Tell(std::function<void()> fn);
  void SetResponse(const FetchResponse& head);
  // The request has ended: the client hears it on its thread.
  void Complete(Status status, int error);

  CefRefPtr<CefRequest> m_request;
  CefRefPtr<CefURLRequestClient> m_client;
  CefRefPtr<RequestContextImpl> m_context;
  CefRefPtr<CefTaskRunner> m_runner;
  std::shared_ptr<HttpFetch::Canceller> m_canceller;
  std::mutex m_lock;  // guards what follows
  Status m_status = UR_IO_PENDING;
  ErrorCode m_error = ERR_NONE;
  CefRefPtr<CefResponse> m_response;
  bool m_cancelled = false;
  IMPLEMENT_REFCOUNTING(URLRequestImpl);
};
