// How a frame's navigation proceeds, on the engine's UI thread:
//   OnBeforeBrowse -> loading state (true) -> OnBeforeResourceLoad -> request
//   hops on a worker thread (each redirect asks OnBeforeBrowse again, each
//   407/401 asks GetAuthCredentials) -> commit: OnLoadStart, address, title,
//   favicon addresses -> embedded frames -> OnLoadEnd -> loading state (false).
// A failure ends with OnLoadError instead of the commit; a main frame's
// error page then commits under the failed address (address, title), and
// takes no place in the back list.

#include <cstdint>
#include <thread>

#include "platform/cef/engine/cookie_manager_impl.h"
#include "platform/cef/engine/download_manager_impl.h"
#include "platform/cef/engine/engine_browser.h"
#include "platform/cef/engine/engine_context.h"
#include "platform/cef/engine/engine_log.h"
#include "platform/cef/engine/function_task.h"
#include "platform/cef/engine/html_parser.h"
#include "platform/cef/engine/request_context_impl.h"
#include "platform/cef/engine/text_encoding.h"
#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"
#include "platform/cef/file_address.h"

namespace {

// Carries a frame's navigation from an address to the document Commit installs, asking the
// client's request handler at each step. Navigate resets the frame's NavState and asks
// OnBeforeBrowse and OnBeforeResourceLoad; StartRequest serves about: and data: itself, and RunHop
// fetches file: and http(s) on a detached worker thread that posts its result to OnHopDone on the
// UI thread. OnHopDone follows redirects, asks for credentials or a certificate decision, or
// builds the document and commits it. Every later entry point compares the seq it captured with
// nav.seq, so answers for a stopped or replaced navigation are dropped.
const int kMaxRedirects = 20;
// Counted separately for the proxy and the server: each may be asked three times per navigation,
// and a further challenge is committed as the page.
const int kMaxAuthTries = 3;
// Characters of a main document read before it is shown; the rest is read
// while its first screen is already up.
const size_t kFirstReadSlice = 256 * 1024;

// Tells OnRequestAnswer which question a RequestCallbackImpl answers: an allowed resource load
// continues to StartRequest, an allowed certificate reruns the hop.
enum RequestStage { kStageResourceLoad = 1, kStageCertificate = 2 };

// Credential answer for one navigation step: the browser, frame and seq it was made for are held
// until the first Continue or Cancel.
class AuthCallbackImpl : public CefAuthCallback {
 public:
  AuthCallbackImpl(CefRefPtr<EngineBrowser> browser, CefRefPtr<EngineFrame> frame, int seq, bool isProxy)
      : m_browser(browser), m_frame(frame), m_seq(seq), m_isProxy(isProxy) {}
  void Continue(const CefString& username, const CefString& password) override {
    Answer(true, username.ToWString(), password.ToWString());
  }
  void Cancel() override { Answer(false, std::wstring(), std::wstring()); }

 private:
  // The references are swapped out under the lock, so only the first answer reaches the browser
  // and both references are released with it.
  void Answer(bool ok, const std::wstring& user, const std::wstring& password) {
    CefRefPtr<EngineBrowser> browser;
    CefRefPtr<EngineFrame> frame;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      browser.swap(m_browser);
      frame.swap(m_frame);
    }
    if (!browser) return;  // answered already
    EngineContext* engine = EngineContext::Get();
    if (!engine) return;
    int seq = m_seq;
    bool isProxy = m_isProxy;
    auto run = [browser, frame, seq, isProxy, ok, user, password]() {
      browser->OnAuthAnswer(frame, seq, isProxy, ok, user, password);
    };
    // Answered later than the handler call: continue from a fresh task.
    engine->UiThread()->PostTask(MakeTask(run));
  }

  std::mutex m_lock;
  CefRefPtr<EngineBrowser> m_browser;
  CefRefPtr<EngineFrame> m_frame;
  int m_seq;
  bool m_isProxy;
  IMPLEMENT_REFCOUNTING(AuthCallbackImpl);
};

