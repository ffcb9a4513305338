// How a navigation that has its answer ends: the commit (history, view,
// address, title and favicon addresses), the embedded frames, the load
// event, a failure's error page, and a stop.

#include <string>

#include "platform/cef/engine/engine_browser.h"
#include "platform/cef/engine/engine_log.h"
#include "platform/cef/engine/html_parser.h"
#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"

namespace {

// Ends a frame's navigation once its answer is known, and keeps the browser's loading state in
// step with it. Commit installs the new document and reports the load start, address, title and
// icon addresses. For a main document it then either waits for the rest to be parsed
// (OnMainDocumentParsed) or goes on to the embedded frames, which StartFrames and LoadNextFrame
// navigate one at a time before FinishFrame sends the load end and runs load scripts. Fail,
// StopAll and CancelNavigation end a navigation early, and each raises the frame's nav.seq so
// later callbacks for the old navigation drop out. A nav that ownsLoading holds one count of
// m_loadingCount, which EndLoading gives back when it ends, and ErrorName supplies the error names
// used in logs, error pages and OnLoadError.
std::wstring ErrorName(int error) {
  switch (error) {
    case ERR_ABORTED:
      return L"ERR_ABORTED";
    case ERR_FILE_NOT_FOUND:
      return L"ERR_FILE_NOT_FOUND";
    case ERR_TIMED_OUT:
      return L"ERR_TIMED_OUT";
    case ERR_ACCESS_DENIED:
      return L"ERR_ACCESS_DENIED";
    case ERR_CONNECTION_RESET:
      return L"ERR_CONNECTION_RESET";
    case ERR_CONNECTION_REFUSED:
      return L"ERR_CONNECTION_REFUSED";
    case ERR_NAME_NOT_RESOLVED:
      return L"ERR_NAME_NOT_RESOLVED";
    case ERR_PROXY_CONNECTION_FAILED:
      return L"ERR_PROXY_CONNECTION_FAILED";
    case ERR_SSL_PROTOCOL_ERROR:
      return L"ERR_SSL_PROTOCOL_ERROR";
    case ERR_CERT_COMMON_NAME_INVALID:
      return L"ERR_CERT_COMMON_NAME_INVALID";
    case ERR_CERT_DATE_INVALID:
      return L"ERR_CERT_DATE_INVALID";
    case ERR_CERT_AUTHORITY_INVALID:
      return L"ERR_CERT_AUTHORITY_INVALID";
    case ERR_CERT_REVOKED:
      return L"ERR_CERT_REVOKED";
    case ERR_CERT_INVALID:
      return L"ERR_CERT_INVALID";
    case ERR_INVALID_URL:
      return L"ERR_INVALID_URL";
    case ERR_UNKNOWN_URL_SCHEME:
      return L"ERR_UNKNOWN_URL_SCHEME";
    case ERR_TOO_MANY_REDIRECTS:
      return L"ERR_TOO_MANY_REDIRECTS";
    case ERR_INVALID_RESPONSE:
      return L"ERR_INVALID_RESPONSE";
    case ERR_EMPTY_RESPONSE:
      return L"ERR_EMPTY_RESPONSE";
    case ERR_TUNNEL_CONNECTION_FAILED:
      return L"ERR_TUNNEL_CONNECTION_FAILED";
    case ERR_RESPONSE_HEADERS_MULTIPLE_CONTENT_LENGTH:
      return L"ERR_RESPONSE_HEADERS_MULTIPLE_CONTENT_LENGTH";
    case ERR_INVALID_HTTP_RESPONSE:
      return L"ERR_INVALID_HTTP_RESPONSE";
    default:
      return L"ERR_FAILED";
  }
}

// Replaces only <, > and &, so an address placed between tags in the error page shows as text
// instead of being read as markup; quotes pass through unchanged. Example: a&b<c> becomes
// a&amp;b&lt;c&gt;.
std::wstring HtmlEscape(const std::wstring& s) {
  std::wstring out;
  for (wchar_t c : s) {
    if (c == L'<')
      out += L"&lt;";
    else if (c == L'>')
      out += L"&gt;";
    else if (c == L'&')
      out += L"&amp;";
    else
      out += c;
  }
  return out;
}
}  // namespace

