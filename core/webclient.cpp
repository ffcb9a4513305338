#include "core/webclient.h"

#include <memory>

#include "base/mainwndmsg.h"
#include "base/strconv.h"
#include "base/windowmessages.h"
#include "core/browserevent.h"
#include "core/browserurl.h"
#include "core/closuretask.h"
#include "core/downloadmanager.h"
#include "core/proxytasks.h"
#include "core/tabcefbody.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/cef_task.h"
#include "net/accountsession.h"

namespace {

// The handlers below must run on the engine's UI thread; a call from any
// other thread is a fault of the program, written to the engine's log.
#define WEBCLIENT_REQUIRE_UI_THREAD() \
  if (!CefCurrentlyOn(TID_UI))        \
  ::logging::LogMessage("core/webclient.cpp", __LINE__, "CefCurrentlyOn(TID_UI)").stream()

bool PostUiTask(std::function<void()> fn) {
  return CefPostTask(TID_UI, new ClosureTask(std::move(fn)));
}

}  // namespace

WebClient::WebClient() = default;

WebClient::~WebClient() = default;

WebClient* WebClient::GetInstance() {
  // The static reference keeps the client alive whatever the engine
  // releases, for instance when the last Chromium tab closes.
  static CefRefPtr<WebClient> instance(new WebClient());
  return instance.get();
}

CefRefPtr<CefBrowser> WebClient::GetFirstBrowser() {
  WebClient* self = GetInstance();
  base::AutoLock hold(self->m_lock);
  if (self->m_browsers.empty()) return nullptr;
  return self->m_browsers.begin()->second.browser;
}

void WebClient::CreateBrowser(HWND parent, const std::wstring& url, const std::optional<ResolvedUrl>& known) {
  m_bodyBarWindow = parent;
  CefWindowInfo info;
  // The body bar sizes the window once it adopts it.
  info.SetAsChild(parent, RECT{0, 0, 0, 0});
  CefString address(WideToUtf8(url));
  // Noted before the request: the engine may create the browser at once.
  unsigned serial = ++m_nextCreation;
  {
    base::AutoLock hold(m_lock);
    m_expectedNew.emplace_back(serial, known && known->address == url ? known : std::nullopt);
  }
  if (CefBrowserHost::CreateBrowser(info, this, address, CefBrowserSettings(), nullptr)) return;
  base::AutoLock hold(m_lock);
  for (auto it = m_expectedNew.begin(); it != m_expectedNew.end(); ++it) {
    if (it->first == serial) {
      m_expectedNew.erase(it);
      break;
    }
  }
}

void CreateCefBrowser(HWND parent, const std::wstring& url, const std::optional<ResolvedUrl>& known) {
  WebClient::GetInstance()->CreateBrowser(parent, url, known);
}

void WebClient::ExpectNavigation(int browserId, uint64 requestId, const std::optional<ResolvedUrl>& target) {
  base::AutoLock hold(m_lock);
  if (target)
    m_expected[browserId] = Expected{requestId, *target};
  else
    m_expected.erase(browserId);
}

std::optional<ResolvedUrl> WebClient::TakeExpected(int browserId, uint64 requestId) {
  base::AutoLock hold(m_lock);
  auto it = m_expected.find(browserId);
  if (it == m_expected.end()) return std::nullopt;
  // Another navigation (a link, a script) may come first: the resolution
  // waits for its own.
  if (it->second.requestId != 0 && it->second.requestId != requestId) return std::nullopt;
  std::optional<ResolvedUrl> target = std::move(it->second.target);
  m_expected.erase(it);
  return target;
}

bool WebClient::PostEvent(BrowserEvent* event) {
  int browserId = event->browserId;
  return PostObjectInLParamToMainWindow(WM_CEF_BROWSER_EVENT, static_cast<WPARAM>(browserId),
                                        std::unique_ptr<BrowserEvent>(event));
}

bool WebClient::IsKnown(int browserId) {
  base::AutoLock hold(m_lock);
  return m_browsers.count(browserId) != 0;
}

// ---- Life span -------------------------------------------------------------

bool WebClient::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&, const CefString&,
                              CefLifeSpanHandler::WindowOpenDisposition target_disposition, bool,
                              const CefPopupFeatures&, CefWindowInfo& windowInfo, CefRefPtr<CefClient>&,
                              CefBrowserSettings&, bool*) {
  // Only new tabs and windows become tabs; a download, a current-tab or an
  // off-the-record request is refused.
  if (target_disposition < WOD_NEW_FOREGROUND_TAB || target_disposition > WOD_NEW_WINDOW) return true;
  if (m_enabled) windowInfo.SetAsChild(m_bodyBarWindow.load(), RECT{0, 0, 0, 0});
  // Same client, same settings: the popup is one more browser of ours and
  // becomes a tab through OnAfterCreated.
  return false;
}

void WebClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  WEBCLIENT_REQUIRE_UI_THREAD();
  ++m_openBrowsers;
  std::optional<ResolvedUrl> shown;
  if (!browser->IsPopup()) {
    // A browser CreateBrowser asked for: the engine creates them in the
    // order asked.
    base::AutoLock hold(m_lock);
    if (!m_expectedNew.empty()) {
      // The engine starts the browser's first navigation once this call has
      // returned: it takes the resolution.
      shown = m_expectedNew.front().second;
      if (shown) m_expected[browser->GetIdentifier()] = Expected{0, *shown};
      m_expectedNew.pop_front();
    }
  }
  if (!m_pendingUrl.empty()) {
    if (m_enabled) {
      PostObjectInLParamToMainWindow(WM_NAVIGATE_URL, static_cast<WPARAM>(m_pendingPage),
                                     std::unique_ptr<std::wstring>(new std::wstring(m_pendingUrl)));
    }
    m_pendingUrl.clear();
  }

  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  HWND window = host ? host->GetWindowHandle() : nullptr;
  if (!window) return;  // no window: no body, page or tab

  InstallKeyboardHook(GetWindowThreadProcessId(window, nullptr));

  TabCefBody* body = new TabCefBody();
  body->SetBrowser(browser);
  int id = browser->GetIdentifier();
  {
    base::AutoLock hold(m_lock);
    if (m_browsers.count(id)) {
      delete body;
      return;
    }
    m_browsers[id] = Entry{body, browser};
  }
  BrowserEvent* event = new BrowserEvent(BrowserEvent::kCreated, id);
  event->window = window;
  // The address of a tab the user opened shows at once.
  event->resolved = std::move(shown);
  PostEvent(event);

  // A browser that arrives while the engine is being shut down gets no tab.
  if (m_shutdownPending) host->CloseBrowser(true);
}

bool WebClient::DoClose(CefRefPtr<CefBrowser> browser) {
  WEBCLIENT_REQUIRE_UI_THREAD();
  int id = browser->GetIdentifier();
  TabCefBody* body = nullptr;
  {
    base::AutoLock hold(m_lock);
    auto it = m_browsers.find(id);
    if (it == m_browsers.end()) return false;
    body = it->second.body;
    m_browsers.erase(it);
    // The main thread may still be using the body; it deletes it once it has
    // taken the body's page and window away.
    m_closed[id] = body;
  }
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  HWND window = host ? host->GetWindowHandle() : nullptr;

  BrowserEvent* event = new BrowserEvent(BrowserEvent::kClosed, id);
  event->window = window;
  if (!PostEvent(event)) {
    // No main window: nothing there can hold the body any more.
    base::AutoLock hold(m_lock);
    m_closed.erase(id);
    delete body;
  }
  // The window belongs to this thread, and only DestroyWindow takes it down.
  if (window && IsWindow(window)) DestroyWindow(window);
  return true;
}

void WebClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  WEBCLIENT_REQUIRE_UI_THREAD();
  --m_openBrowsers;
  if (browser) {
    m_ieTabFromSubFrame.erase(browser->GetIdentifier());
    m_navigating.erase(browser->GetIdentifier());
    m_errorPages.erase(browser->GetIdentifier());
    ExpectNavigation(browser->GetIdentifier(), 0, std::nullopt);
  }
  // The engine still counts the browser until this call has returned; the
  // check runs after it.
  CefRefPtr<WebClient> self = this;
  PostUiTask([self]() { self->CheckEngineIdle(); });
}

void WebClient::InstallKeyboardHook(DWORD thread) {
  if (!thread) return;
  base::AutoLock hold(m_lock);
  // All browser windows of a thread share one hook: a second one would act
  // on every key twice.
  if (m_hooks.count(thread)) return;
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, KeyboardHookProc, nullptr, thread);
  if (hook) m_hooks[thread] = hook;
}

void WebClient::RemoveKeyboardHooks() {
  std::map<DWORD, HHOOK> hooks;
  {
    base::AutoLock hold(m_lock);
    hooks.swap(m_hooks);
  }
  for (auto& entry : hooks) UnhookWindowsHookEx(entry.second);
}

// ---- Shutdown ----------------------------------------------------------------

void WebClient::ShutdownWhenClosed(std::function<void()> then) {
  m_afterShutdown = std::move(then);
  m_shutdownPending = true;
  CefRefPtr<WebClient> self = this;
  bool posted = PostUiTask([self]() {
    // Browsers still open now have no page left (or are closing already):
    // close them, and the last close reports the idle engine.
    std::vector<CefRefPtr<CefBrowser>> open;
    {
      base::AutoLock hold(self->m_lock);
      for (auto& entry : self->m_browsers) open.push_back(entry.second.browser);
    }
    for (CefRefPtr<CefBrowser>& browser : open) browser->GetHost()->CloseBrowser(true);
    self->CheckEngineIdle();
  });
  if (!posted) RunShutdown();  // the engine does not run: nothing to wait for
}