// Allow/deny answer for OnBeforeResourceLoad or OnCertificateError; Continue(false) and Cancel
// both deny.
class RequestCallbackImpl : public CefRequestCallback {
 public:
  RequestCallbackImpl(CefRefPtr<EngineBrowser> browser, CefRefPtr<EngineFrame> frame, int seq, int stage)
      : m_browser(browser), m_frame(frame), m_seq(seq), m_stage(stage) {}
  void Continue(bool allow) override { Answer(allow); }
  void Cancel() override { Answer(false); }
  // The handler answered synchronously: later calls do nothing.
  void Disarm() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_browser = nullptr;
    m_frame = nullptr;
  }

 private:
  // As in AuthCallbackImpl, the first answer takes the references; it is posted to the UI thread
  // and checked there against the navigation's seq.
  void Answer(bool allow) {
    CefRefPtr<EngineBrowser> browser;
    CefRefPtr<EngineFrame> frame;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      browser.swap(m_browser);
      frame.swap(m_frame);
    }
    EngineContext* engine = EngineContext::Get();
    if (!browser || !engine) return;
    int seq = m_seq, stage = m_stage;
    engine->UiThread()->PostTask(MakeTask(
        [browser, frame, seq, stage, allow]() { browser->OnRequestAnswer(frame, seq, stage, allow); }));
  }

  std::mutex m_lock;
  CefRefPtr<EngineBrowser> m_browser;
  CefRefPtr<EngineFrame> m_frame;
  int m_seq;
  int m_stage;
  IMPLEMENT_REFCOUNTING(RequestCallbackImpl);
};

class SSLInfoImpl : public CefSSLInfo {
 public:
  explicit SSLInfoImpl(int status) : m_status(status) {}
  // Reports the certificate status bits the fetch returned with its error.
  cef_cert_status_t GetCertStatus() override { return static_cast<cef_cert_status_t>(m_status); }

 private:
  int m_status;
  IMPLEMENT_REFCOUNTING(SSLInfoImpl);
};

// Example: text/html; charset="UTF-8"; x is lower-cased, cut after charset= to "utf-8"; x, ended
// at the first ; or space, and unquoted to utf-8. Without charset= the result is an empty string.
std::string CharsetOf(const std::wstring& contentType) {
  std::wstring lower = text_util::ToLower(contentType);
  size_t pos = lower.find(L"charset=");
  if (pos == std::wstring::npos) return std::string();
  std::wstring cs = lower.substr(pos + 8);
  size_t end = cs.find_first_of(L"; ");
  cs = cs.substr(0, end);
  if (!cs.empty() && cs[0] == L'"') cs = cs.substr(1, cs.find(L'"', 1) - 1);
  return text_util::ToUtf8(cs);
}

// Lower-cased media type before any parameters. Example: Text/HTML; charset=UTF-8 gives text/html;
// an absent header gives an empty string.
std::wstring MimeOf(const std::wstring& contentType) {
  std::wstring lower = text_util::ToLower(text_util::Trim(contentType));
  return text_util::Trim(lower.substr(0, lower.find(L';')));
}

// An empty type counts as displayable, so an answer without a content-type is shown rather than
// downloaded.
bool IsDisplayable(const std::wstring& mime) {
  return mime.empty() || mime == L"text/html" || mime == L"application/xhtml+xml" || mime == L"text/plain" ||
         mime == L"text/xml" || mime == L"application/xml" || mime == L"application/json" ||
         mime == L"text/css" || mime == L"application/javascript" || mime == L"text/javascript";
}

// A document of the answer's type; HTML is read up to `budget` characters
// now and the rest later (HtmlDocument::ParseMore).
std::shared_ptr<HtmlDocument> BuildDocument(const std::string& bytes, const std::wstring& contentType,
                                            const std::wstring& url, size_t budget = SIZE_MAX) {
  std::wstring mime = MimeOf(contentType);
  std::string charset = CharsetOf(contentType);
  bool html = mime.empty() || mime == L"text/html" || mime == L"application/xhtml+xml";
  // For HTML, a charset the header lacks or that text_encoding does not know is replaced by one
  // sniffed from a meta tag in the bytes.
  if (html && !text_encoding::EncodingName(charset)) charset = SniffMetaCharset(bytes);
  std::wstring text = text_encoding::Decode(bytes, charset);
  // budget applies only to HTML; any other type becomes a plain text document built whole.
  return html ? StartParsingHtml(std::move(text), url, budget) : PlainTextDocument(text, url);
}

