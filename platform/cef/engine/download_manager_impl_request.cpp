// A download started by the client ("save link as"): its request goes out as
// a navigation's does, on a worker thread that then carries the download.

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "include/cef_request_handler.h"
#include "platform/cef/engine/cookie_manager_impl.h"
#include "platform/cef/engine/download_manager_impl.h"
#include "platform/cef/engine/engine_browser.h"
#include "platform/cef/engine/engine_context.h"
#include "platform/cef/engine/function_task.h"
#include "platform/cef/engine/request_context_impl.h"
#include "platform/cef/engine/url_util.h"
#include "platform/cef/engine/waiting_auth_callback.h"

namespace {

const int kMaxAuthTries = 3;

// Asks the client for credentials on the UI thread, as a navigation does,
// and waits for them; an empty result when it gives none.
std::wstring AskCredentials(CefRefPtr<EngineBrowser> browser,
                            const std::shared_ptr<HttpFetch::Canceller>& canceller, bool isProxy,
                            const std::wstring& host, int port, const std::wstring& challenge) {
  EngineContext* engine = EngineContext::Get();
  if (!engine) return std::wstring();
  std::wstring scheme, realm;
  ParseChallenge(challenge, &scheme, &realm);
  CefRefPtr<WaitingAuthCallback> callback = new WaitingAuthCallback();
  engine->UiThread()->PostTask(MakeTask([browser, callback, isProxy, host, port, realm, scheme]() {
    CefRefPtr<CefClient> client = browser->GetClient();
    CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
    if (!handler || !handler->GetAuthCredentials(browser.get(), browser->GetMainFrame(), isProxy, host, port,
                                                 realm, scheme, callback.get()))
      callback->Cancel();
  }));
  if (!HttpFetch::WaitUnlessCancelled(canceller, callback->Answered())) return std::wstring();
  return callback->BasicAuthorization();
}

// Started downloads ask their questions in the order they were started:
// each takes a turn at its start and gives it up once its question is on
// its way, or once it ends without one.
std::mutex g_turnLock;
std::condition_variable g_turnChanged;
uint64 g_nextTicket = 0;
uint64 g_turn = 0;
std::set<uint64> g_givenUp;

class Turn {
 public:
  Turn() {
    std::lock_guard<std::mutex> guard(g_turnLock);
    m_ticket = g_nextTicket++;
  }
  ~Turn() { GiveUp(); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

  // Waits until the earlier downloads have asked; false when cancelled.
  bool Await(const std::shared_ptr<HttpFetch::Canceller>& canceller) {
    std::unique_lock<std::mutex> lock(g_turnLock);
    while (g_turn != m_ticket) {
      if (HttpFetch::Cancelled(canceller)) return false;
      g_turnChanged.wait_for(lock, std::chrono::milliseconds(100));
    }
    return true;
  }
  void GiveUp() {
    std::lock_guard<std::mutex> guard(g_turnLock);
    if (m_given) return;
    m_given = true;
    g_givenUp.insert(m_ticket);
    while (g_givenUp.erase(g_turn)) ++g_turn;
    g_turnChanged.notify_all();
  }

 private:
  uint64 m_ticket = 0;
  bool m_given = false;
};

struct StartedRequest {
  CefRefPtr<EngineBrowser> browser;
  std::wstring url;
  std::wstring page;  // the address of the page it is started from
  std::wstring userAgent;
  std::wstring acceptLanguage;
  bool ignoreCertificateErrors = false;
};

void RunStartedDownload(const StartedRequest& start, Turn* turn) {
  std::shared_ptr<HttpFetch::Canceller> canceller = HttpFetch::NewCanceller();
  DownloadTransfer transfer(start.browser.get(), start.url, canceller, nullptr);
  auto offer = [&](const FetchResponse& head, FetchSink* sink) {
    if (!turn->Await(canceller)) return false;
    return transfer.Offer(head, sink, [turn]() { turn->GiveUp(); });
  };
  std::wstring url = start.url;
  // The Referer of the request in flight; each redirect recomputes it.
  std::wstring referrer = EngineBrowser::ReferrerFor(start.page, url);
  int redirects = 0, proxyTries = 0, serverTries = 0;
  std::wstring proxyAuthorization, proxyAuthorizationFor, serverAuthorization;
  for (;;) {
    Url target = Url::Parse(url);
    FetchRequest request;
    request.url = url;
    request.userAgent = start.userAgent;
    request.proxy = RequestContextImpl::Global()->ProxyFor(target.scheme);
    request.ignoreCertificateErrors = start.ignoreCertificateErrors;
    request.headers.emplace_back(L"Accept",
                                 L"text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    if (!start.acceptLanguage.empty()) request.headers.emplace_back(L"Accept-Language", start.acceptLanguage);
    if (!referrer.empty()) request.headers.emplace_back(L"Referer", referrer);
    std::wstring cookies = CookieManagerImpl::Global()->CookieHeaderFor(url);
    if (!cookies.empty()) request.headers.emplace_back(L"Cookie", cookies);
    std::wstring proxyName = request.proxy.Name();
    request.AddAuthorizations(proxyAuthorization, proxyAuthorizationFor, serverAuthorization);

    enum { kOffered, kRedirected, kAgain } next = kOffered;
    std::wstring location;
    request.onHead = [&](const FetchResponse& head, FetchSink* sink) -> bool {
      int status = head.status;
      bool isProxy = status == 407 && !request.proxy.empty();
      // Cookies are stored as they arrive, redirects included; a proxy's own
      // challenge speaks for the proxy, not for the site, and sets none.
      if (!isProxy) {
        for (const std::wstring& c : head.AllHeaders(L"set-cookie"))
          CookieManagerImpl::Global()->SetFromResponse(url, c);
      }
      if (status >= 300 && status < 400 && status != 304 && !head.Header(L"location").empty()) {
        next = kRedirected;
        location = head.Header(L"location");
        return false;
      }
      int& tries = isProxy ? proxyTries : serverTries;
      if ((isProxy || status == 401) && tries < kMaxAuthTries) {
        ++tries;
        std::wstring value = AskCredentials(
            start.browser, canceller, isProxy, isProxy ? request.proxy.host : target.host,
            isProxy ? request.proxy.port : target.EffectivePort(),
            ChooseChallenge(head.AllHeaders(isProxy ? L"proxy-authenticate" : L"www-authenticate")));
        if (!value.empty()) {
          (isProxy ? proxyAuthorization : serverAuthorization) = value;
          if (isProxy) proxyAuthorizationFor = proxyName;
          next = kAgain;
          return false;
        }
      }
      return offer(head, sink);
    };
    FetchResponse response = HttpFetch::Run(request, canceller);
    if (next == kAgain) continue;
    if (next == kRedirected) {
      Url moved = target.Resolve(location);
      int refusal = RedirectRefusal(moved, ++redirects);
      if (refusal == 0) {
        // Credentials belong to the host that asked for them.
        if (moved.Origin() != target.Origin()) serverAuthorization.clear();
        url = moved.Href();
        referrer = EngineBrowser::ReferrerFor(referrer, url);
        continue;
      }
      response = FetchResponse();
      response.error = refusal;
    }
    // A download that failed before its answer is still offered, so the
    // client hears that it failed.
    if (response.error != 0 && response.status == 0) {
      FetchSink unused;
      offer(response, &unused);
    }
    transfer.Finish(response);
    return;
  }
}

}  // namespace

void DownloadManagerImpl::Start(EngineBrowser* browser, const std::wstring& url, const std::wstring& page) {
  EngineContext* engine = EngineContext::Get();
  if (!engine) return;
  StartedRequest start;
  start.browser = browser;
  start.url = url;
  start.page = page;
  start.userAgent = engine->Settings().userAgent;
  start.acceptLanguage = engine->Settings().acceptLanguage;
  start.ignoreCertificateErrors = engine->Settings().ignoreCertificateErrors;
  auto turn = std::make_shared<Turn>();
  EngineContext::WorkerStarted();
  std::thread([start, turn]() {
    RunStartedDownload(start, turn.get());
    EngineContext::WorkerFinished();
  }).detach();
}
