/*
 * Implements the engine's browser and its host: creating browsers, closing them, forwarding view
 * commands, answering frame and history queries, and turning a page's links and scripts into
 * navigations or new windows. Public calls may come from any thread; `OnUi` runs their work on the
 * engine's UI thread. Closing runs through `DoCloseBrowser` or the window's own destruction, then
 * `OnWindowDestroyed`, then a posted `FinishClose`. `m_self` keeps the browser alive from window
 * creation until `FinishClose` drops it. `m_lock` is taken for `m_hwnd`, `m_zoom` and `m_loading`,
 * and also while reading `m_frames` and the history.
 */
#include "platform/cef/engine/engine_browser.h"

#include <atomic>
#include <cmath>

#include "include/cef_app.h"
#include "platform/cef/engine/download_manager_impl.h"
#include "platform/cef/engine/engine_context.h"
#include "platform/cef/engine/engine_log.h"
#include "platform/cef/engine/function_task.h"
#include "platform/cef/engine/request_context_impl.h"
#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"
#include "platform/cef/file_address.h"

namespace {

// Frame identifiers are shared by all browsers and start at 1. Being atomic, each
// `g_nextFrameId++` hands out a distinct value even if two threads create frames at once.
std::atomic<int64> g_nextFrameId(1);

// window.open features: "width=300,height=200,left=10,top=20".
CefPopupFeatures ParseFeatures(const std::wstring& features) {
  // Each field is marked as set only when its key appears, so the caller can leave unset fields at
  // their defaults.
  CefPopupFeatures f;
  // Parts without '=' are skipped and unknown keys are ignored. A repeated key keeps its last
  // value.
  for (const std::wstring& part : text_util::Split(features, L',')) {
    size_t eq = part.find(L'=');
    if (eq == std::wstring::npos) continue;
    // Keys are trimmed and lowercased, so " Width =300" sets the width to 300.
    std::wstring key = text_util::ToLower(text_util::Trim(part.substr(0, eq)));
    // `_wtoi` reads leading digits and gives 0 when there are none: "300px" gives 300, and "abc"
    // gives 0 while still marking the field as set.
    int value = _wtoi(text_util::Trim(part.substr(eq + 1)).c_str());
    if (key == L"width")
      f.width = value, f.widthSet = 1;
    else if (key == L"height")
      f.height = value, f.heightSet = 1;
    else if (key == L"left")
      f.x = value, f.xSet = 1;
    else if (key == L"top")
      f.y = value, f.ySet = 1;
  }
  return f;
}

}  // namespace

// Browser creation ----------------------------------------------------------

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings,
                                   CefRefPtr<CefRequestContext>) {
  // The request context argument is ignored; every browser uses the global context (see
  // `GetRequestContext`).
  EngineContext* engine = EngineContext::Get();
  if (!engine) {
    engine_log::Error("CreateBrowser called while the engine is not running");
    return false;
  }
  CefWindowInfo info = windowInfo;
  CefBrowserSettings copy = settings;
  std::wstring address = url.ToWString();
  // Copies travel with the task: the caller's structures may be gone by then.
  auto shared = std::make_shared<std::pair<CefWindowInfo, CefBrowserSettings>>(info, copy);
  // The result only says whether the task was posted. A later failure of `Create` on the UI thread
  // is logged, not reported to the caller.
  return engine->UiThread()->PostTask(MakeTask([shared, client, address]() {
    EngineBrowser::Create(shared->first, client, address, shared->second, nullptr,
                          EngineBrowser::Initiator::User());
  }));
}

CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo& windowInfo,
                                                        CefRefPtr<CefClient> client, const CefString& url,
                                                        const CefBrowserSettings& settings,
                                                        CefRefPtr<CefRequestContext>) {
  EngineContext* engine = EngineContext::Get();
  // Unlike `CreateBrowser`, this path refuses to post. Off the UI thread it returns null without
  // creating anything.
  if (!engine || !engine->OnUiThread()) {
    engine_log::Fault("CreateBrowserSync must be called on the engine's UI thread");
    return nullptr;
  }
  // The raw pointer is safe to return because a successful `Create` has already stored the browser
  // in `m_self`. A failed one returns null.
  return EngineBrowser::Create(windowInfo, client, url.ToWString(), settings, nullptr,
                               EngineBrowser::Initiator::User())
      .get();
}

