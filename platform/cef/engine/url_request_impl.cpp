/*
 * Carries out a URL request on a detached worker thread and reports back on the thread that
 * created it. Start checks the call, copies what the worker needs into a Setup and launches Run.
 * Run loops over redirects and credential retries, calling HttpFetch once per hop. Results reach
 * the client through tasks posted to the creating thread's runner: Tell for data and progress,
 * which are dropped once cancelled, and Complete for the final status. The mutex guards status,
 * error, response and the cancelled flag, which the worker, the client thread and Cancel all
 * touch.
 */
#include "platform/cef/engine/url_request_impl.h"

#include <thread>
#include <utility>

#include "platform/cef/engine/cookie_manager_impl.h"
#include "platform/cef/engine/engine_context.h"
#include "platform/cef/engine/engine_log.h"
#include "platform/cef/engine/function_task.h"
#include "platform/cef/engine/request_impl.h"
#include "platform/cef/engine/response_impl.h"
#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"
#include "platform/cef/engine/waiting_auth_callback.h"

namespace {

const int kMaxAuthTries = 3;

bool IsField(const std::pair<std::wstring, std::wstring>& field, const wchar_t* lowerName) {
  return text_util::ToLower(field.first) == lowerName;
}

}  // namespace

CefRefPtr<CefURLRequest> CefURLRequest::Create(CefRefPtr<CefRequest> request,
                                               CefRefPtr<CefURLRequestClient> client,
                                               CefRefPtr<CefRequestContext> request_context) {
  CefRefPtr<RequestContextImpl> context = RequestContextImpl::Global();
  if (request_context) {
    // Every context there is comes from the engine itself.
    context = static_cast<RequestContextImpl*>(request_context.get());
  }
  return URLRequestImpl::Start(request, client, context).get();
}

URLRequestImpl::URLRequestImpl(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                               CefRefPtr<RequestContextImpl> context, CefRefPtr<CefTaskRunner> runner)
    : m_request(request),
      m_client(client),
      m_context(context),
      m_runner(runner),
      m_canceller(HttpFetch::NewCanceller()) {}

CefRefPtr<URLRequestImpl> URLRequestImpl::Start(CefRefPtr<CefRequest> request,
                                                CefRefPtr<CefURLRequestClient> client,
                                                CefRefPtr<RequestContextImpl> context) {
  EngineContext* engine = EngineContext::Get();
  // Every client callback is posted to this runner, so a thread without one is refused.
  CefRefPtr<CefTaskRunner> runner = CefTaskRunner::GetForCurrentThread();
  if (!engine || !runner) {
    engine_log::Fault("CefURLRequest::Create called off the engine's threads");
    return nullptr;
  }
  if (!request || !client) return nullptr;
  std::wstring method = text_util::ToLower(request->GetMethod().ToWString());
  Setup setup;
  setup.url = request->GetURL().ToWString();
  setup.method = method == L"head" ? L"HEAD" : L"GET";
  setup.flags = request->GetFlags();
  CefRequest::HeaderMap fields;
  request->GetHeaderMap(fields);
  for (const auto& field : fields)
    setup.headers.emplace_back(field.first.ToWString(), field.second.ToWString());
  std::wstring referrer = request->GetReferrerURL().ToWString();
  if (!referrer.empty()) setup.headers.emplace_back(L"Referer", referrer);
  setup.userAgent = engine->Settings().userAgent;
  setup.acceptLanguage = engine->Settings().acceptLanguage;
  setup.ignoreCertificateErrors = engine->Settings().ignoreCertificateErrors;
  // The method was lowercased, so "Head" also counts; any other method still gets a request
  // object, which completes with ERR_METHOD_NOT_SUPPORTED.
  bool sendable = method == L"get" || method == L"head";
  // Every request there is comes from the engine itself.
  static_cast<RequestImpl*>(request.get())->SetReadOnly(true);

  CefRefPtr<URLRequestImpl> self = new URLRequestImpl(request, client, context, runner);
  if (!sendable) {
    // Completion is posted, so the client sees OnRequestComplete only after Create has returned
    // the object.
    self->Complete(UR_FAILED, ERR_METHOD_NOT_SUPPORTED);
    return self;
  }
  EngineContext::WorkerStarted();
  // The lambda holds a reference to the request, keeping it alive until Run returns even if the
  // caller drops it.
  std::thread([self, setup]() {
    self->Run(setup);
    EngineContext::WorkerFinished();
  }).detach();
  return self;
}

