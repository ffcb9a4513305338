#include "tests/core/webclient_fixture.h"

#include "base/config.h"
#include "core/browserevent.h"
#include "core/enginesettings.h"
#include "core/webapp.h"
#include "include/cef_app.h"
#include "platform/cef/engine/engine_testing.h"

namespace {

const wchar_t kMainClass[] = L"ZRWebClientTestMain";
const UINT kOpenIeUrl = WM_USER + 23;
const UINT kNavigateUrl = WM_USER + 3;

FakePage* AsFake(Page* page) {
  return reinterpret_cast<FakePage*>(page);
}
Page* AsPage(FakePage* page) {
  return reinterpret_cast<Page*>(page);
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start > timeout_ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// ---- FakeBrowserWorld ----------------------------------------------------------

FakeBrowserWorld::FakeBrowserWorld() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kMainClass;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassW(&wc);
  m_main = CreateWindowExW(0, kMainClass, L"main window", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                           0, 0, 840, 660, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(m_main, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_bodyBar = CreateWindowExW(0, L"STATIC", L"body bar", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 820,
                              620, m_main, nullptr, GetModuleHandleW(nullptr), nullptr);
  m_mainThread = GetCurrentThreadId();
}

FakeBrowserWorld::~FakeBrowserWorld() {
  if (m_main) DestroyWindow(m_main);
}

LRESULT CALLBACK FakeBrowserWorld::MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FakeBrowserWorld* self = reinterpret_cast<FakeBrowserWorld*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_CEF_BROWSER_EVENT) {
    WebClient::HandleBrowserEvent(wParam, lParam);
    return 0;
  }
  if (message == kOpenIeUrl) {
    std::unique_ptr<std::wstring> url(reinterpret_cast<std::wstring*>(wParam));
    if (self && url) {
      std::lock_guard<std::mutex> hold(self->m_lock);
      self->m_ieUrls.push_back(*url);
    }
    return 0;
  }
  if (message == kNavigateUrl) {
    delete reinterpret_cast<std::wstring*>(lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void FakeBrowserWorld::SetVpn(bool connected, const std::wstring& ip, const std::wstring& port,
                              const std::wstring& token) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_connected = connected;
  m_nodeIp = ip;
  m_nodePort = port;
  m_token = token;
}

void FakeBrowserWorld::SetLogin(bool restores, const std::wstring& user) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_restores = restores;
  m_user = user;
}

std::vector<FakePage*> FakeBrowserWorld::Pages() {
  std::vector<FakePage*> out;
  for (auto& page : m_pages) out.push_back(page.get());
  return out;
}

FakePage* FakeBrowserWorld::PageOfBrowser(int browserId) {
  for (auto& page : m_pages) {
    if (page->body && page->body->GetBrowser() && page->body->GetBrowser()->GetIdentifier() == browserId)
      return page.get();
  }
  return nullptr;
}

std::vector<std::wstring> FakeBrowserWorld::IeUrls() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_ieUrls;
}

std::vector<std::pair<std::wstring, std::wstring>> FakeBrowserWorld::BusPosts() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_bus;
}

std::vector<std::pair<bool, bool>> FakeBrowserWorld::ProxySwitches() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_switches;
}

std::vector<HWND> FakeBrowserWorld::RemovedWindows() {
  return m_removed;
}
std::vector<HWND> FakeBrowserWorld::AttachedWindows() {
  return m_attached;
}

void FakeBrowserWorld::RemovePage(FakePage* page) {
  for (size_t i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i].get() != page) continue;
    // Kept (not deleted) so that a test can still look at a closed page.
    m_closedPages.push_back(std::move(m_pages[i]));
    m_pages.erase(m_pages.begin() + i);
    break;
  }
  if (m_pages.empty()) WebClient::GetInstance()->ShutdownWhenClosed([this]() { shutDown = true; });
}

void FakeBrowserWorld::UserClosesPage(FakePage* page) {
  if (page->body) {
    page->body->SetPage(nullptr);
    page->body->Close();
  }
  RemovePage(page);
}

bool FakeBrowserWorld::PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_main && PostMessageW(m_main, message, wParam, lParam);
}

bool FakeBrowserWorld::PostBusText(const wchar_t* topic, const std::wstring& text) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_bus.emplace_back(topic, text);
  return true;
}

int FakeBrowserWorld::GetEngineKind(const std::wstring& url) {
  return engineKind ? engineKind(url) : 1;
}