// The constructor takes the browser's identifier from the engine. `popup` and `opener` come from
// `Create`, which derives both from whether an opener browser was given.
EngineBrowser::EngineBrowser(CefRefPtr<CefClient> client, const CefBrowserSettings& settings, HWND opener,
                             bool popup)
    : m_id(EngineContext::NextBrowserId()),
      m_client(client),
      m_settings(settings),
      m_opener(opener),
      m_popup(popup) {}

EngineBrowser::~EngineBrowser() {}

CefRefPtr<EngineBrowser> EngineBrowser::Create(const CefWindowInfo& info, CefRefPtr<CefClient> client,
                                               const std::wstring& url, const CefBrowserSettings& settings,
                                               EngineBrowser* opener, const Initiator& initiator,
                                               const std::wstring& from) {
  EngineContext* engine = EngineContext::Get();
  if (!engine) return nullptr;
  // A popup records its opener's window handle; for `GetOpenerWindowHandle`.
  CefRefPtr<EngineBrowser> browser =
      new EngineBrowser(client, settings, opener ? opener->GetWindowHandle() : nullptr, opener != nullptr);
  // The main frame exists before the window, so it can be detached again when window creation
  // fails.
  browser->m_main = new EngineFrame(browser.get(), g_nextFrameId++, -1, std::wstring());
  if (!browser->CreateHostWindow(info)) {
    engine_log::Error("The browser window could not be created");
    // On failure, `m_self` was never set and the browser was never registered with the engine.
    // Returning null drops its last reference.
    browser->m_main->Detach();
    return nullptr;
  }
  // `m_self` is set only once a window exists, pairing it with the window's lifetime;
  // `FinishClose` clears it.
  browser->m_self = browser;
  engine->AddBrowser(browser.get());
  // `OnAfterCreated` runs before the first navigation, and the client may close the browser from
  // inside it. That is why `m_closing` is checked before navigating.
  if (CefRefPtr<CefLifeSpanHandler> handler = browser->LifeSpan()) handler->OnAfterCreated(browser.get());
  if (CefRefPtr<CefRequestHandler> handler = browser->Requests()) handler->OnRenderViewReady(browser.get());
  // The client's own address is the client's script; a popup's is its opener's.
  if (!url.empty() && !browser->m_closing)
    browser->Navigate(browser->m_main, url, TT_EXPLICIT, true, initiator,
                      opener ? kPageScript : kClientScript, from);
  // The browser is returned even when no navigation was started (empty url or already closing).
  return browser;
}

// If the engine is not running, `fn` is dropped without running.
void EngineBrowser::OnUi(std::function<void()> fn) {
  EngineContext* engine = EngineContext::Get();
  if (!engine) return;
  if (engine->OnUiThread()) {
    fn();
    return;
  }
  // The posted task holds a reference, so `this`, captured raw inside `fn`, still exists when the
  // task runs.
  CefRefPtr<EngineBrowser> self = this;
  engine->UiThread()->PostTask(MakeTask([self, fn]() { fn(); }));
}

// Each handler getter returns null when there is no client or the client supplies no such handler;
// every caller checks the result.
CefRefPtr<CefLifeSpanHandler> EngineBrowser::LifeSpan() {
  return m_client ? m_client->GetLifeSpanHandler() : nullptr;
}
CefRefPtr<CefLoadHandler> EngineBrowser::Load() {
  return m_client ? m_client->GetLoadHandler() : nullptr;
}
CefRefPtr<CefDisplayHandler> EngineBrowser::Display() {
  return m_client ? m_client->GetDisplayHandler() : nullptr;
}
CefRefPtr<CefRequestHandler> EngineBrowser::Requests() {
  return m_client ? m_client->GetRequestHandler() : nullptr;
}

// Closing -------------------------------------------------------------------

void EngineBrowser::CloseBrowser(bool) {
  // `force_close` is ignored: every close takes the same path through `DoCloseBrowser`.
  OnUi([this]() { DoCloseBrowser(); });
}