CefURLRequest::Status URLRequestImpl::GetRequestStatus() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_status;
}

CefURLRequest::ErrorCode URLRequestImpl::GetRequestError() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_error;
}

CefRefPtr<CefResponse> URLRequestImpl::GetResponse() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_response;
}

void URLRequestImpl::Cancel() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Acts once and only while pending; the flag silences later Tell tasks and turns the final
    // status into UR_CANCELED, while HttpFetch::Cancel interrupts the transfer.
    if (m_status != UR_IO_PENDING || m_cancelled) return;
    m_cancelled = true;
  }
  HttpFetch::Cancel(m_canceller);
}

void URLRequestImpl::Tell(std::function<void()> fn) {
  CefRefPtr<URLRequestImpl> self = this;
  m_runner->PostTask(MakeTask([self, fn]() {
    {
      std::lock_guard<std::mutex> guard(self->m_lock);
      // Checked when the task runs rather than when it is posted, so tasks queued before Cancel
      // are dropped as well.
      if (self->m_cancelled) return;
    }
    fn();
  }));
}

void URLRequestImpl::SetResponse(const FetchResponse& head) {
  CefRefPtr<CefResponse> response = new ResponseImpl(head);
  std::lock_guard<std::mutex> guard(m_lock);
  m_response = response;
}

void URLRequestImpl::Complete(Status status, int error) {
  CefRefPtr<URLRequestImpl> self = this;
  // Unlike Tell, this is not gated on the cancelled flag, so a cancelled request still reaches
  // OnRequestComplete.
  m_runner->PostTask(MakeTask([self, status, error]() {
    {
      std::lock_guard<std::mutex> guard(self->m_lock);
      // A cancelled request ends cancelled, whatever its exchange came to.
      self->m_status = self->m_cancelled ? UR_CANCELED : status;
      self->m_error = static_cast<ErrorCode>(self->m_cancelled ? ERR_ABORTED : error);
    }
    self->m_client->OnRequestComplete(self.get());
  }));
}

std::wstring URLRequestImpl::AskCredentials(bool isProxy, const std::wstring& host, int port,
                                            const std::wstring& challenge) {
  std::wstring scheme, realm;
  ParseChallenge(challenge, &scheme, &realm);
  CefRefPtr<WaitingAuthCallback> callback = new WaitingAuthCallback();
  CefRefPtr<CefURLRequestClient> client = m_client;
  // The client answers on the IO thread while this worker blocks; a false return cancels the
  // callback so that the wait ends.
  bool posted =
      CefPostTask(TID_IO, MakeTask([client, callback, isProxy, host, port, realm, scheme]() {
                    if (!client->GetAuthCredentials(isProxy, host, port, realm, scheme, callback.get()))
                      callback->Cancel();
                  }));
  // An empty result, as when posting fails or the request is cancelled during the wait, makes Run
  // deliver the challenge response as it is.
  if (!posted || !HttpFetch::WaitUnlessCancelled(m_canceller, callback->Answered())) return std::wstring();
  return callback->BasicAuthorization();
}

