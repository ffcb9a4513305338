#include "platform/cef/engine/http_fetch.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "include/internal/cef_types.h"
#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"

class HttpFetch::Canceller {
 public:
  Canceller() : wake(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Canceller() {
    if (wake) CloseHandle(wake);
  }
  Canceller(const Canceller&) = delete;
  Canceller& operator=(const Canceller&) = delete;

  std::mutex lock;
  bool cancelled = false;
  // Set when the fetch is cancelled: wakes it while it waits for WinHTTP.
  HANDLE wake;
};

namespace {

std::mutex g_activeLock;
std::set<std::shared_ptr<HttpFetch::Canceller>> g_active;

// Longer than any of WinHTTP's own time-outs: a step that WinHTTP never
// completes ends here.
const DWORD kStepLimitMs = 60000;

// What one exchange shares with WinHTTP's callbacks. WinHTTP runs each step
// on its own and reports its completion; the fetch waits for that or for its
// cancel, whichever comes first, so a cancel ends the fetch at once even
// where closing the handles does not wake a read that waits for the server.
// WinHTTP keeps a reference (the request's context) until it reports the
// request handle closing: a completion that arrives after the fetch has
// given up still finds the exchange and its buffer.
struct Exchange {
  Exchange() : done(CreateEventW(nullptr, FALSE, FALSE, nullptr)), buffer(64 * 1024) {}
  ~Exchange() {
    if (done) CloseHandle(done);
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  HANDLE done;  // set once per completed step
  // Written by the callback before |done| is set, read after the wait.
  DWORD completion = 0;   // the WINHTTP_CALLBACK_STATUS_* value of the step
  DWORD error = 0;        // for WINHTTP_CALLBACK_STATUS_REQUEST_ERROR
  DWORD bytes = 0;        // available, or read
  DWORD secureFlags = 0;  // of a certificate failure, reported before its error
  std::vector<char> buffer;
};

typedef std::shared_ptr<Exchange> ExchangeRef;

void CALLBACK StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto* ref = reinterpret_cast<ExchangeRef*>(context);
  if (!ref) return;
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
    delete ref;  // WinHTTP's last word on the request
    return;
  }
  Exchange* x = ref->get();
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
      if (info) x->secureFlags = *static_cast<DWORD*>(info);
      return;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      x->bytes = info ? *static_cast<DWORD*>(info) : 0;
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      x->bytes = length;
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      x->error = info ? static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError : ERROR_WINHTTP_INTERNAL_ERROR;
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      break;
    default:
      return;
  }
  x->completion = status;
  SetEvent(x->done);
}

// How a step that was started ended.
enum class Step { kCompleted, kFailed, kCancelled, kTimedOut };

// Waits for the step |started| began (false: it failed at once, its error
// in GetLastError); |*error| gets the error of a failed step.
Step AwaitStep(BOOL started, const ExchangeRef& x, HANDLE wake, DWORD* error) {
  if (!started) {
    *error = GetLastError();
    return WaitForSingleObject(wake, 0) == WAIT_OBJECT_0 ? Step::kCancelled : Step::kFailed;
  }
  HANDLE handles[2] = {wake, x->done};
  switch (WaitForMultipleObjects(2, handles, FALSE, kStepLimitMs)) {
    case WAIT_OBJECT_0:
      return Step::kCancelled;
    case WAIT_OBJECT_0 + 1:
      if (x->completion != WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) return Step::kCompleted;
      *error = x->error;
      return Step::kFailed;
    default:
      return Step::kTimedOut;
  }
}

int CertStatusFrom(DWORD flags) {
  int status = 0;
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) status |= CERT_STATUS_COMMON_NAME_INVALID;
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) status |= CERT_STATUS_DATE_INVALID;
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) status |= CERT_STATUS_AUTHORITY_INVALID;
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) status |= CERT_STATUS_REVOKED;
  if (flags & (WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT | WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE))
    status |= CERT_STATUS_INVALID;
  return status;
}

int CertErrorFrom(int certStatus) {
  if (certStatus & CERT_STATUS_COMMON_NAME_INVALID) return ERR_CERT_COMMON_NAME_INVALID;
  if (certStatus & CERT_STATUS_DATE_INVALID) return ERR_CERT_DATE_INVALID;
  if (certStatus & CERT_STATUS_AUTHORITY_INVALID) return ERR_CERT_AUTHORITY_INVALID;
  if (certStatus & CERT_STATUS_REVOKED) return ERR_CERT_REVOKED;
  if (certStatus & CERT_STATUS_INVALID) return ERR_CERT_INVALID;
  return ERR_SSL_PROTOCOL_ERROR;
}

