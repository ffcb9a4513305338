#include "core/enginepagefetch.h"

#include <mutex>
#include <utility>

#include "base/strconv.h"
#include "core/closuretask.h"
#include "core/proxytasks.h"
#include "core/webclient.h"
#include "include/cef_request_context.h"
#include "include/cef_urlrequest.h"
#include "net/httpfetchlimit.h"
#include "net/httprequest.h"
#include "net/httputils.h"
#include "net/pendingfile.h"

namespace {

// How long the system's proxy settings may take to name a proxy, within the
// save's limit.
constexpr DWORD kProxyWaitMs = 5000;

// What the URL request of one hop hands to the save's thread.
struct Hop {
  Hop() : news(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Hop() {
    if (news) CloseHandle(news);
  }
  Hop(const Hop&) = delete;
  Hop& operator=(const Hop&) = delete;

  // Set whenever something below changes.
  HANDLE news;
  std::mutex lock;   // guards what follows
  std::string body;  // handed over, not yet written
  bool ended = false;
  cef_urlrequest_status_t status = UR_UNKNOWN;
  int error = 0;
  int httpStatus = 0;
  std::wstring location;
  // The server or a proxy asked for credentials this road cannot give.
  bool challenged = false;

  // The request, on the engine's UI thread only; let go once it has ended.
  CefRefPtr<CefURLRequest> request;

  void End(cef_urlrequest_status_t endedAs, int why) {
    std::lock_guard<std::mutex> hold(lock);
    ended = true;
    status = endedAs;
    error = why;
    SetEvent(news);
  }
};

class HopClient : public CefURLRequestClient {
 public:
  HopClient(std::shared_ptr<Hop> hop, bool ieEngine) : m_hop(std::move(hop)), m_ieEngine(ieEngine) {}

  void OnRequestComplete(CefRefPtr<CefURLRequest> request) override {
    CefRefPtr<CefResponse> response = request->GetResponse();
    {
      std::lock_guard<std::mutex> hold(m_hop->lock);
      m_hop->httpStatus = response ? response->GetStatus() : 0;
      m_hop->location = response ? response->GetHeader("Location").ToWString() : std::wstring();
    }
    m_hop->End(request->GetRequestStatus(), request->GetRequestError());
    m_hop->request = nullptr;
  }
  void OnUploadProgress(CefRefPtr<CefURLRequest>, int64, int64) override {}
  void OnDownloadProgress(CefRefPtr<CefURLRequest>, int64, int64) override {}
  void OnDownloadData(CefRefPtr<CefURLRequest>, const void* data, size_t size) override {
    std::lock_guard<std::mutex> hold(m_hop->lock);
    m_hop->body.append(static_cast<const char*>(data), size);
    SetEvent(m_hop->news);
  }
  bool GetAuthCredentials(bool isProxy, const CefString& host, int port, const CefString& realm,
                          const CefString& scheme, CefRefPtr<CefAuthCallback> callback) override {
    if (!m_ieEngine) {
      // As a navigation's: the VPN node's own challenge, and no other.
      return WebClient::GetInstance()->GetAuthCredentials(nullptr, nullptr, isProxy, host, port, realm,
                                                          scheme, callback);
    }
    std::lock_guard<std::mutex> hold(m_hop->lock);
    m_hop->challenged = true;
    return false;
  }

 private:
  std::shared_ptr<Hop> m_hop;
  bool m_ieEngine;
  IMPLEMENT_REFCOUNTING(HopClient);
};

bool PostUiTask(std::function<void()> fn) {
  return CefPostTask(TID_UI, new ClosureTask(std::move(fn)));
}

}  // namespace

struct EnginePageFetch::Road {
  bool ieEngine = false;
  ProxyFor systemProxy;
  // An IE tab's request context, made on the engine's UI thread at the
  // first hop and used there only.
  CefRefPtr<CefRequestContext> context;
  // An IE tab's save that met a challenge: WinINet reads the rest.
  bool viaWininet = false;