bool EngineBrowser::TryCloseBrowser() {
  // No page can object to closing (there are no unload handlers), so the
  // close always proceeds.
  CloseBrowser(false);
  return true;
}

void EngineBrowser::DoCloseBrowser() {
  // Repeated close requests are no-ops. `OnWindowDestroyed` and `ForceDestroy` set the same flag.
  if (m_closing) return;
  m_closing = true;
  // The reference keeps the browser alive through the client's `DoClose` and `DestroyWindow`.
  CefRefPtr<EngineBrowser> keep = this;
  // Loads are stopped with `notify` false, unlike `StopLoad`, which passes true.
  StopAll(false);
  if (CefRefPtr<CefLifeSpanHandler> handler = LifeSpan()) handler->DoClose(this);
  // Whatever DoClose answered, the window goes now (unless the client
  // already destroyed it); OnBeforeClose follows from its WM_DESTROY.
  HWND hwnd = GetWindowHandle();
  // `IsWindow` guards against a handle the client has already destroyed.
  if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
}

void EngineBrowser::OnWindowDestroyed() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Clearing `m_hwnd` under the lock makes `GetWindowHandle` on any thread return null from now
    // on.
    m_hwnd = nullptr;
  }
  if (!m_closing) {
    // The window went with its parent: the browser closes without DoClose.
    m_closing = true;
    StopAll(false);
  }
  // OnBeforeClose comes after the close call that destroyed the window has
  // returned, never from inside it.
  CefRefPtr<EngineBrowser> self = this;
  EngineContext* engine = EngineContext::Get();
  // `FinishClose` is posted when the engine is running; without an engine it runs at once.
  if (engine)
    engine->UiThread()->PostTask(MakeTask([self]() { self->FinishClose(); }));
  else
    FinishClose();
}

void EngineBrowser::FinishClose() {
  // `FinishClose` can be reached twice, for example by `ForceDestroy`'s direct call and the task
  // `OnWindowDestroyed` posts. The later call returns here.
  if (m_closed) return;
  m_closed = true;
  // `m_silent` is set only by `ForceDestroy`, so the client hears no `OnBeforeClose` during engine
  // shutdown.
  if (!m_silent) {
    if (CefRefPtr<CefLifeSpanHandler> handler = LifeSpan()) handler->OnBeforeClose(this);
  }
  if (EngineContext* engine = EngineContext::Get()) engine->RemoveBrowser(m_id);
  m_main->Detach();
  // Embedded frames are detached and the list emptied, so `GetFrameCount` reports 1 afterwards.
  for (auto& f : m_frames) f->Detach();
  m_frames.clear();
  m_view.SetDocument(nullptr);
  // Nothing may touch members after this line, since dropping `m_self` can release the last
  // reference.
  m_self = nullptr;  // may delete this
}

void EngineBrowser::ForceDestroy() {
  // `m_silent` is set before the window goes, so any `FinishClose` reached from the window's
  // destruction also skips the client.
  m_silent = true;
  m_closing = true;
  StopAll(false);
  HWND hwnd = GetWindowHandle();
  if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
  // The reference outlives `FinishClose`'s release of `m_self`, which could otherwise delete
  // `this` mid-call.
  CefRefPtr<EngineBrowser> keep = this;
  FinishClose();
}

// Window and view -----------------------------------------------------------

CefWindowHandle EngineBrowser::GetWindowHandle() {
  // Locked because host calls on other threads read the handle while the UI thread may clear it.
  std::lock_guard<std::mutex> guard(m_lock);
  return m_hwnd;
}

void EngineBrowser::SetFocus(bool focus) {
  OnUi([this, focus]() {
    HWND hwnd = GetWindowHandle();
    // `SetFocus(false)` does nothing; focus is never taken away.
    if (hwnd && focus) ::SetFocus(hwnd);
  });
}