int NetErrorFrom(DWORD error, bool viaProxy, int certStatus) {
  switch (error) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return viaProxy ? ERR_PROXY_CONNECTION_FAILED : ERR_NAME_NOT_RESOLVED;
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return viaProxy ? ERR_PROXY_CONNECTION_FAILED : ERR_CONNECTION_REFUSED;
    case ERROR_WINHTTP_TIMEOUT:
      return ERR_TIMED_OUT;
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return ERR_CONNECTION_RESET;
    case ERROR_WINHTTP_SECURE_FAILURE:
      return CertErrorFrom(certStatus);
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return ERR_CERT_DATE_INVALID;
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      return ERR_CERT_COMMON_NAME_INVALID;
    case ERROR_WINHTTP_SECURE_INVALID_CA:
      return ERR_CERT_AUTHORITY_INVALID;
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return ERR_CERT_REVOKED;
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      return ERR_CERT_INVALID;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return ERR_INVALID_RESPONSE;
    case ERROR_WINHTTP_OPERATION_CANCELLED:
    case ERROR_INVALID_HANDLE:
      return ERR_ABORTED;
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return ERR_INVALID_URL;
    default:
      return ERR_FAILED;
  }
}

void ParseHeaders(const std::wstring& raw, FetchResponse* out) {
  std::vector<std::wstring> lines = text_util::Split(raw, L'\n');
  for (size_t i = 0; i < lines.size(); ++i) {
    std::wstring line = lines[i];
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (i == 0) {
      // "HTTP/1.1 200 OK"
      size_t sp = line.find(L' ');
      if (sp != std::wstring::npos) {
        size_t sp2 = line.find(L' ', sp + 1);
        if (sp2 != std::wstring::npos) out->statusText = line.substr(sp2 + 1);
      }
      continue;
    }
    size_t colon = line.find(L':');
    if (colon == std::wstring::npos) continue;
    out->headers.emplace_back(text_util::ToLower(text_util::Trim(line.substr(0, colon))),
                              text_util::Trim(line.substr(colon + 1)));
  }
}

// The WinHTTP handles of one fetch, closed when the fetch ends, however it
// ends; a step still running in WinHTTP then ends on its own. Meanwhile the
// fetch is among the running ones (HttpFetch::CancelAll).
struct Handles {
  explicit Handles(std::shared_ptr<HttpFetch::Canceller> c) : canceller(std::move(c)) {
    std::lock_guard<std::mutex> guard(g_activeLock);
    g_active.insert(canceller);
  }
  ~Handles() {
    if (request) WinHttpCloseHandle(request);
    if (connect) WinHttpCloseHandle(connect);
    if (session) WinHttpCloseHandle(session);
    std::lock_guard<std::mutex> guard(g_activeLock);
    g_active.erase(canceller);
  }
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;

  std::shared_ptr<HttpFetch::Canceller> canceller;
  HINTERNET session = nullptr, connect = nullptr, request = nullptr;
};