// The answer is the proxy's own challenge, not the site's.
bool IsProxyChallenge(const FetchResponse& head, bool viaProxy) {
  return viaProxy && head.status == 407;
}

}  // namespace

bool IsDownloadAnswer(const FetchResponse& head, bool viaProxy) {
  int status = head.status;
  if (status >= 300 && status < 400 && status != 304 && !head.Header(L"location").empty()) return false;
  if (status == 401 || IsProxyChallenge(head, viaProxy)) return false;
  std::wstring disposition = text_util::ToLower(head.Header(L"content-disposition"));
  return disposition.find(L"attachment") != std::wstring::npos ||
         !IsDisplayable(MimeOf(head.Header(L"content-type")));
}

bool EngineBrowser::Initiator::MayOpenFiles() const {
  // The client's own navigations may open local files; a page may only when its own address is a
  // local file.
  return !byPage || ClassifyFileAddress(page) == FileAddressKind::kLocalFile;
}

void EngineBrowser::Navigate(CefRefPtr<EngineFrame> frame, const std::wstring& urlText,
                             cef_transition_type_t transition, bool addToHistory, const Initiator& initiator,
                             ScriptTrigger trigger, const std::wstring& from, uint64 requestId) {
  // Nothing happens, not even a loading state change, when closing, without a frame, or for an
  // address that is blank after trimming.
  if (m_closing || !frame) return;
  std::wstring text = text_util::Trim(urlText);
  if (text.empty()) return;
  // A page reaches neither this machine's files (unless it is one of them)
  // nor another machine's: its request goes nowhere, unseen by the client.
  if (initiator.byPage && !PageMayOpenAddress(initiator.page, text)) {
    engine_log::Info("A page's request for a file: address was refused");
    return;
  }
  Url url = Url::Parse(text);
  // A javascript: address runs its script in the frame and starts no navigation or load events.
  if (url.valid && url.scheme == L"javascript") {
    RunScript(frame, ScanScript(url.opaque), trigger);
    return;
  }
  std::wstring href = url.valid ? url.Href() : text;

  // A jump within the same document commits at once: it changes only the
  // address, which the back list takes.
  if (url.valid && url.hasFragment && frame->doc && !frame->nav.active) {
    Url current = Url::Parse(frame->Url());
    if (current.valid && current.SpecWithoutFragment() == url.SpecWithoutFragment()) {
      frame->SetUrl(href);
      if (frame->IsMain()) {
        RecordInHistory(href, transition, addToHistory);
        if (CefRefPtr<CefDisplayHandler> handler = Display())
          handler->OnAddressChange(this, frame.get(), href);
      }
      return;
    }
  }

  std::wstring referrer = ReferrerFor(from, href);
  CefRefPtr<RequestImpl> request =
      RequestImpl::Make(href, frame->IsMain() ? RT_MAIN_FRAME : RT_SUB_FRAME, transition, false, requestId);
  request->SetReferrer(referrer, REFERRER_POLICY_DEFAULT);
  // The copy given to OnBeforeBrowse is read-only; the one the handler may change is made below as
  // nav.request.
  request->SetReadOnly(true);
  if (CefRefPtr<CefRequestHandler> handler = Requests()) {
    // Returning true drops the navigation before any state changes, so a navigation already in
    // flight goes on.
    if (handler->OnBeforeBrowse(this, frame.get(), request.get(), false)) return;
  }
  if (m_closing) return;

  // A new navigation replaces the one in flight.
  bool wasLoading = frame->nav.active && frame->nav.ownsLoading;
  CancelNavigation(frame);
  if (frame->IsMain()) {
    // Embedded frames belong to the document being replaced.
    std::vector<CefRefPtr<EngineFrame>> old;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      old.swap(m_frames);
    }
    // The old frames' loading counts are given back here, since CancelNavigation leaves
    // ownsLoading alone.
    for (auto& f : old) {
      if (f->nav.active && f->nav.ownsLoading) EndLoading();
      CancelNavigation(f);
    }
  }
  NavState& nav = frame->nav;
  nav.active = true;
  nav.committed = false;
  nav.url = href;
  nav.transition = transition;
  nav.addToHistory = addToHistory;
  nav.mayOpenFiles = initiator.MayOpenFiles();
  nav.redirects = 0;
  nav.proxyAuthTries = nav.serverAuthTries = 0;
  nav.proxyAuthorization.clear();
  nav.serverAuthorization.clear();
  // Each navigation starts from the engine setting; an allowed certificate in OnRequestAnswer
  // turns it on for this navigation only.
  nav.ignoreCertificateErrors =
      EngineContext::Get() && EngineContext::Get()->Settings().ignoreCertificateErrors;
  nav.httpStatus = 0;
  nav.nextFrame = 0;
  nav.challenge.reset();
  nav.proxy = ProxyServer();
  nav.ownsLoading = true;
  if (!wasLoading) BeginLoading();

  // An invalid address fails only after BeginLoading, so Fail's EndLoading balances it and the
  // client still sees the loading state change.
  if (!url.valid) {
    Fail(frame, ERR_INVALID_URL, href);
    return;
  }
  // The resource request: the handler may change it or hold it back.
  nav.request = RequestImpl::Make(href, frame->IsMain() ? RT_MAIN_FRAME : RT_SUB_FRAME, transition, false);
  nav.request->SetReferrer(referrer, REFERRER_POLICY_DEFAULT);
  CefRefPtr<CefRequestHandler> handler = Requests();
  if (handler) {
    int seq = nav.seq;
    CefRefPtr<RequestCallbackImpl> callback = new RequestCallbackImpl(this, frame, seq, kStageResourceLoad);
    cef_return_value_t rv =
        handler->OnBeforeResourceLoad(this, frame.get(), nav.request.get(), callback.get());
    // When asynchronous, the callback later posts OnRequestAnswer. Otherwise it is disarmed so a
    // late Continue or Cancel does nothing, and the seq check catches a handler that navigated or
    // stopped during the call.
    if (rv == RV_CONTINUE_ASYNC) return;
    callback->Disarm();
    if (seq != nav.seq) return;
    if (rv == RV_CANCEL) {
      Fail(frame, ERR_ABORTED, href);
      return;
    }
  }
  StartRequest(frame);
}

