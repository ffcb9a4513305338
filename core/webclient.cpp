#include "core/webclient.h"

#include <memory>

#include "base/strconv.h"
#include "base/windowmessages.h"
#include "core/browserevent.h"
#include "core/proxytasks.h"
#include "core/tabcefbody.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/cef_task.h"

namespace {

const int kEngineIe = 2;

// The handlers below must run on the engine's UI thread; a call from any
// other thread is a fault of the program, written to the engine's log.
#define WEBCLIENT_REQUIRE_UI_THREAD() \
  if (!CefCurrentlyOn(TID_UI))        \
  ::logging::LogMessage("core/webclient.cpp", __LINE__, "CefCurrentlyOn(TID_UI)").stream()

// A task that runs a function on the thread it is posted to.
class ClosureTask : public CefTask {
 public:
  explicit ClosureTask(std::function<void()> fn) : m_fn(std::move(fn)) {}
  void Execute() override {
    if (m_fn) m_fn();
  }

 private:
  std::function<void()> m_fn;
  IMPLEMENT_REFCOUNTING(ClosureTask);
};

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

void CreateCefBrowser(HWND parent, const std::wstring& url) {
  CefWindowInfo info;
  // The body bar sizes the window once it adopts it.
  info.SetAsChild(parent, RECT{0, 0, 0, 0});
  CefString address(WideToUtf8(url));
  CefBrowserHost::CreateBrowser(info, WebClient::GetInstance(), address, CefBrowserSettings(), nullptr);
}

bool WebClient::PostEvent(BrowserEvent* event) {
  std::unique_ptr<BrowserEvent> owned(event);
  if (!GetWebClientDelegate()->PostToMainWindow(WM_CEF_BROWSER_EVENT, static_cast<WPARAM>(event->browserId),
                                                reinterpret_cast<LPARAM>(event)))
    return false;
  owned.release();
  return true;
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
  if (m_enabled) windowInfo.SetAsChild(GetWebClientDelegate()->GetBodyBarWindow(), RECT{0, 0, 0, 0});
  // Same client, same settings: the popup is one more browser of ours and
  // becomes a tab through OnAfterCreated.
  return false;
}

void WebClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  WEBCLIENT_REQUIRE_UI_THREAD();
  WebClientDelegate* delegate = GetWebClientDelegate();
  ++m_openBrowsers;
  if (!m_pendingUrl.empty()) {
    if (m_enabled) {
      std::unique_ptr<std::wstring> url(new std::wstring(m_pendingUrl));
      if (delegate->PostToMainWindow(WM_NAVIGATE_URL, static_cast<WPARAM>(m_pendingPage),
                                     reinterpret_cast<LPARAM>(url.get())))
        url.release();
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

void WebClient::OnBeforeClose(CefRefPtr<CefBrowser>) {
  WEBCLIENT_REQUIRE_UI_THREAD();
  --m_openBrowsers;
  // The engine still counts the browser until this call has returned; the
  // check runs after it.
  CefRefPtr<WebClient> self = this;
  PostUiTask([self]() { self->CheckEngineIdle(); });
}

void WebClient::InstallKeyboardHook(DWORD thread) {
  HOOKPROC proc = GetWebClientDelegate()->GetKeyboardHook();
  if (!proc || !thread) return;
  base::AutoLock hold(m_lock);
  // All browser windows of a thread share one hook: a second one would act
  // on every key twice.
  if (m_hooks.count(thread)) return;
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, proc, nullptr, thread);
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
  WebClientDelegate* delegate = GetWebClientDelegate();
  std::wstring url = request->GetURL().ToWString();

  if (delegate->GetEngineKind(url) == kEngineIe) {
    // The address needs the IE engine: the main window opens it in an IE tab
    // and this browser does not load it, in a sub-frame as in the main frame.
    std::unique_ptr<std::wstring> copy(new std::wstring(url));
    if (delegate->PostToMainWindow(WM_OPEN_IE_URL, reinterpret_cast<WPARAM>(copy.get()), 0)) copy.release();
    return true;
  }

  if (delegate->IsVpnConnected()) {
    // Run here, not posted: the navigation that follows already uses it.
    if (delegate->IsInWhiteList(url)) {
      CefRefPtr<ConnectVpn> task = new ConnectVpn(browser);
      task->Execute();
    } else {
      CefRefPtr<DisconnectVpn> task = new DisconnectVpn(browser);
      task->Execute();
    }
  }

  if (m_enabled && frame && frame->IsMain() && IsKnown(browser->GetIdentifier())) {
    BrowserEvent* event = new BrowserEvent(BrowserEvent::kAddress, browser->GetIdentifier());
    event->text = url;
    event->flag = is_redirect;
    PostEvent(event);
  }
  return false;
}

bool WebClient::GetAuthCredentials(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, bool isProxy,
                                   const CefString& host, int port, const CefString&, const CefString&,
                                   CefRefPtr<CefAuthCallback> callback) {
  WebClientDelegate* delegate = GetWebClientDelegate();
  if (!isProxy || !callback || !delegate->IsVpnConnected()) return false;
  // The proxy token belongs to the connected node alone: a challenge from any
  // other proxy (or a web server) is never answered with it.
  std::wstring nodeIp = delegate->GetNodeIp();
  std::wstring nodePort = delegate->GetNodePort();
  if (nodeIp.empty() || _wcsicmp(host.ToWString().c_str(), nodeIp.c_str()) != 0) return false;
  if (nodePort.empty() || _wtoi(nodePort.c_str()) != port) return false;

  std::wstring user = L"nobody";
  if (delegate->RestoreLogin()) user = delegate->GetUsername();
  callback->Continue(user, delegate->GetProxyToken());
  return true;
}

// ---- Downloads -------------------------------------------------------------------

void WebClient::OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                 const CefString& suggested_name,
                                 CefRefPtr<CefBeforeDownloadCallback> callback) {
  GetWebClientDelegate()->OnBeforeDownload(browser, download_item, suggested_name, callback);
}

void WebClient::OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                  CefRefPtr<CefDownloadItemCallback> callback) {
  GetWebClientDelegate()->OnDownloadUpdated(browser, download_item, callback);
}