bool FakeBrowserWorld::IsVpnConnected() {
  if (WebClientDelegate* parts = m_vpnParts.load()) return parts->IsVpnConnected();
  std::lock_guard<std::mutex> hold(m_lock);
  return m_connected;
}

bool FakeBrowserWorld::IsInWhiteList(const std::wstring& url) {
  if (WebClientDelegate* parts = m_vpnParts.load()) return parts->IsInWhiteList(url);
  return inWhiteList ? inWhiteList(url) : true;
}

std::wstring FakeBrowserWorld::GetNodeIp() {
  if (WebClientDelegate* parts = m_vpnParts.load()) return parts->GetNodeIp();
  std::lock_guard<std::mutex> hold(m_lock);
  return m_nodeIp;
}

std::wstring FakeBrowserWorld::GetNodePort() {
  if (WebClientDelegate* parts = m_vpnParts.load()) return parts->GetNodePort();
  std::lock_guard<std::mutex> hold(m_lock);
  return m_nodePort;
}

bool FakeBrowserWorld::RestoreLogin() {
  if (WebClientDelegate* parts = m_vpnParts.load()) return parts->RestoreLogin();
  std::lock_guard<std::mutex> hold(m_lock);
  return m_restores;
}

std::wstring FakeBrowserWorld::GetUsername() {
  if (WebClientDelegate* parts = m_vpnParts.load()) return parts->GetUsername();
  std::lock_guard<std::mutex> hold(m_lock);
  return m_user;
}

std::wstring FakeBrowserWorld::GetProxyToken() {
  if (WebClientDelegate* parts = m_vpnParts.load()) return parts->GetProxyToken();
  std::lock_guard<std::mutex> hold(m_lock);
  return m_token;
}

void FakeBrowserWorld::OnProxySwitched(bool connect, bool succeeded) {
  if (WebClientDelegate* parts = m_vpnParts.load()) parts->OnProxySwitched(connect, succeeded);
  std::lock_guard<std::mutex> hold(m_lock);
  m_switches.emplace_back(connect, succeeded);
}

void FakeBrowserWorld::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                                        const CefString&, CefRefPtr<CefBeforeDownloadCallback>) {
  // Not continued: the engine drops the download, as it does until a
  // download manager takes them.
  std::lock_guard<std::mutex> hold(m_lock);
  m_downloads.push_back(item->GetOriginalUrl().ToWString());
}

std::vector<std::wstring> FakeBrowserWorld::Downloads() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_downloads;
}

// The main-thread calls below check that they really run on the main thread:
// that is the whole point of the client's events.
#define EXPECT_MAIN_THREAD() EXPECT_EQ(GetCurrentThreadId(), m_mainThread)

Page* FakeBrowserWorld::CreateCefPage(TabCefBody* body) {
  EXPECT_MAIN_THREAD();
  std::unique_ptr<FakePage> page(new FakePage());
  page->serial = ++m_serial;
  page->body = body;
  m_pages.push_back(std::move(page));
  return AsPage(m_pages.back().get());
}

void FakeBrowserWorld::AttachBody(HWND browserWindow, TabCefBody* body) {
  EXPECT_MAIN_THREAD();
  m_attached.push_back(browserWindow);
  // As the body bar does: the adopted body fills it and shows.
  body->SetPos(0, 0, 800, 600);
  body->SetVisible(true);
}

void FakeBrowserWorld::RemoveBodyWindow(HWND browserWindow) {
  EXPECT_MAIN_THREAD();
  m_removed.push_back(browserWindow);
}

void FakeBrowserWorld::ClearCefBody(Page* page) {
  EXPECT_MAIN_THREAD();
  AsFake(page)->body = nullptr;
}

void FakeBrowserWorld::ClosePage(Page* page) {
  EXPECT_MAIN_THREAD();
  AsFake(page)->closes++;
  closedPages++;
  RemovePage(AsFake(page));
}

Page* FakeBrowserWorld::GetActivePage() {
  EXPECT_MAIN_THREAD();
  return m_pages.empty() ? nullptr : AsPage(m_pages.back().get());
}

void FakeBrowserWorld::SetAddress(Page* page, const std::wstring& url, bool replace) {
  EXPECT_MAIN_THREAD();
  AsFake(page)->addresses.push_back(replace ? L"R:" + url : url);
}