void EngineBrowser::SetWindowVisibility(bool visible) {
  OnUi([this, visible]() {
    HWND hwnd = GetWindowHandle();
    // `SW_SHOWNOACTIVATE` shows the window without activating it.
    if (hwnd) ShowWindow(hwnd, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
  });
}

void EngineBrowser::WasResized() {
  OnUi([this]() { m_view.Invalidate(GetWindowHandle()); });
}

// Hiding is not tracked; the view keeps its state.
void EngineBrowser::WasHidden(bool) {}

CefRefPtr<CefRequestContext> EngineBrowser::GetRequestContext() {
  // Every browser shares the global request context.
  return RequestContextImpl::Global().get();
}

double EngineBrowser::GetZoomLevel() {
  EngineContext* engine = EngineContext::Get();
  // Off the UI thread this returns 0, not the stored level, even though `m_zoom` is kept under the
  // lock.
  if (!engine || !engine->OnUiThread()) return 0;
  std::lock_guard<std::mutex> guard(m_lock);
  return m_zoom;
}

void EngineBrowser::SetZoomLevel(double zoomLevel) {
  OnUi([this, zoomLevel]() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_zoom = zoomLevel;
    }
    // Each zoom level scales by 1.2: level 1 gives 1.2, level 2 gives 1.44, level -1 about 0.833,
    // and level 0 gives 1.
    m_view.SetZoomFactor(std::pow(1.2, zoomLevel));
    m_view.Invalidate(GetWindowHandle());
  });
}

void EngineBrowser::Find(int identifier, const CefString& searchText, bool forward, bool matchCase,
                         bool findNext) {
  // The text is copied before posting, since the caller's `CefString` need not outlive the call.
  std::wstring text = searchText.ToWString();
  OnUi([this, identifier, text, forward, matchCase, findNext]() {
    int ordinal = 0;
    RECT rect;
    // `Find` returns the match count and fills in the current match's ordinal and rectangle.
    int count = m_view.Find(GetWindowHandle(), text, forward, matchCase, findNext, &ordinal, &rect);
    ReportFind(identifier, count, rect, ordinal);
  });
}

// `ReportFind` returns false when the client has no find handler. Every report is sent as the
// final update.
bool EngineBrowser::ReportFind(int identifier, int count, const RECT& rect, int ordinal) {
  CefRefPtr<CefFindHandler> handler = m_client ? m_client->GetFindHandler() : nullptr;
  if (!handler) return false;
  // `RECT` edges become origin plus size: left 10, right 50 gives width 40.
  CefRect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  handler->OnFindResult(this, identifier, count, r, ordinal, true);
  return true;
}

void EngineBrowser::StopFinding(bool clearSelection) {
  OnUi([this, clearSelection]() { m_view.StopFinding(GetWindowHandle(), clearSelection); });
}

void EngineBrowser::Print() {
  // `Print` only logs; nothing is printed.
  engine_log::Info("Printing is not offered by this engine");
}

void EngineBrowser::StartDownload(const CefString& url) {
  std::wstring address = url.ToWString();
  OnUi([this, address]() {
    Url u = m_main->doc ? Url::Parse(m_main->Url()).Resolve(address) : Url::Parse(address);
    // The request comes from the page, as a followed link's does.
    if (u.valid) DownloadManagerImpl::Start(this, u.Href(), m_main->Url());
  });
}

void EngineBrowser::Copy() {
  // Nothing is put on the clipboard when no text is selected.
  std::wstring text = m_view.SelectedText();
  if (text.empty()) return;
  HWND hwnd = GetWindowHandle();
  if (!OpenClipboard(hwnd)) return;
  EmptyClipboard();
  // The size includes the terminating null: 5 characters take 12 bytes.
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (mem) {
    memcpy(GlobalLock(mem), text.c_str(), bytes);
    GlobalUnlock(mem);
    // On success the clipboard owns the memory; only on failure is it freed here.
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
}

void EngineBrowser::SelectAll() {
  m_view.SelectAll(GetWindowHandle());
  // After changing the selection, the whole client area is invalidated so it repaints.
  if (HWND hwnd = GetWindowHandle()) InvalidateRect(hwnd, nullptr, FALSE);
}

std::wstring EngineBrowser::FrameText(CefRefPtr<EngineFrame> frame) {
  // `FrameText` returns empty when the frame has no document.
  return frame->doc ? frame->doc->Text() : std::wstring();
}

std::wstring EngineBrowser::FrameSource(CefRefPtr<EngineFrame> frame) {
  return frame->doc ? frame->doc->source : std::wstring();
}

bool EngineBrowser::PointOfText(const std::wstring& text, POINT* client) {
  return m_view.PointOfText(GetWindowHandle(), text, client);
}

std::wstring EngineBrowser::DrawnTextForTesting(int* right) {
  HWND hwnd = GetWindowHandle();
  return hwnd ? m_view.DrawnTextForTesting(hwnd, right) : std::wstring();
}

// Frames and history --------------------------------------------------------

bool EngineBrowser::IsSame(CefRefPtr<CefBrowser> that) {
  // Browsers are compared by identifier, not by pointer.
  return that && that->GetIdentifier() == m_id;
}

bool EngineBrowser::IsLoading() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_loading;
}

