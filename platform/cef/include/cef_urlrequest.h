#pragma once

#include "include/cef_auth_callback.h"
#include "include/cef_base.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_response.h"

class CefURLRequestClient;

// A request the browser process makes itself, outside any browser: no
// handler of a browser's client hears of it, only its own client. It may be
// made on the engine's own threads only (the UI thread, the IO thread and
// the others CefPostTask names), and is used on the thread that made it.
class CefURLRequest : public virtual CefBase {
 public:
  typedef cef_urlrequest_status_t Status;
  typedef cef_errorcode_t ErrorCode;

  // Starts |request| (which becomes read-only) in |request_context| (null:
  // the global one); |client| hears of its progress. Null when it cannot be
  // made, such as off the engine's threads. The request's flags
  // (cef_urlrequest_flags_t) say whether the context's cookies and stored
  // credentials go with it and whether it stops at a redirect.
  static CefRefPtr<CefURLRequest> Create(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                                         CefRefPtr<CefRequestContext> request_context);

  virtual CefRefPtr<CefRequest> GetRequest() = 0;
  virtual CefRefPtr<CefURLRequestClient> GetClient() = 0;
  // UR_IO_PENDING until OnRequestComplete, then how it ended.
  virtual Status GetRequestStatus() = 0;
  // Why it failed or was cancelled; 0 otherwise.
  virtual ErrorCode GetRequestError() = 0;
  // The answer's head once one has arrived; null before.
  virtual CefRefPtr<CefResponse> GetResponse() = 0;
  // Ends a request still under way: it completes as UR_CANCELED.
  virtual void Cancel() = 0;
};

// Hears of one URL request, on the thread that made it unless said otherwise.
class CefURLRequestClient : public virtual CefBase {
 public:
  // The request has ended (GetRequestStatus says how). A body is complete
  // only as HTTP frames it: its length met, its last chunk come; one cut
  // short fails the request with ERR_CONTENT_LENGTH_MISMATCH or
  // ERR_INCOMPLETE_CHUNKED_ENCODING.
  virtual void OnRequestComplete(CefRefPtr<CefURLRequest> request) = 0;
  virtual void OnUploadProgress(CefRefPtr<CefURLRequest> request, int64 current, int64 total) = 0;
  // |total| is -1 when the answer does not tell it.
  virtual void OnDownloadProgress(CefRefPtr<CefURLRequest> request, int64 current, int64 total) = 0;
  // The next piece of the body, as it arrived.
  virtual void OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data, size_t data_length) = 0;
  // Called on the IO thread when a server or a proxy asks for credentials:
  // true with |callback| answered now or later, false to give none (the
  // challenge's own answer then ends the request).
  virtual bool GetAuthCredentials(bool isProxy, const CefString& host, int port, const CefString& realm,
                                  const CefString& scheme, CefRefPtr<CefAuthCallback> callback) = 0;
};