// Opens the session, the connection and the request of `req` into `h`.
// False when WinHTTP refuses one of them.
bool OpenRequest(const FetchRequest& req, const Url& url, Handles* h) {
  bool viaProxy = !req.proxy.empty();
  std::wstring proxyName =
      viaProxy ? req.proxy.host + L":" + std::to_wstring(req.proxy.port) : std::wstring();
  h->session = WinHttpOpen(
      req.userAgent.c_str(), viaProxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
      viaProxy ? proxyName.c_str() : WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  if (!h->session) return false;
  WinHttpSetTimeouts(h->session, 15000, 15000, 30000, 30000);
  h->connect =
      WinHttpConnect(h->session, url.host.c_str(), static_cast<INTERNET_PORT>(url.EffectivePort()), 0);
  if (h->connect) {
    DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
    if (url.scheme == L"https") flags |= WINHTTP_FLAG_SECURE;
    h->request =
        WinHttpOpenRequest(h->connect, req.method.c_str(), EscapeRequestTarget(url.PathAndQuery()).c_str(),
                           nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  }
  if (!h->request) return false;
  // Redirects, credentials and cookies are the engine's business, not WinHTTP's.
  for (DWORD feature :
       {static_cast<DWORD>(WINHTTP_DISABLE_REDIRECTS), static_cast<DWORD>(WINHTTP_DISABLE_COOKIES),
        static_cast<DWORD>(WINHTTP_DISABLE_AUTHENTICATION)}) {
    WinHttpSetOption(h->request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof(feature));
  }
  if (req.ignoreCertificateErrors && url.scheme == L"https") {
    DWORD sec = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
    WinHttpSetOption(h->request, WINHTTP_OPTION_SECURITY_FLAGS, &sec, sizeof(sec));
  }
  return true;
}

// Points WinHTTP's callbacks of `request` at `x`; `*context` is what each
// step hands them. False when WinHTTP refuses.
bool AttachExchange(HINTERNET request, const ExchangeRef& x, DWORD_PTR* context) {
  if (!x->done) return false;
  if (WinHttpSetStatusCallback(request, StatusCallback,
                               WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_SECURE_FAILURE |
                                   WINHTTP_CALLBACK_FLAG_HANDLES,
                               0) == WINHTTP_INVALID_STATUS_CALLBACK)
    return false;
  auto* callbackRef = new ExchangeRef(x);
  *context = reinterpret_cast<DWORD_PTR>(callbackRef);
  if (!WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, context, sizeof(*context))) {
    // No callback can name the exchange: it stays with the fetch alone.
    delete callbackRef;
    return false;
  }
  return true;
}

// Sends the request with its headers and waits for the answer's head.
Step SendRequest(HINTERNET request, const FetchRequest& req, const ExchangeRef& x, HANDLE wake,
                 DWORD_PTR context, DWORD* error) {
  std::wstring headers;
  for (auto& hd : req.headers) headers += hd.first + L": " + hd.second + L"\r\n";
  Step step =
      AwaitStep(WinHttpSendRequest(request, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                   headers.empty() ? 0 : static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0,
                                   0, context),
                x, wake, error);
  if (step == Step::kCompleted) step = AwaitStep(WinHttpReceiveResponse(request, nullptr), x, wake, error);
  return step;
}

// The answer's status and headers.
void ReadHead(HINTERNET request, FetchResponse* out) {
  DWORD status = 0, size = sizeof(status);
  WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  out->status = static_cast<int>(status);
  size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (size > 0) {
    std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, &raw[0],
                            &size, WINHTTP_NO_HEADER_INDEX)) {
      raw.resize(size / sizeof(wchar_t));
      ParseHeaders(raw, out);
    }
  }
}

// Reads the body into `body` until the answer ends (then it is ended there)
// or `body` takes no more; anything else is the step that did not complete.
Step ReadBody(HINTERNET request, const ExchangeRef& x, HANDLE wake, FetchBody* body, DWORD* error) {
  int64 wireBytes = 0;
  for (;;) {
    // What has arrived is taken as it comes (a read of a whole buffer waits
    // for the buffer to fill), so a slow or stalled answer is seen as far as
    // it got.
    if (WaitForSingleObject(wake, 0) == WAIT_OBJECT_0) {
      *error = 0;
      return Step::kCancelled;
    }
    Step step = AwaitStep(WinHttpQueryDataAvailable(request, nullptr), x, wake, error);
    if (step != Step::kCompleted) return step;
    if (x->bytes == 0) break;  // the end of the answer
    DWORD want = std::min<DWORD>(x->bytes, static_cast<DWORD>(x->buffer.size()));
    step = AwaitStep(WinHttpReadData(request, x->buffer.data(), want, nullptr), x, wake, error);
    if (step != Step::kCompleted) return step;
    DWORD got = x->bytes;
    if (got == 0) break;
    wireBytes += got;
    if (!body->Take(x->buffer.data(), got)) return Step::kCompleted;
  }
  // WinHTTP undoes the chunks itself and ends a body whose connection
  // closed early as if it were whole: only a length can be checked here.
  body->End(body->Chunked() || body->Length() < 0 || wireBytes == body->Length());
  return Step::kCompleted;
}

// The error of a step that did not complete.
void SetStepError(Step step, DWORD error, const std::shared_ptr<HttpFetch::Canceller>& canceller,
                  const Exchange& x, bool viaProxy, FetchResponse* out) {
  if (step == Step::kCancelled || HttpFetch::Cancelled(canceller)) {
    out->error = ERR_ABORTED;
  } else if (step == Step::kTimedOut) {
    out->error = ERR_TIMED_OUT;
  } else {
    out->certStatus = CertStatusFrom(x.secureFlags);
    out->error = NetErrorFrom(error, viaProxy, out->certStatus);
  }
}

}  // namespace