// Nested calls only count: the step from 0 to 1 alone sets m_loading and notifies the handler.
// Example: Begin, Begin, End leaves the count at 1 and sends a single OnLoadingStateChange(true).
void EngineBrowser::BeginLoading() {
  if (m_loadingCount++ > 0) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_loading = true;
  }
  if (CefRefPtr<CefLoadHandler> handler = Load())
    handler->OnLoadingStateChange(this, true, CanGoBack(), CanGoForward());
}

void EngineBrowser::EndLoading() {
  // An End without a matching Begin is ignored at zero rather than wrapping; only the step from 1
  // to 0 clears m_loading and sends OnLoadingStateChange(false).
  if (m_loadingCount == 0 || --m_loadingCount > 0) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_loading = false;
  }
  if (CefRefPtr<CefLoadHandler> handler = Load())
    handler->OnLoadingStateChange(this, false, CanGoBack(), CanGoForward());
}

void EngineBrowser::CancelNavigation(CefRefPtr<EngineFrame> frame) {
  NavState& nav = frame->nav;
  // Raising seq makes every callback, posted task and parse result that captured the old number
  // stop at its seq check. ownsLoading is left alone: callers read it first and decide on
  // EndLoading themselves.
  ++nav.seq;
  if (nav.canceller) HttpFetch::Cancel(nav.canceller);
  nav.canceller.reset();
  nav.active = false;
}

void EngineBrowser::Commit(CefRefPtr<EngineFrame> frame, std::shared_ptr<HtmlDocument> doc, int status) {
  NavState& nav = frame->nav;
  // Marked before any handler call, so StopAll ends this navigation with OnLoadEnd rather than an
  // error, and embedded frames of a main frame count as part of its load.
  nav.committed = true;
  nav.httpStatus = status;
  doc->url = nav.url;
  frame->doc = doc;
  frame->SetUrl(nav.url);
  HWND hwnd = GetWindowHandle();
  if (frame->IsMain()) {
    RecordInHistory(nav.url, nav.transition, nav.addToHistory);
    m_view.SetDocument(doc);
    m_view.Invalidate(hwnd);
    // A new main document always starts scrolled to the top.
    if (hwnd) SetScrollPos(hwnd, SB_VERT, 0, TRUE);
    m_awaitingParse = false;
  } else {
    UpdateFrameDocument(frame);
  }
  // OnLoadStart may navigate again or close the browser; the seq taken here and m_closing tell
  // whether this commit still stands afterwards.
  int seq = nav.seq;
  CefRefPtr<CefLoadHandler> load = Load();
  if (load) load->OnLoadStart(this, frame.get(), nav.transition);
  if (m_closing || nav.seq != seq) return;
  if (frame->IsMain()) {
    CefRefPtr<CefDisplayHandler> display = Display();
    // What was reported is remembered so OnMainDocumentParsed later reports only a title or icon
    // list that differs.
    m_shownTitle = doc->title;
    m_shownIcons = doc->iconUrls.size();
    if (display) {
      display->OnAddressChange(this, frame.get(), nav.url);
      // Without a <title> the address stands for it, as browsers show it.
      display->OnTitleChange(this, doc->title.empty() ? nav.url : doc->title);
      std::vector<CefString> icons;
      for (auto& i : doc->iconUrls) icons.push_back(i);
      Url u = Url::Parse(nav.url);
      // With no icons in the document, an http or https page gets its origin followed by
      // /favicon.ico as its one icon address; other schemes report none. This added address is not
      // counted in m_shownIcons.
      if (icons.empty() && (u.scheme == L"http" || u.scheme == L"https"))
        icons.push_back(u.Origin() + L"/favicon.ico");
      if (!icons.empty()) display->OnFaviconURLChange(this, icons);
    }
    if (m_closing || nav.seq != seq) return;
    if (!doc->Complete()) {
      // The rest is read as the view lays it out (OnWorkTimer).
      m_awaitingParse = true;
      // m_parseSeq ties the awaited parse to this navigation; StartFrames then runs from
      // OnMainDocumentParsed instead of here.
      m_parseSeq = seq;
      return;
    }
    StartFrames(frame);
  } else {
    // An embedded frame ends at once with its status; FinishFrame resumes the main frame's frame
    // loop if this frame was part of it.
    FinishFrame(frame, status);
  }
}