bool EngineBrowser::HasDocument() {
  // A browser has a document once its main frame has a committed address.
  return m_main && !m_main->Url().empty();
}

CefRefPtr<CefFrame> EngineBrowser::GetMainFrame() {
  return m_main.get();
}

CefRefPtr<CefFrame> EngineBrowser::GetFocusedFrame() {
  // There is no focus tracking between frames: the main frame is always reported.
  return m_main.get();
}

CefRefPtr<CefFrame> EngineBrowser::GetFrame(int64 identifier) {
  // The main frame is checked without the lock; embedded frames only under it.
  if (m_main->GetIdentifier() == identifier) return m_main.get();
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& f : m_frames)
    if (f->GetIdentifier() == identifier) return f.get();
  return nullptr;
}

CefRefPtr<CefFrame> EngineBrowser::GetFrame(const CefString& name) {
  // An empty name means the main frame, matching the empty name `GetFrameNames` lists first.
  if (name.empty()) return m_main.get();
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& f : m_frames)
    if (f->GetName() == name) return f.get();
  return nullptr;
}

size_t EngineBrowser::GetFrameCount() {
  std::lock_guard<std::mutex> guard(m_lock);
  // The count includes the main frame.
  return 1 + m_frames.size();
}

void EngineBrowser::GetFrameIdentifiers(std::vector<int64>& identifiers) {
  identifiers.clear();
  // The main frame always comes first, followed by embedded frames in list order.
  identifiers.push_back(m_main->GetIdentifier());
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& f : m_frames) identifiers.push_back(f->GetIdentifier());
}

void EngineBrowser::GetFrameNames(std::vector<CefString>& names) {
  names.clear();
  names.push_back(CefString());
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& f : m_frames) names.push_back(f->GetName());
}

bool EngineBrowser::SendProcessMessage(CefProcessId, CefRefPtr<CefProcessMessage>) {
  // Pages run no script, so no render-side code could receive it.
  return false;
}

bool EngineBrowser::CanGoBack() {
  std::lock_guard<std::mutex> guard(m_lock);
  // An index of -1 means no history yet; 0 is the first entry, so going back needs at least 1.
  return m_historyIndex > 0;
}

bool EngineBrowser::CanGoForward() {
  std::lock_guard<std::mutex> guard(m_lock);
  // With three entries, index 1 can go forward (2 < 3) but index 2 cannot.
  return m_historyIndex >= 0 && m_historyIndex + 1 < static_cast<int>(m_history.size());
}

void EngineBrowser::GoBack() {
  OnUi([this]() {
    std::wstring url;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // The index moves under the lock before navigating. Passing `addToHistory` false leaves the
      // list's entries as they are.
      if (m_historyIndex <= 0) return;
      url = m_history[--m_historyIndex];
    }
    Navigate(m_main, url, static_cast<cef_transition_type_t>(TT_EXPLICIT | TT_FORWARD_BACK_FLAG), false,
             Initiator::User());
  });
}

void EngineBrowser::GoForward() {
  OnUi([this]() {
    std::wstring url;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_historyIndex < 0 || m_historyIndex + 1 >= static_cast<int>(m_history.size())) return;
      url = m_history[++m_historyIndex];
    }
    Navigate(m_main, url, static_cast<cef_transition_type_t>(TT_EXPLICIT | TT_FORWARD_BACK_FLAG), false,
             Initiator::User());
  });
}