void EngineBrowser::OnRequestAnswer(CefRefPtr<EngineFrame> frame, int seq, int stage, bool allow) {
  if (m_closing || !frame || frame->nav.seq != seq || !frame->nav.active) return;
  if (!allow) {
    // A certificate denial fails with the certificate error OnHopDone kept in httpStatus; a
    // held-back resource load fails as aborted, with no error page.
    Fail(frame, stage == kStageCertificate ? frame->nav.httpStatus : static_cast<int>(ERR_ABORTED),
         frame->nav.url);
    return;
  }
  if (stage == kStageCertificate) {
    frame->nav.ignoreCertificateErrors = true;
    RunHop(frame);
  } else {
    StartRequest(frame);
  }
}

void EngineBrowser::StartRequest(CefRefPtr<EngineFrame> frame) {
  NavState& nav = frame->nav;
  // The handler may have rewritten nav.request's address; originalUrl records the address before
  // any redirect and is what a download is given as its origin.
  std::wstring changed = nav.request ? nav.request->Url() : nav.url;
  if (!changed.empty()) nav.url = changed;
  nav.originalUrl = nav.url;
  Url url = Url::Parse(nav.url);
  if (!url.valid) {
    Fail(frame, ERR_INVALID_URL, nav.url);
    return;
  }
  // about: addresses commit an empty document with status 200 without any fetch.
  if (url.scheme == L"about") {
    Commit(frame, ParseHtml(L"", nav.url), 200);
    return;
  }
  if (url.scheme == L"data") {
    // data:[<mime>][;charset=x][;base64],<text>; only text is shown.
    std::wstring body = url.opaque;
    // Example: text/plain;charset=utf-8,a%20b splits at the first comma into meta
    // text/plain;charset=utf-8 and content a%20b, which percent-decodes to a b; BuildDocument
    // reads meta as the content type. Without a comma both parts are empty and an empty document
    // is committed.
    size_t comma = body.find(L',');
    std::wstring meta =
        comma == std::wstring::npos ? std::wstring() : text_util::ToLower(body.substr(0, comma));
    std::wstring content = comma == std::wstring::npos ? std::wstring() : body.substr(comma + 1);
    if (meta.find(L"base64") != std::wstring::npos) {
      Fail(frame, ERR_NOT_IMPLEMENTED, nav.url);
      return;
    }
    std::string bytes = text_util::ToUtf8(PercentDecode(content));
    Commit(frame, BuildDocument(bytes, meta, nav.url), 200);
    return;
  }
  if (url.scheme == L"http" || url.scheme == L"https" || url.scheme == L"file") {
    RunHop(frame);
    return;
  }
  bool allowOs = false;
  if (CefRefPtr<CefRequestHandler> handler = Requests()) handler->OnProtocolExecution(this, nav.url, allowOs);
  // The engine starts no other program for an address.
  Fail(frame, ERR_UNKNOWN_URL_SCHEME, nav.url);
}