std::wstring EscapeRequestTarget(const std::wstring& target) {
  return PercentEncodeUtf8(target, [](unsigned char c) { return c >= 0x80 || c <= 0x20; });
}

std::wstring FetchResponse::Header(const std::wstring& lower_name) const {
  for (auto& h : headers)
    if (h.first == lower_name) return h.second;
  return std::wstring();
}

std::vector<std::wstring> FetchResponse::AllHeaders(const std::wstring& lower_name) const {
  std::vector<std::wstring> out;
  for (auto& h : headers)
    if (h.first == lower_name) out.push_back(h.second);
  return out;
}

void ParseChallenge(const std::wstring& header, std::wstring* scheme, std::wstring* realm) {
  std::wstring h = text_util::Trim(header);
  size_t sp = h.find(L' ');
  *scheme = text_util::ToLower(h.substr(0, sp));
  realm->clear();
  std::wstring lower = text_util::ToLower(h);
  size_t r = lower.find(L"realm=");
  if (r == std::wstring::npos) return;
  size_t start = r + 6;
  if (start < h.size() && h[start] == L'"') {
    size_t end = h.find(L'"', start + 1);
    *realm = h.substr(start + 1, end == std::wstring::npos ? std::wstring::npos : end - start - 1);
  } else {
    size_t end = h.find_first_of(L", ", start);
    *realm = h.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
  }
}

std::shared_ptr<HttpFetch::Canceller> HttpFetch::NewCanceller() {
  return std::make_shared<Canceller>();
}

void HttpFetch::Cancel(const std::shared_ptr<Canceller>& canceller) {
  if (!canceller) return;
  std::lock_guard<std::mutex> guard(canceller->lock);
  canceller->cancelled = true;
  SetEvent(canceller->wake);
}

bool HttpFetch::WaitUnlessCancelled(const std::shared_ptr<Canceller>& canceller, HANDLE event) {
  if (!canceller || !canceller->wake) return WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0;
  HANDLE handles[2] = {canceller->wake, event};
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

bool HttpFetch::Cancelled(const std::shared_ptr<Canceller>& canceller) {
  if (!canceller) return false;
  std::lock_guard<std::mutex> guard(canceller->lock);
  return canceller->cancelled;
}

void HttpFetch::CancelAll() {
  std::set<std::shared_ptr<Canceller>> active;
  {
    std::lock_guard<std::mutex> guard(g_activeLock);
    active = g_active;
  }
  for (auto& c : active) Cancel(c);
}

FetchResponse HttpFetch::Run(const FetchRequest& req, const std::shared_ptr<Canceller>& cancellerIn) {
  FetchResponse out;
  std::shared_ptr<Canceller> canceller = cancellerIn ? cancellerIn : NewCanceller();
  Url url = Url::Parse(req.url);
  if (!url.valid || (url.scheme != L"http" && url.scheme != L"https") || url.host.empty()) {
    out.error = ERR_INVALID_URL;
    return out;
  }
  if (!canceller->wake) {
    out.error = ERR_FAILED;
    return out;
  }
  Handles h(canceller);
  if (Cancelled(canceller)) {
    out.error = ERR_ABORTED;
    return out;
  }
  HANDLE wake = canceller->wake;
  if (url.scheme == L"http") return RunPlain(req, wake);

  if (!OpenRequest(req, url, &h)) {
    out.error = ERR_FAILED;
    return out;
  }
  // The callbacks' reference to the exchange, released when WinHTTP reports
  // the request handle closing.
  ExchangeRef x = std::make_shared<Exchange>();
  DWORD_PTR context = 0;
  if (!AttachExchange(h.request, x, &context)) {
    out.error = ERR_FAILED;
    return out;
  }
  DWORD error = 0;
  Step step = SendRequest(h.request, req, x, wake, context, &error);
  if (step != Step::kCompleted) {
    SetStepError(step, error, canceller, *x, !req.proxy.empty(), &out);
    return out;
  }
  ReadHead(h.request, &out);
  FetchBody body(req, &out);
  if (!body.Begin()) return out;
  step = ReadBody(h.request, x, wake, &body, &error);
  if (step != Step::kCompleted) SetStepError(step, error, canceller, *x, !req.proxy.empty(), &out);
  return out;
}