  // Reads the hop |url| (HttpHopReader).
  HttpHopResult Read(const std::shared_ptr<Road>& self, const std::wstring& path, const std::wstring& url,
                     const HttpRoute& route, HttpFetchLimit* limit, std::wstring* location);
};

EnginePageFetch EnginePageFetch::ForChromiumTab() {
  return EnginePageFetch(std::make_shared<Road>());
}

EnginePageFetch EnginePageFetch::ForIeTab(ProxyFor systemProxy) {
  auto road = std::make_shared<Road>();
  road->ieEngine = true;
  road->systemProxy = std::move(systemProxy);
  return EnginePageFetch(road);
}

int EnginePageFetch::Into(const std::wstring& path, const std::wstring& url, HttpFetchLimit* limit) {
  std::shared_ptr<Road> road = m_road;
  HttpRouteFor routeFor;
  if (road->ieEngine) {
    // WinINet's road, should it read a hop, and the IE engine's cookies.
    routeFor = [](const std::wstring& hop) {
      HttpRoute route;
      route.ieEngine = true;
      route.cookie = IeEngineCookies(hop);
      return route;
    };
  }
  HttpHopReader reader = [road](const std::wstring& file, const std::wstring& hop, const HttpRoute& route,
                                HttpFetchLimit* hopLimit, std::wstring* location) {
    return road->Read(road, file, hop, route, hopLimit, location);
  };
  return HttpDownloadPage(path, url, routeFor, limit, reader);
}

HttpHopResult EnginePageFetch::Road::Read(const std::shared_ptr<Road>& self, const std::wstring& path,
                                          const std::wstring& url, const HttpRoute& route,
                                          HttpFetchLimit* limit, std::wstring* location) {
  if (viaWininet) return HttpHopResult::NotRead;
  std::wstring proxy;
  if (ieEngine && systemProxy) proxy = systemProxy(url, limit ? limit->Waits(kProxyWaitMs) : kProxyWaitMs);
  if (limit && limit->Ended()) return HttpHopResult::Failed;
  PendingFile file(path);
  if (!file.Open()) return HttpHopResult::Failed;

  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  request->SetMethod("GET");
  request->SetFlags(UR_FLAG_SKIP_CACHE | UR_FLAG_STOP_ON_REDIRECT |
                    (ieEngine ? UR_FLAG_NONE : UR_FLAG_ALLOW_CACHED_CREDENTIALS));
  if (!route.cookie.empty()) {
    CefRequest::HeaderMap fields;
    fields.emplace("Cookie", route.cookie);
    request->SetHeaderMap(fields);
  }
  auto hop = std::make_shared<Hop>();
  if (!hop->news) return HttpHopResult::Failed;
  CefRefPtr<HopClient> client = new HopClient(hop, ieEngine);
  bool posted = PostUiTask([self, hop, request, client, proxy, url] {
    CefRefPtr<CefRequestContext> context;
    if (self->ieEngine) {
      if (!self->context)
        self->context = CefRequestContext::CreateContext(CefRequestContextSettings(), nullptr);
      context = self->context;
      if (!SetProxyPreference(context, proxy.empty() ? "direct" : "fixed_servers", WideToUtf8(proxy))) {
        hop->End(UR_FAILED, ERR_FAILED);
        return;
      }
    } else {
      // Where a navigation to the address would go.
      SwitchVpnProxyFor(WebClient::GetFirstBrowser(), url);
    }
    hop->request = CefURLRequest::Create(request, client.get(), context);
    if (!hop->request) hop->End(UR_FAILED, ERR_FAILED);
  });
  if (!posted) return HttpHopResult::Failed;

  // Writes what arrives until the request ends; a limit that ends first
  // cancels it.
  bool written = true;
  for (;;) {
    bool woke = limit ? limit->WaitFor(hop->news, INFINITE) && !limit->Ended()
                      : WaitForSingleObject(hop->news, INFINITE) == WAIT_OBJECT_0;
    if (!woke) {
      PostUiTask([hop] {
        if (hop->request) hop->request->Cancel();
        hop->request = nullptr;
      });
      return HttpHopResult::Failed;
    }
    std::string body;
    bool ended;
    {
      std::lock_guard<std::mutex> hold(hop->lock);
      body.swap(hop->body);
      ended = hop->ended;
      ResetEvent(hop->news);
    }
    written = written && file.Write(body.data(), body.size());
    if (ended) break;
  }

  std::lock_guard<std::mutex> hold(hop->lock);
  if (ieEngine && hop->challenged) {
    viaWininet = true;
    return HttpHopResult::NotRead;
  }
  bool redirect = hop->httpStatus >= 300 && hop->httpStatus <= 399;
  if (hop->status == UR_CANCELED && hop->error == ERR_ABORTED && redirect && !hop->location.empty()) {
    *location = hop->location;
    return HttpHopResult::Redirected;
  }
  if (hop->status != UR_SUCCESS || hop->httpStatus < 200 || redirect || IsHttpErrorStatus(hop->httpStatus) ||
      hop->httpStatus > 599 || !written)
    return HttpHopResult::Failed;
  return file.Commit() ? HttpHopResult::Done : HttpHopResult::Failed;
}