void EngineBrowser::RunHop(CefRefPtr<EngineFrame> frame) {
  EngineContext* engine = EngineContext::Get();
  if (!engine) return;
  NavState& nav = frame->nav;
  Url url = Url::Parse(nav.url);
  int seq = nav.seq;
  CefRefPtr<EngineBrowser> self = this;

  if (url.scheme == L"file") {
    // Only a file of this machine, and only for a navigation that may read
    // one: a network path is never opened, whoever asks.
    if (!nav.mayOpenFiles || ClassifyFileAddress(nav.url) != FileAddressKind::kLocalFile) {
      Fail(frame, ERR_ACCESS_DENIED, nav.url);
      return;
    }
    std::wstring path = FileUrlToPath(url);
    // WorkerStarted and WorkerFinished bracket each detached thread in this file.
    EngineContext::WorkerStarted();
    std::thread([self, frame, seq, path]() {
      FetchResponse response;
      // An empty path, a failed attribute lookup or a directory gives ERR_FILE_NOT_FOUND; a failed
      // read, capped at 16u << 20 (16,777,216), gives ERR_ACCESS_DENIED.
      DWORD attrs = GetFileAttributesW(path.c_str());
      if (path.empty() || attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        response.error = ERR_FILE_NOT_FOUND;
      } else if (!text_util::ReadWholeFile(path, &response.body, 16u << 20)) {
        response.error = ERR_ACCESS_DENIED;
      } else {
        response.status = 200;
        std::wstring lower = text_util::ToLower(path);
        // The type comes from the extension: .htm, .html and .xhtml are HTML, .txt is plain text,
        // and any other file gets an empty type, which BuildDocument also parses as HTML. Example:
        // notes.md is parsed as HTML.
        bool html = lower.size() > 4 &&
                    (lower.rfind(L".htm") == lower.size() - 4 || lower.rfind(L".html") == lower.size() - 5 ||
                     lower.rfind(L".xhtml") == lower.size() - 6);
        bool text = lower.size() > 4 && lower.rfind(L".txt") == lower.size() - 4;
        response.headers.emplace_back(L"content-type", html ? L"text/html" : (text ? L"text/plain" : L""));
      }
      // The response is posted back with the seq, so OnHopDone drops it if the navigation moved on
      // meanwhile.
      if (EngineContext* e = EngineContext::Get())
        e->UiThread()->PostTask(
            MakeTask([self, frame, seq, response]() { self->OnHopDone(frame, seq, response); }));
      EngineContext::WorkerFinished();
    }).detach();
    return;
  }

  FetchRequest request;
  request.url = nav.url;
  request.userAgent = engine->Settings().userAgent;
  request.proxy = RequestContextImpl::Global()->ProxyFor(url.scheme);
  // Kept in nav.proxy: OnHopDone handles a 407 only when a proxy was used, and asks credentials
  // for that proxy's host and port.
  nav.proxy = request.proxy;
  request.ignoreCertificateErrors = nav.ignoreCertificateErrors;
  request.headers.emplace_back(L"Accept", L"text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  request.headers.emplace_back(L"Accept-Language", engine->Settings().acceptLanguage);
  // Whatever Referer the request was given, the rule decides what goes out.
  std::wstring referrer = ReferrerFor(nav.request ? nav.request->Referrer() : std::wstring(), nav.url);
  if (!referrer.empty()) request.headers.emplace_back(L"Referer", referrer);
  // Headers set on nav.request by OnBeforeResourceLoad are added after the engine's own ones.
  if (nav.request) {
    for (auto& h : nav.request->Headers())
      request.headers.emplace_back(h.first.ToWString(), h.second.ToWString());
  }
  std::wstring cookies = CookieManagerImpl::Global()->CookieHeaderFor(nav.url);
  if (!cookies.empty()) request.headers.emplace_back(L"Cookie", cookies);
  // Credentials from earlier challenges in this navigation go out on each later hop;
  // HandleRedirect drops the server ones when the origin changes.
  request.AddAuthorizations(nav.proxyAuthorization, nav.proxyAuthorizationFor, nav.serverAuthorization);
  // The canceller lives in nav so CancelNavigation can stop this fetch; the thread keeps its own
  // reference.
  nav.canceller = HttpFetch::NewCanceller();
  std::shared_ptr<HttpFetch::Canceller> canceller = nav.canceller;
  std::wstring originalUrl = nav.originalUrl;
  EngineContext::WorkerStarted();
  std::thread([self, frame, seq, request, canceller, originalUrl]() mutable {
    // An answer that is a download is handed, still open, to the download:
    // this thread then carries its transfer.
    std::unique_ptr<DownloadTransfer> download;
    bool viaProxy = !request.proxy.empty();
    // onHead sees each answer's head before its body; it captures this thread's locals by
    // reference, and they outlive the Run call that uses it.
    request.onHead = [&](const FetchResponse& head, FetchSink* sink) -> bool {
      // Cookies are stored as they arrive, redirects included; a proxy's own
      // challenge speaks for the proxy, not for the site, and sets none.
      if (!IsProxyChallenge(head, viaProxy)) {
        for (const std::wstring& c : head.AllHeaders(L"set-cookie"))
          CookieManagerImpl::Global()->SetFromResponse(request.url, c);
      }
      // Returning true lets the fetch read the body as usual; for a download, Offer's result
      // decides.
      if (!IsDownloadAnswer(head, viaProxy)) return true;
      download.reset(new DownloadTransfer(
          self.get(), request.url, canceller,
          [self, frame, seq]() { return self->HandOverToDownload(frame, seq); }, originalUrl));
      return download->Offer(head, sink);
    };
    FetchResponse response = HttpFetch::Run(request, canceller);
    // With a download the transfer receives the final response, and no OnHopDone is posted.
    if (download) {
      download->Finish(response);
    } else if (EngineContext* e = EngineContext::Get()) {
      // The body goes over as it is, not as a copy.
      e->UiThread()->PostTask(MakeTask(
          [self, frame, seq, response = std::move(response)]() { self->OnHopDone(frame, seq, response); }));
    }
    EngineContext::WorkerFinished();
  }).detach();
}

bool EngineBrowser::HandOverToDownload(CefRefPtr<EngineFrame> frame, int seq) {
  NavState& nav = frame->nav;
  if (m_closing || nav.seq != seq || !nav.active) return false;  // stopped or replaced meanwhile
  // The fetch is the download's now: the navigation ends without it.
  nav.canceller.reset();
  // Ends as aborted: no error page, the frame keeps its document, and the client gets
  // OnLoadError(ERR_ABORTED).
  Fail(frame, ERR_ABORTED, nav.url);
  return true;
}

void EngineBrowser::OnHopDone(CefRefPtr<EngineFrame> frame, int seq, const FetchResponse& response) {
  NavState& nav = frame->nav;
  if (m_closing || nav.seq != seq || !nav.active) return;  // stopped or replaced meanwhile
  nav.canceller.reset();
  if (response.error != 0) {
    // Certificate errors are the codes from ERR_CERT_END up to ERR_CERT_BEGIN.
    bool certError = response.error <= ERR_CERT_BEGIN && response.error >= ERR_CERT_END;
    if (certError && !nav.ignoreCertificateErrors) {
      if (CefRefPtr<CefRequestHandler> handler = Requests()) {
        // The error code is kept in httpStatus so a denial in OnRequestAnswer fails with it.
        nav.httpStatus = response.error;
        CefRefPtr<RequestCallbackImpl> callback =
            new RequestCallbackImpl(this, frame, seq, kStageCertificate);
        // A true return means the handler answers through the callback later; on false the
        // callback is cancelled, which posts a denial, so the navigation fails with this error.
        if (handler->OnCertificateError(this, static_cast<cef_errorcode_t>(response.error), nav.url,
                                        new SSLInfoImpl(response.certStatus), callback.get()))
          return;
        callback->Cancel();
        return;
      }
    }
    Fail(frame, response.error, nav.url);
    return;
  }
  int status = response.status;
  Url url = Url::Parse(nav.url);
  std::wstring location = response.Header(L"location");
  // Any 3xx except 304 with a Location is followed; without a Location the answer is committed as
  // the page.
  if (status >= 300 && status < 400 && status != 304 && !location.empty()) {
    HandleRedirect(frame, location);
    return;
  }
  // A 407 counts only when a proxy was used; otherwise it is an ordinary answer.
  if ((status == 407 && !nav.proxy.empty()) || status == 401) {
    bool isProxy = status == 407;
    int& tries = isProxy ? nav.proxyAuthTries : nav.serverAuthTries;
    CefRefPtr<CefRequestHandler> handler = Requests();
    // Example: after three asked-for 401s serverAuthTries is 3, so a fourth 401 is not asked about
    // and is committed as the page with its status.
    if (handler && tries < kMaxAuthTries) {
      ++tries;
      std::wstring scheme, realm;
      ParseChallenge(
          ChooseChallenge(response.AllHeaders(isProxy ? L"proxy-authenticate" : L"www-authenticate")),
          &scheme, &realm);
      std::wstring host = isProxy ? nav.proxy.host : url.host;
      int port = isProxy ? nav.proxy.port : url.EffectivePort();
      nav.httpStatus = status;
      // The challenge's own body is kept, to be shown if credentials are refused.
      nav.challenge = BuildDocument(response.body, response.Header(L"content-type"), nav.url);
      CefRefPtr<AuthCallbackImpl> callback = new AuthCallbackImpl(this, frame, seq, isProxy);
      if (!handler->GetAuthCredentials(this, frame.get(), isProxy, host, port, realm, scheme, callback.get()))
        callback->Cancel();  // the challenge page then shows
      return;
    }
  }
  std::wstring contentType = response.Header(L"content-type");
  if (response.truncated) engine_log::Warning("A page larger than the engine's limit was cut short");
  // A main document shows once its start is read; an embedded one is read whole.
  Commit(frame,
         BuildDocument(response.body, contentType, nav.url, frame->IsMain() ? kFirstReadSlice : SIZE_MAX),
         status);
}

void EngineBrowser::OnAuthAnswer(CefRefPtr<EngineFrame> frame, int seq, bool isProxy, bool ok,
                                 const std::wstring& user, const std::wstring& password) {
  if (m_closing || !frame || frame->nav.seq != seq || !frame->nav.active) return;
  NavState& nav = frame->nav;
  if (!ok) {
    // Without credentials the challenge answer itself is the page.
    std::shared_ptr<HtmlDocument> doc = nav.challenge ? nav.challenge : ParseHtml(L"", nav.url);
    nav.challenge.reset();
    Commit(frame, doc, nav.httpStatus);
    return;
  }
  // Basic scheme: user and password joined with a colon, UTF-8 encoded, then Base64. Example: u
  // and p give u:p, so the header value is Basic dTpw.
  std::wstring value =
      L"Basic " + text_util::FromUtf8(text_util::Base64(text_util::ToUtf8(user + L":" + password)));
  if (isProxy) {
    nav.proxyAuthorization = value;
    // The proxy's Name() is stored with its credentials, tying them to the proxy they were given
    // for.
    nav.proxyAuthorizationFor = nav.proxy.Name();
  } else {
    nav.serverAuthorization = value;
  }
  nav.challenge.reset();
  // The hop runs again at the same address with the new credentials; seq is unchanged, so the
  // tries count carries on.
  RunHop(frame);
}

void EngineBrowser::HandleRedirect(CefRefPtr<EngineFrame> frame, const std::wstring& location) {
  NavState& nav = frame->nav;
  // Location is resolved against the current address, so relative targets work; only http and
  // https targets are followed.
  Url target = Url::Parse(nav.url).Resolve(location);
  if (!target.valid || (target.scheme != L"http" && target.scheme != L"https")) {
    Fail(frame, target.valid ? ERR_UNSAFE_REDIRECT : ERR_INVALID_URL, nav.url);
    return;
  }
  // Example: the 20th redirect raises the count to 20 and is followed; the 21st makes it 21 and
  // fails.
  if (++nav.redirects > kMaxRedirects) {
    Fail(frame, ERR_TOO_MANY_REDIRECTS, nav.url);
    return;
  }
  CefString newUrl = target.Href();
  // The Referer the redirected request carried, recomputed for the new target.
  std::wstring sentReferrer = ReferrerFor(nav.request ? nav.request->Referrer() : std::wstring(), nav.url);
  if (CefRefPtr<CefRequestHandler> handler = Requests()) {
    // The address OnResourceRedirect leaves in newUrl is the one checked by OnBeforeBrowse and
    // followed.
    handler->OnResourceRedirect(this, frame.get(), nav.request.get(), newUrl);
    int seq = nav.seq;
    CefRefPtr<RequestImpl> request = RequestImpl::Make(
        newUrl.ToWString(), frame->IsMain() ? RT_MAIN_FRAME : RT_SUB_FRAME,
        static_cast<cef_transition_type_t>(nav.transition | TT_SERVER_REDIRECT_FLAG), false);
    request->SetReferrer(ReferrerFor(sentReferrer, newUrl.ToWString()), REFERRER_POLICY_DEFAULT);
    request->SetReadOnly(true);
    // True cancels the redirect; the abort is skipped if the handler already started another
    // navigation.
    if (handler->OnBeforeBrowse(this, frame.get(), request.get(), true)) {
      if (nav.seq == seq) Fail(frame, ERR_ABORTED, newUrl.ToWString());
      return;
    }
    if (m_closing || nav.seq != seq) return;
  }
  std::wstring previous = nav.url;
  nav.url = newUrl.ToWString();
  // Credentials belong to the host that asked for them.
  if (Url::Parse(previous).Origin() != Url::Parse(nav.url).Origin()) nav.serverAuthorization.clear();
  // A new nav.request is made for the target with the Referer recomputed for it; RunHop reads its
  // Referrer and Headers.
  nav.request =
      RequestImpl::Make(nav.url, frame->IsMain() ? RT_MAIN_FRAME : RT_SUB_FRAME, nav.transition, false);
  nav.request->SetReferrer(ReferrerFor(sentReferrer, nav.url), REFERRER_POLICY_DEFAULT);
  RunHop(frame);
}