void EngineBrowser::Reload() {
  OnUi([this]() {
    std::wstring url = m_main->Url();
    // With nothing committed yet, `Reload` repeats the navigation still in progress. With neither,
    // it does nothing.
    if (url.empty() && m_main->nav.active) url = m_main->nav.url;
    if (!url.empty()) Navigate(m_main, url, TT_RELOAD, false, Initiator::User());
  });
}

void EngineBrowser::ReloadIgnoreCache() {
  // There is no cache bypass; this is a plain `Reload`.
  Reload();
}

void EngineBrowser::StopLoad() {
  // `StopLoad` passes `notify` true, unlike the close paths.
  OnUi([this]() { StopAll(true); });
}

CefRefPtr<EngineFrame> EngineBrowser::FrameByIndex(int index) {
  // A negative index means the main frame; otherwise the match is by the frame's `Index()`, not
  // its place in `m_frames`.
  if (index < 0) return m_main;
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& f : m_frames)
    if (f->Index() == index) return f;
  return nullptr;
}

// Popups and links ----------------------------------------------------------

void EngineBrowser::OpenPopup(CefRefPtr<EngineFrame> frame, const std::wstring& url, const std::wstring& name,
                              cef_window_open_disposition_t disposition, bool userGesture,
                              const std::wstring& features, const std::wstring& from) {
  // A closing browser opens no new windows.
  if (m_closing) return;
  // The window's address comes from the page: what the page may not open,
  // it opens no window for.
  std::wstring page = frame->Url();
  if (!PageMayOpenAddress(page, url)) {
    engine_log::Info("A window a page asked for with a file: address was refused");
    return;
  }
  // Only the features the page gave override what `SetAsPopup` set.
  CefPopupFeatures popupFeatures = ParseFeatures(features);
  CefWindowInfo info;
  info.SetAsPopup(GetWindowHandle(), name);
  if (popupFeatures.widthSet) info.width = popupFeatures.width;
  if (popupFeatures.heightSet) info.height = popupFeatures.height;
  if (popupFeatures.xSet) info.x = popupFeatures.x;
  if (popupFeatures.ySet) info.y = popupFeatures.y;
  CefRefPtr<CefClient> client = m_client;
  CefBrowserSettings settings = m_settings;
  bool noScriptAccess = false;
  // `OnBeforePopup` may change `info`, `client` and `settings` before `Create` uses them.
  // Returning true cancels the window.
  if (CefRefPtr<CefLifeSpanHandler> handler = LifeSpan()) {
    if (handler->OnBeforePopup(this, frame.get(), url, name, disposition, userGesture, popupFeatures, info,
                               client, settings, &noScriptAccess))
      return;
  }
  // The new browser's opener is this browser, and its first navigation is asked for by the page.
  Create(info, client, url, settings, this, Initiator::Page(page), from);
}

void EngineBrowser::RunScript(CefRefPtr<EngineFrame> frame, const std::vector<ScriptCall>& calls,
                              ScriptTrigger trigger) {
  // The client's own script acts for the user; any other is the page's.
  Initiator initiator = trigger == kClientScript ? Initiator::User() : Initiator::Page(frame->Url());
  for (const ScriptCall& call : calls) {
    // Checked before each call, since an earlier call may have closed the browser.
    if (m_closing) return;
    if (call.kind == ScriptCall::kClose) {
      // A close ends the script; the remaining calls are not run.
      DoCloseBrowser();
      return;
    }
    Url base = Url::Parse(frame->Url());
    // An empty address opens about:blank. An address that cannot be resolved is skipped without
    // stopping later calls.
    std::wstring target = call.url.empty() ? std::wstring(L"about:blank") : call.url;
    Url resolved = base.valid ? base.Resolve(target) : Url::Parse(target);
    if (!resolved.valid) continue;
    // "_blank" opens an unnamed window; any other name becomes the window's name.
    std::wstring name = call.name == L"_blank" ? std::wstring() : call.name;
    if (call.name == L"_self" || call.name == L"_top" || call.name == L"_parent") {
      // "_self" navigates the script's frame; "_top" and "_parent" both navigate the main frame.
      Navigate(call.name == L"_self" ? frame : m_main, resolved.Href(), TT_LINK, true, initiator, trigger,
               frame->Url());
      continue;
    }
    // Windows open from a click; a page's own script may open one only
    // when the settings allow it, as the real engine's popup blocker does.
    if (trigger == kPageScript && m_settings.javascript_open_windows != STATE_ENABLED) {
      engine_log::Info("A window opened by a page's script without a click was blocked");
      continue;
    }
    // A window that asks for a size or position is a popup; otherwise a tab.
    cef_window_open_disposition_t disposition =
        call.features.empty() ? WOD_NEW_FOREGROUND_TAB : WOD_NEW_POPUP;
    // Only a click counts as a user gesture for `OnBeforePopup`.
    OpenPopup(frame, resolved.Href(), name, disposition, trigger == kUserGesture, call.features,
              frame->Url());
  }
}