void EngineBrowser::RecordInHistory(const std::wstring& url, cef_transition_type_t transition,
                                    bool addToHistory) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (addToHistory) {
    // A new entry drops any forward entries first. Example: history A, B, C at index 0 and a new D
    // gives A, D at index 1.
    if (m_historyIndex + 1 < static_cast<int>(m_history.size())) m_history.resize(m_historyIndex + 1);
    m_history.push_back(url);
    m_historyIndex = static_cast<int>(m_history.size()) - 1;
  } else if (m_historyIndex >= 0 && (transition & TT_SOURCE_MASK) == TT_RELOAD) {
    m_history[m_historyIndex] = url;
  } else if (m_historyIndex >= 0 && (transition & TT_FORWARD_BACK_FLAG)) {
    m_history[m_historyIndex] = url;
  }
}

void EngineBrowser::OnMainDocumentParsed() {
  // Cleared first, so a return below does not leave the browser waiting for a parse that has
  // already been reported.
  m_awaitingParse = false;
  NavState& nav = m_main->nav;
  std::shared_ptr<HtmlDocument> doc = m_main->doc;
  // Drops out if the browser is closing, or if the main frame was stopped or renavigated since
  // Commit set m_parseSeq.
  if (m_closing || nav.seq != m_parseSeq || !nav.active || !doc) return;
  CefRefPtr<CefDisplayHandler> display = Display();
  // What the start of the document did not yet hold.
  if (display && !doc->title.empty() && doc->title != m_shownTitle) {
    m_shownTitle = doc->title;
    display->OnTitleChange(this, doc->title);
  }
  if (display && doc->iconUrls.size() != m_shownIcons) {
    m_shownIcons = doc->iconUrls.size();
    std::vector<CefString> icons(doc->iconUrls.begin(), doc->iconUrls.end());
    display->OnFaviconURLChange(this, icons);
  }
  // The display handler may have navigated or closed the browser during the title or icon calls.
  if (m_closing || nav.seq != m_parseSeq || !nav.active) return;
  StartFrames(m_main);
}

void EngineBrowser::StartFrames(CefRefPtr<EngineFrame> main) {
  NavState& nav = main->nav;
  // The document's embedded frames load before its load event.
  std::vector<CefRefPtr<EngineFrame>> frames;
  for (size_t i = 0; i < main->doc->frames.size(); ++i) {
    // Each frame's id is built from the browser id, the navigation's seq and its position.
    // Example: m_id 3, seq 7 and the first frame (i 0) give 3*100000 + 7*100 + 0 + 1 = 300701.
    frames.push_back(
        new EngineFrame(this, static_cast<int64>(m_id) * 100000 + nav.seq * 100 + static_cast<int64>(i) + 1,
                        static_cast<int>(i), main->doc->frames[i].name));
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Swapped under m_lock, as Navigate, StopAll and LoadNextFrame read or copy m_frames under the
    // same lock.
    m_frames = frames;
  }
  LoadNextFrame(main);
}