void FakeBrowserWorld::SetFavicon(Page* page, const std::wstring& iconUrl) {
  EXPECT_MAIN_THREAD();
  AsFake(page)->favicons.push_back(iconUrl);
}

void FakeBrowserWorld::SetTitle(Page* page, const std::wstring& title) {
  EXPECT_MAIN_THREAD();
  AsFake(page)->titles.push_back(title);
}

void FakeBrowserWorld::SetLoading(Page* page, bool loading) {
  EXPECT_MAIN_THREAD();
  AsFake(page)->loading.push_back(loading);
}

void FakeBrowserWorld::UpdateToolbar(Page* page) {
  EXPECT_MAIN_THREAD();
  if (page) AsFake(page)->toolbarUpdates++;
}

// ---- WebClientTest ----------------------------------------------------------------

void WebClientTest::SetUp() {
  EngineResetFaults();
  Config::Instance()->Set(L"appdata/cache", m_dir.File(L"Cache\\"));
  Config::Instance()->Set(L"appdata/log/cef.file", m_dir.File(L"Log\\chromium.log"));
  CreateDirectoryW(m_dir.File(L"Cache").c_str(), nullptr);
  CreateDirectoryW(m_dir.File(L"Log").c_str(), nullptr);

  m_server.reset(new MiniHttpServer([this](const MiniHttpRequest& r) { return Serve(r); }));
  ASSERT_TRUE(m_server->Start());

  m_world.reset(new FakeBrowserWorld());
  ASSERT_NE(m_world->MainWindow(), nullptr);
  SetWebClientDelegate(m_world.get());

  CefSettings settings;
  FillEngineCefSettings(&settings);
  CefRefPtr<CefApp> app = new WebApp();
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, app, nullptr));
}

void WebClientTest::TearDown() {
  if (m_world) {
    std::vector<FakePage*> open = m_world->Pages();
    for (FakePage* page : open) m_world->UserClosesPage(page);
    if (open.empty() && !m_world->shutDown) {
      WebClient::GetInstance()->ShutdownWhenClosed([this]() { m_world->shutDown = true; });
    }
    EXPECT_TRUE(PumpUntil([this]() { return m_world->shutDown; })) << "the engine was never shut down";
  }
  EXPECT_EQ(EngineFaultCount(), 0) << EngineLastFault();
  SetWebClientDelegate(nullptr);
  m_world.reset();
  if (m_server) m_server->Stop();
}

void WebClientTest::AddPage(const std::string& path, const std::string& html) {
  std::lock_guard<std::mutex> hold(m_pagesLock);
  m_pages.emplace_back(path, html);
}

MiniHttpResponse WebClientTest::Serve(const MiniHttpRequest& request) {
  std::lock_guard<std::mutex> hold(m_pagesLock);
  for (auto& page : m_pages) {
    if (page.first == request.Path()) return MiniHttpResponse::Html(page.second);
  }
  return MiniHttpResponse::Status(404, "<title>missing</title>");
}

FakePage* WebClientTest::OpenPage(const std::wstring& url) {
  size_t before = m_world->Pages().size();
  CreateCefBrowser(m_world->BodyBar(), url);
  bool opened = PumpUntil([&]() { return m_world->Pages().size() > before; });
  EXPECT_TRUE(opened) << "no page for the new browser";
  return opened ? m_world->Pages().back() : nullptr;
}

bool WebClientTest::WaitLoaded(FakePage* page, size_t count) {
  return PumpUntil([&]() {
    size_t ends = 0;
    for (bool loading : page->loading) ends += loading ? 0 : 1;
    return ends >= count;
  });
}

CefRefPtr<CefBrowser> WebClientTest::BrowserOf(FakePage* page) {
  return page && page->body ? page->body->GetBrowser() : nullptr;
}

void WebClientTest::OnUiThread(std::function<void()> fn) {
  class Task : public CefTask {
   public:
    Task(std::function<void()> f, std::shared_ptr<std::atomic<bool>> done) : m_f(f), m_done(done) {}
    void Execute() override {
      m_f();
      *m_done = true;
    }

   private:
    std::function<void()> m_f;
    std::shared_ptr<std::atomic<bool>> m_done;
    IMPLEMENT_REFCOUNTING(Task);
  };
  auto done = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(CefPostTask(TID_UI, new Task(fn, done)));
  EXPECT_TRUE(PumpUntil([&]() { return done->load(); }));
}