void URLRequestImpl::Run(const Setup& setup) {
  // Cookies are used only for the global context, and only when the request allows cached
  // credentials.
  bool withCookies = (setup.flags & UR_FLAG_ALLOW_CACHED_CREDENTIALS) && m_context->IsGlobal();
  CefRefPtr<CookieManagerImpl> cookies = CookieManagerImpl::Global();
  std::wstring url = setup.url;
  // These live across iterations, so retry limits and credentials carry over redirects and
  // retries.
  int redirects = 0, proxyTries = 0, serverTries = 0;
  std::wstring proxyAuthorization, proxyAuthorizationFor, serverAuthorization;
  for (;;) {
    Url target = Url::Parse(url);
    FetchRequest request;
    request.url = url;
    request.method = setup.method;
    request.userAgent = setup.userAgent;
    request.proxy = m_context->ProxyFor(target.scheme);
    request.ignoreCertificateErrors = setup.ignoreCertificateErrors;
    for (const auto& field : setup.headers) {
      // The store's cookies stand in for any the request names itself.
      if (!(withCookies && IsField(field, L"cookie"))) request.headers.push_back(field);
    }
    bool languageGiven = false;
    for (const auto& field : setup.headers)
      languageGiven = languageGiven || IsField(field, L"accept-language");
    if (!languageGiven && !setup.acceptLanguage.empty())
      request.headers.emplace_back(L"Accept-Language", setup.acceptLanguage);
    if (withCookies) {
      std::wstring line = cookies->CookieHeaderFor(url);
      if (!line.empty()) request.headers.emplace_back(L"Cookie", line);
    }
    std::wstring proxyName = request.proxy.Name();
    request.AddAuthorizations(proxyAuthorization, proxyAuthorizationFor, serverAuthorization);

    // onHead records the outcome here; after HttpFetch::Run returns, the loop retries, follows the
    // redirect or completes.
    enum { kRead, kRedirected, kStopped, kAgain } next = kRead;
    std::wstring location;
    int64 received = 0;
    bool deliver = !(setup.flags & UR_FLAG_NO_DOWNLOAD_DATA);
    request.onHead = [&](const FetchResponse& head, FetchSink* sink) -> bool {
      int status = head.status;
      bool isProxy = status == 407 && !request.proxy.empty();
      // A proxy's own challenge speaks for the proxy, not for the site.
      if (withCookies && !isProxy) {
        for (const std::wstring& c : head.AllHeaders(L"set-cookie")) cookies->SetFromResponse(url, c);
      }
      // A 3xx other than 304 redirects only when it names a Location; otherwise it is delivered
      // like any other response.
      if (status >= 300 && status < 400 && status != 304 && !head.Header(L"location").empty()) {
        location = head.Header(L"location");
        if (setup.flags & UR_FLAG_STOP_ON_REDIRECT) {
          SetResponse(head);
          next = kStopped;
        } else {
          next = kRedirected;
        }
        return false;
      }
      // Proxy and server challenges each get kMaxAuthTries prompts for the whole request; after
      // that, a 401 or 407 is delivered as the response.
      int& tries = isProxy ? proxyTries : serverTries;
      if ((isProxy || status == 401) && tries < kMaxAuthTries) {
        ++tries;
        std::wstring value = AskCredentials(
            isProxy, isProxy ? request.proxy.host : target.host,
            isProxy ? request.proxy.port : target.EffectivePort(),
            ChooseChallenge(head.AllHeaders(isProxy ? L"proxy-authenticate" : L"www-authenticate")));
        if (!value.empty()) {
          (isProxy ? proxyAuthorization : serverAuthorization) = value;
          if (isProxy) proxyAuthorizationFor = proxyName;
          next = kAgain;
          return false;
        }
      }
      SetResponse(head);
      *sink = [&, deliver](const char* data, size_t size, int64 total) {
        received += static_cast<int64>(size);
        int64 now = received;
        CefRefPtr<URLRequestImpl> self = this;
        if (deliver) {
          std::string piece(data, size);
          Tell([self, piece]() { self->m_client->OnDownloadData(self.get(), piece.data(), piece.size()); });
        }
        Tell([self, now, total]() { self->m_client->OnDownloadProgress(self.get(), now, total); });
        return !HttpFetch::Cancelled(m_canceller);
      };
      return true;
    };
    FetchResponse response = HttpFetch::Run(request, m_canceller);
    if (next == kAgain) continue;
    if (next == kRedirected) {
      Url moved = target.Resolve(location);
      // ++redirects counts this hop before RedirectRefusal judges it; a nonzero refusal becomes
      // the error code.
      if (int refusal = RedirectRefusal(moved, ++redirects)) {
        Complete(UR_FAILED, refusal);
        return;
      }
      // Credentials belong to the host that asked for them.
      if (moved.Origin() != target.Origin()) serverAuthorization.clear();
      url = moved.Href();
      continue;
    }
    // A stopped redirect ends cancelled with ERR_ABORTED even though its head was stored. A fetch
    // error of ERR_ABORTED also counts as cancelled, and an unfinished transfer reports its
    // incomplete code or ERR_FAILED.
    if (next == kStopped)
      Complete(UR_CANCELED, ERR_ABORTED);
    else if (response.error)
      Complete(response.error == ERR_ABORTED ? UR_CANCELED : UR_FAILED, response.error);
    else if (!response.complete)
      Complete(UR_FAILED, response.incomplete ? response.incomplete : ERR_FAILED);
    else
      Complete(UR_SUCCESS, ERR_NONE);
    return;
  }
}