void EngineBrowser::LoadNextFrame(CefRefPtr<EngineFrame> main) {
  NavState& nav = main->nav;
  int seq = nav.seq;
  // Frames start in order from nav.nextFrame, one in flight at a time, and a frame with no src is
  // skipped. The loop stops once the browser is closing or the main navigation is stopped or
  // replaced, which handlers called by Navigate can cause.
  while (!m_closing && nav.seq == seq && nav.active) {
    CefRefPtr<EngineFrame> next;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (nav.nextFrame < m_frames.size()) next = m_frames[nav.nextFrame];
    }
    if (!next) break;
    ++nav.nextFrame;
    const DocFrame& info = main->doc->frames[next->Index()];
    if (info.src.empty()) continue;
    Navigate(next, info.src, TT_AUTO_SUBFRAME, false, Initiator::Page(main->Url()));
    // Part of the main frame's load: it does not count on its own.
    if (next->nav.active) {
      // Navigate counted the frame with BeginLoading; while the main load holds the count this
      // only went from 1 to 2, so EndLoading brings it back to 1 with no notification. With
      // ownsLoading cleared, the frame's FinishFrame or Fail resumes this loop instead of ending
      // loading.
      if (next->nav.ownsLoading) {
        next->nav.ownsLoading = false;
        EndLoading();
      }
      return;  // FinishFrame continues with the next one
    }
  }
  // Reached when no frame is left in flight; frames that ended inside Navigate, such as about:
  // ones or failures, were passed over by the loop. The main frame's own load end follows.
  if (m_closing || nav.seq != seq || !nav.active) return;
  FinishFrame(main, nav.httpStatus);
}

void EngineBrowser::FinishFrame(CefRefPtr<EngineFrame> frame, int status) {
  NavState& nav = frame->nav;
  // nav.active goes false before OnLoadEnd, so the handler already sees the navigation as over.
  nav.active = false;
  if (CefRefPtr<CefLoadHandler> load = Load()) load->OnLoadEnd(this, frame.get(), status);
  bool owned = nav.ownsLoading;
  nav.ownsLoading = false;
  // An embedded frame whose count was released in LoadNextFrame belongs to the main frame's load:
  // the next frame starts, and the main frame's own FinishFrame ends loading later.
  if (!frame->IsMain() && !owned && m_main->nav.active && m_main->nav.committed) {
    LoadNextFrame(m_main);
    return;
  }
  if (owned) EndLoading();
  // Load scripts run only for a main document, after its loading count has been given back.
  if (frame->IsMain() && frame->doc && !frame->doc->loadScripts.empty() && !m_closing)
    RunScript(frame, frame->doc->loadScripts, kPageScript);
}

void EngineBrowser::Fail(CefRefPtr<EngineFrame> frame, int error, const std::wstring& url) {
  NavState& nav = frame->nav;
  bool owned = nav.ownsLoading;
  // owned and partOfMain are read before ownsLoading is cleared below; partOfMain is the same test
  // FinishFrame makes.
  bool partOfMain = !frame->IsMain() && !owned && m_main->nav.active && m_main->nav.committed;
  CancelNavigation(frame);
  nav.ownsLoading = false;
  engine_log::Info("Load failed: " + text_util::ToUtf8(ErrorName(error)) + " (" + std::to_string(error) +
                   ")");
  // An aborted load shows no error page, so the frame keeps the document it had.
  if (error != ERR_ABORTED) {
    // An error page in place of the document.
    std::wstring html = L"<title>" + HtmlEscape(url) + L"</title><p>This page cannot be shown.</p><p>" +
                        HtmlEscape(url) + L"</p><p>" + ErrorName(error) + L"</p>";
    std::shared_ptr<HtmlDocument> doc = ParseHtml(html, url);
    doc->source.clear();
    frame->doc = doc;
    if (frame->IsMain()) {
      frame->SetUrl(url);
      m_view.SetDocument(doc);
      m_view.Invalidate(GetWindowHandle());
    } else {
      UpdateFrameDocument(frame);
    }
  }
  // seq is taken after CancelNavigation has raised it, so a navigation started from OnLoadError
  // raises it again and suppresses ReportErrorPage.
  int seq = nav.seq;
  if (CefRefPtr<CefLoadHandler> load = Load())
    load->OnLoadError(this, frame.get(), static_cast<cef_errorcode_t>(error), ErrorName(error), url);
  if (error != ERR_ABORTED && frame->IsMain() && !m_closing && nav.seq == seq) ReportErrorPage(frame, url);
  if (partOfMain) {
    LoadNextFrame(m_main);
    return;
  }
  if (owned) EndLoading();
}