void EngineBrowser::FollowLink(int frameIndex, int linkIndex, bool ctrl, bool shift, bool middle) {
  CefRefPtr<EngineFrame> frame = FrameByIndex(frameIndex);
  // `FollowLink` returns without acting when the frame, its document or the link index is missing
  // or out of range.
  if (!frame || !frame->doc || linkIndex < 0 || linkIndex >= static_cast<int>(frame->doc->links.size()))
    return;
  // The link is copied, so the steps below keep their values even if the `onclick` scripts change
  // `frame->doc`.
  DocLink link = frame->doc->links[linkIndex];
  if (!link.onclick.empty()) {
    RunScript(frame, link.onclick, kUserGesture);
    // A link with only `onclick` ends after its script, as does one whose script closed the
    // browser.
    if (link.href.empty() || m_closing) return;
  }
  if (link.href.empty()) return;
  Url target = Url::Parse(link.href);
  // A javascript: href is not navigated; only its `onclick` script runs.
  if (target.valid && target.scheme == L"javascript") return;
  // A link the page may not follow goes nowhere, in whatever tab it was
  // asked for.
  if (!PageMayOpenAddress(frame->Url(), link.href)) return;
  cef_window_open_disposition_t disposition = WOD_CURRENT_TAB;
  // Ctrl or the middle button opens a background tab, or a foreground tab with Shift; Shift alone
  // opens a new window.
  if (ctrl || middle)
    disposition = shift ? WOD_NEW_FOREGROUND_TAB : WOD_NEW_BACKGROUND_TAB;
  else if (shift)
    disposition = WOD_NEW_WINDOW;
  // Targets are compared in lower case; a named target keeps its own case as the window name.
  std::wstring t = text_util::ToLower(link.target);
  // The link's page is where the navigation comes from, whichever frame,
  // tab or window it loads into; a link marked rel="noreferrer" names none.
  std::wstring from = link.noReferrer ? std::wstring() : frame->Url();
  if (disposition != WOD_CURRENT_TAB) {
    if (CefRefPtr<CefRequestHandler> handler = Requests()) {
      // `OnOpenURLFromTab` returning true means the client handled the link itself.
      if (handler->OnOpenURLFromTab(this, frame.get(), link.href, disposition, true)) return;
    }
    OpenPopup(frame, link.href, std::wstring(), disposition, true, std::wstring(), from);
    return;
  }
  // An empty target or "_self" loads into the link's own frame; "_top" and "_parent" load into the
  // main frame.
  if (t.empty() || t == L"_self") {
    Navigate(frame, link.href, TT_LINK, true, Initiator::Page(frame->Url()), kUserGesture, from);
  } else if (t == L"_top" || t == L"_parent") {
    Navigate(m_main, link.href, TT_LINK, true, Initiator::Page(frame->Url()), kUserGesture, from);
  } else {
    // A named target opens a new window under that name.
    OpenPopup(frame, link.href, t == L"_blank" ? std::wstring() : link.target, WOD_NEW_FOREGROUND_TAB, true,
              std::wstring(), from);
  }
}