bool WebClient::ShutdownAndWait(DWORD timeoutMs) {
  bool done = false;
  ShutdownWhenClosed([&done]() { done = true; });
  HWND main = GetMainWindowHandle();
  DWORD start = GetTickCount();
  while (!done) {
    MSG msg;
    // Only the engine's events: the main window is closing, and nothing else
    // it might be asked to do meanwhile (a new tab, a dialog) may run now.
    // Messages sent from other threads are served while this thread waits.
    if (main && PeekMessageW(&msg, main, WM_CEF_BROWSER_EVENT, WM_CEF_BROWSER_EVENT, PM_REMOVE)) {
      HandleBrowserEvent(msg.wParam, msg.lParam);
      continue;
    }
    DWORD waited = GetTickCount() - start;
    if (!main || waited >= timeoutMs) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - waited, QS_POSTMESSAGE | QS_SENDMESSAGE);
  }
  if (!done) {
    // Nobody runs the engine's last events: the shutdown stays undone.
    m_afterShutdown = nullptr;
  }
  return done;
}

void WebClient::CheckEngineIdle() {
  if (!m_shutdownPending || m_openBrowsers > 0) return;
  RemoveKeyboardHooks();
  if (!PostEvent(new BrowserEvent(BrowserEvent::kEngineIdle, 0))) {
    // No main window to finish the shutdown on; the engine stays up.
  }
}

void WebClient::RunShutdown() {
  if (!m_shutdownPending.exchange(false)) return;
  CefShutdown();
  std::function<void()> then = std::move(m_afterShutdown);
  m_afterShutdown = nullptr;
  if (then) then();
}

// ---- Navigation ----------------------------------------------------------------

bool WebClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                               CefRefPtr<CefRequest> request, bool is_redirect) {
  WEBCLIENT_REQUIRE_UI_THREAD();
  std::wstring url = request->GetURL().ToWString();

  bool mainFrame = frame && frame->IsMain();
  int browserId = browser->GetIdentifier();
  // A main-frame navigation that was asked for with its address resolved
  // takes that resolution, whatever text the engine made of the address;
  // any other (a redirect, a link, a sub-frame) is resolved here, once.
  std::optional<ResolvedUrl> known;
  if (mainFrame && !is_redirect) known = TakeExpected(browserId, request->GetIdentifier());
  CBrowserUrl* urls = CBrowserUrl::GetInstance();
  ResolvedUrl resolved = known ? *known : ResolvedUrl{url, urls->Resolve(url)};
  if (urls->GetEngineKind(resolved) == ENGINE_IE) {
    // The address needs the IE engine: this browser does not load it, in a
    // sub-frame as in the main frame, and the main window opens it in an IE
    // tab. The sub-frames of one page load open one tab between them.
    if (mainFrame || m_ieTabFromSubFrame.insert(browserId).second)
      PostObjectInWParamToMainWindow(WM_OPEN_IE_URL, std::unique_ptr<std::wstring>(new std::wstring(url)), 0);
    if (mainFrame) EndNavigation(browserId);
    return true;
  }
  // A new page load: its sub-frames may open an IE tab again.
  if (mainFrame) m_ieTabFromSubFrame.erase(browserId);

  // Run here, not posted: the navigation that follows already uses it.
  SwitchVpnProxyFor(browser, url);

  // The page records the address once it commits, with this resolution
  // (a redirect's target takes the place of the address it came from).
  if (mainFrame) {
    m_navigating[browserId] = Navigating{url, resolved};
    m_errorPages.erase(browserId);
  }
  return false;
}

void WebClient::EndNavigation(int browserId) {
  m_navigating.erase(browserId);
  if (m_enabled && IsKnown(browserId)) PostEvent(new BrowserEvent(BrowserEvent::kEnded, browserId));
}

bool WebClient::GetAuthCredentials(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, bool isProxy,
                                   const CefString& host, int port, const CefString&, const CefString& scheme,
                                   CefRefPtr<CefAuthCallback> callback) {
  // The node's token answers only the node's own challenge, and only in a
  // scheme that carries the name and the password themselves.
  if (!isProxy || !callback) return false;
  std::wstring offered = scheme.ToWString();
  if (_wcsicmp(offered.c_str(), L"basic") != 0 && _wcsicmp(offered.c_str(), L"digest") != 0) return false;
  std::wstring user, password;
  if (!AccountSession::Instance()->NodeProxyAnswer(host.ToWString(), port, &user, &password)) return false;
  callback->Continue(user, password);
  SecureZeroMemory(&password[0], password.size() * sizeof(wchar_t));
  return true;
}

// ---- Downloads -------------------------------------------------------------------

void WebClient::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> download_item,
                                 const CefString& suggested_name,
                                 CefRefPtr<CefBeforeDownloadCallback> callback) {
  DownloadManager::GetInstance()->OnBeforeDownload(download_item, suggested_name, callback);
}

void WebClient::OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> download_item,
                                  CefRefPtr<CefDownloadItemCallback> callback) {
  DownloadManager::GetInstance()->OnDownloadUpdated(download_item, callback);
}