void EngineBrowser::ReportErrorPage(CefRefPtr<EngineFrame> frame, const std::wstring& url) {
  CefRefPtr<CefDisplayHandler> display = Display();
  // The page has no title of its own: the address stands for it.
  m_shownTitle = url;
  // The remembered title and icon count are set to what the error page shows.
  m_shownIcons = 0;
  if (!display) return;
  display->OnAddressChange(this, frame.get(), url);
  display->OnTitleChange(this, url);
}

void EngineBrowser::StopAll(bool notify) {
  std::vector<CefRefPtr<EngineFrame>> frames;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // A copy taken under the lock; the loop below calls handlers, which may navigate and replace
    // m_frames.
    frames = m_frames;
  }
  for (auto& f : frames) {
    // Each active embedded frame is cancelled; with notify it gets OnLoadError(ERR_ABORTED) and
    // gives back its loading count if it still held one.
    if (!f->nav.active) continue;
    bool owned = f->nav.ownsLoading;
    std::wstring url = f->nav.url;
    CancelNavigation(f);
    f->nav.ownsLoading = false;
    if (!notify) continue;
    if (CefRefPtr<CefLoadHandler> load = Load())
      load->OnLoadError(this, f.get(), ERR_ABORTED, L"ERR_ABORTED", url);
    if (owned) EndLoading();
  }
  NavState& nav = m_main->nav;
  if (!nav.active) return;
  // A document still being read keeps what it has.
  if (m_awaitingParse && m_main->doc) m_main->doc->StopParsing();
  m_awaitingParse = false;
  // State is captured before CancelNavigation: a committed main frame ends with OnLoadEnd and its
  // status, one still waiting for its answer with OnLoadError(ERR_ABORTED) at its address.
  bool committed = nav.committed;
  bool owned = nav.ownsLoading;
  int status = nav.httpStatus;
  std::wstring url = nav.url;
  CancelNavigation(m_main);
  nav.ownsLoading = false;
  if (!notify) return;
  if (CefRefPtr<CefLoadHandler> load = Load()) {
    if (committed)
      load->OnLoadEnd(this, m_main.get(), status);
    else
      load->OnLoadError(this, m_main.get(), ERR_ABORTED, L"ERR_ABORTED", url);
  }
  if (owned) EndLoading();
}

void EngineBrowser::ShowString(CefRefPtr<EngineFrame> frame, const std::wstring& html,
                               const std::wstring& url) {
  if (m_closing) return;
  CancelNavigation(frame);
  NavState& nav = frame->nav;
  // The given HTML is shown as an explicit navigation added to history, with status 200 and no
  // request stage; the BeginLoading below is given back by FinishFrame or Fail through
  // ownsLoading.
  nav.active = true;
  nav.url = url;
  nav.transition = TT_EXPLICIT;
  nav.addToHistory = true;
  nav.ownsLoading = true;
  nav.nextFrame = 0;
  BeginLoading();
  Commit(frame, ParseHtml(html, url), 200);
}

void EngineBrowser::UpdateFrameDocument(CefRefPtr<EngineFrame> frame) {
  // The view takes an embedded frame's document by its position in the main document's frame list,
  // then repaints.
  m_view.SetFrameDocument(frame->Index(), frame->doc);
  m_view.Invalidate(GetWindowHandle());
}
