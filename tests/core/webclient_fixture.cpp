/*
 * Sets up, before each test, a real main window on the test's thread, a local HTTP server, config
 * folders under the test directory and the CEF engine, and takes them all down again afterwards.
 * MainProc handles what the engine and client post to that window: browser events and posted work
 * run there, and IE addresses and notify commands are recorded for the test to read. PumpUntil
 * checks a condition while it dispatches this thread's messages, so work the engine posts back
 * runs during any wait. MainProc finds the fixture through the window's user data, which SetUp
 * stores right after creating the window.
 */
#include "tests/core/webclient_fixture.h"

#include <atomic>

#include "base/config.h"
#include "base/mainwndmsg.h"
#include "base/messagebus.h"
#include "base/windowmessages.h"
#include "base/wstrbuf.h"
#include "core/browserevent.h"
#include "core/enginesettings.h"
#include "core/webapp.h"
#include "include/cef_app.h"
#include "net/accountsession.h"
#include "platform/cef/engine/engine_testing.h"

namespace {

const wchar_t kMainClass[] = L"ZRWebClientTestMain";
// The handle TestMainWindow hands out; SetUp sets it, and TearDown clears it before the window is
// destroyed.
HWND g_main = nullptr;

// A plain function, so that it can be given to SetMainWindowProvider as a function pointer.
HWND TestMainWindow() {
  return g_main;
}

}  // namespace

namespace {

// Runs the messages in this thread's queue.
void RunQueued(bool* quit) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is noted and dropped rather than ending the loop, so the messages behind it still
    // run and m_quit can show that the shutdown reached the main loop.
    if (msg.message == WM_QUIT) {
      if (quit) *quit = true;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms, bool* quit) {
  DWORD start = GetTickCount();
  for (;;) {
    // The condition is checked before the clock, so a condition that already holds returns true
    // even with a zero timeout.
    if (done()) return true;
    // The unsigned subtraction stays right across a GetTickCount wrap.
    if (GetTickCount() - start > timeout_ms) return false;
    // Sleeps for up to 10 ms, or until input arrives, so a change made by another thread is seen
    // within about one round; 20000 ms allows about 2000 rounds.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    RunQueued(quit);
  }
}

void WebClientTest::PumpPending() {
  // Only what is already queued runs, with no waiting.
  RunQueued(&m_quit);
}

LRESULT CALLBACK WebClientTest::MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // This is null for messages that arrive before SetUp stores the pointer, which is why the cases
  // below check self.
  auto* self = reinterpret_cast<WebClientTest*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_CEF_BROWSER_EVENT:
      // The main window's part: the event runs here, on the main thread.
      WebClient::HandleBrowserEvent(wParam, lParam);
      return 0;
    case WM_RUN_POSTED_WORK:
      RunPostedWork(lParam);
      return 0;
    case WM_OPEN_IE_URL: {
      // The unique_ptr owns the string the poster allocated, so it is freed even when self is
      // null.
      std::unique_ptr<std::wstring> url(reinterpret_cast<std::wstring*>(wParam));
      if (self && url) self->m_ieUrls.push_back(*url);
      return 0;
    }
    case WM_NAVIGATE_URL:
      // The poster's string is only freed here; nothing navigates.
      delete reinterpret_cast<std::wstring*>(lParam);
      return 0;
    case WM_COMMAND:
      // Only commands with COMMAND_NOTIFY_CODE in the high word are kept, and only their id from
      // the low word.
      if (self && HIWORD(wParam) == COMMAND_NOTIFY_CODE) self->m_commands.push_back(LOWORD(wParam));
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void WebClientTest::SetUp() {
  PageModelTest::SetUp();
  // dir comes from the base fixture, so nothing below can run once its setup has failed.
  if (HasFatalFailure()) return;
  // Starts the fault count from zero, so the check in TearDown covers this test alone.
  EngineResetFaults();
  Config* config = Config::Instance();
  config->Set(L"appdata/cache", dir.File(L"Cache\\"));
  config->Set(L"appdata/log", dir.File(L"Log\\"));
  config->Set(L"appdata/log/cef.file", dir.File(L"Log\\chromium.log"));
  config->Set(L"appdata/cookie", dir.File(L"Cookie\\"));
  for (const wchar_t* folder : {L"Cache", L"Log", L"Cookie"})
    CreateDirectoryW(dir.File(folder).c_str(), nullptr);

  // The handler calls the virtual Serve, so fixtures that derive from this one can answer for
  // themselves.
  m_server.reset(new MiniHttpServer([this](const MiniHttpRequest& r) { return Serve(r); }));
  ASSERT_TRUE(m_server->Start());

  WNDCLASSW wc = {};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kMainClass;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  // In later tests the class is already registered and this call fails; the earlier registration,
  // with the same procedure, stays in use.
  RegisterClassW(&wc);
  m_main = CreateWindowExW(0, kMainClass, L"main window", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                           0, 0, 840, 660, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(m_main, nullptr);
  // Stored before the provider and the message bus are set up, so messages they cause find the
  // fixture.
  SetWindowLongPtrW(m_main, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  g_main = m_main;
  SetMainWindowProvider(&TestMainWindow);
  ASSERT_EQ(0, InitMessageBus());

  m_strip.reset(new FakeTabStrip(m_main));
  m_pages.SetTabWnd(m_strip.get());

  CefSettings settings;
  FillEngineCefSettings(&settings);
  CefRefPtr<CefApp> app = new WebApp();
  // The engine starts last, once the window, bus, tab strip and pages exist.
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, app, nullptr));
}

void WebClientTest::TearDown() {
  // m_main is null when SetUp stopped early, and then there is no engine shutdown to wait for.
  if (m_main) {
    // As a user closes the tabs; the engine shuts down once their browsers
    // have closed (also when none was open).
    while (m_pages.Count() > 0) m_pages.Close(m_pages.GetAt(0));
    // A test that closed its last tab itself may already have seen the shutdown.
    if (!m_quit) {
      WebClient::GetInstance()->ShutdownWhenClosed([this]() { m_quit = true; });
      EXPECT_TRUE(Pump([this]() { return m_quit; })) << "the engine was never shut down";
    }
  }
  // Checked after the shutdown, so faults raised while shutting down count too.
  EXPECT_EQ(EngineFaultCount(), 0) << EngineLastFault();
  SetMainWindowProvider(nullptr);
  g_main = nullptr;
  if (m_main) DestroyWindow(m_main);
  // The server stops only after the engine is down, so late requests still get an answer.
  if (m_server) m_server->Stop();
  PageModelTest::TearDown();
}

void WebClientTest::AddPage(const std::string& path, const std::string& html) {
  // Serve reads the list on the server's side, hence the lock.
  std::lock_guard<std::mutex> hold(m_servedLock);
  m_served.emplace_back(path, html);
}

MiniHttpResponse WebClientTest::Serve(const MiniHttpRequest& request) {
  std::lock_guard<std::mutex> hold(m_servedLock);
  for (auto& page : m_served) {
    // The first page added under a path wins over later ones.
    if (page.first == request.Path()) return MiniHttpResponse::Html(page.second);
  }
  return MiniHttpResponse::Status(404, "<title>missing</title>");
}

Page* WebClientTest::OpenPage(const std::wstring& url) {
  int before = m_pages.Count();
  CreateCefBrowser(BodyBar(), url);
  // The call succeeds when the page count grows, and GetLast is taken as the new page.
  bool opened = Pump([&]() { return m_pages.Count() > before; });
  EXPECT_TRUE(opened) << "no page for the new browser";
  return opened ? m_pages.GetLast() : nullptr;
}

bool WebClientTest::WaitLoaded(Page* page, int count) {
  // With count 2, the wait lasts until the page's second load has ended.
  return Pump([&]() { return m_strip->LoadEnds(page) >= count; });
}

CefRefPtr<CefBrowser> WebClientTest::BrowserOf(Page* page) {
  TabCefBody* body = page ? page->GetCefBody() : nullptr;
  return body ? body->GetBrowser() : nullptr;
}

bool WebClientTest::Click(Page* page, const std::wstring& text) {
  CefRefPtr<CefBrowser> browser = BrowserOf(page);
  POINT p;
  // EngineTextPoint gives the point of the text in the browser window; the click is not sent when
  // the text is not found.
  if (!browser || !EngineTextPoint(browser, text, &p)) return false;
  HWND window = browser->GetHost()->GetWindowHandle();
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  // Both messages are only posted, so this returns before the engine has handled the click.
  PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  return true;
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
    // Shared, so the flag is still there if Pump times out and this function returns before the
    // task runs.
    std::shared_ptr<std::atomic<bool>> m_done;
    IMPLEMENT_REFCOUNTING(Task);
  };
  auto done = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(CefPostTask(TID_UI, new Task(fn, done)));
  // done is atomic because the task sets it on the engine's UI thread while this thread reads it.
  EXPECT_TRUE(Pump([&]() { return done->load(); }));
}

void WebClientTest::UseWebService(LocalService* service) {
  Config* config = Config::Instance();
  config->Set(L"app/brand", L"维洛浏览器");
  config->Set(L"app/version", L"5.5.2");
  config->Set(L"appdata/path", dir.Path());
  ASSERT_TRUE(service->Start()) << service->Error();
  // The API address is known only once the service has started.
  config->Set(L"app/apiurl", service->Url());
  AccountSession::Instance()->SetAutoMeasurePingsForTesting(false);
}

std::vector<std::wstring> WebClientTest::IeUrls() {
  return m_ieUrls;
}

std::vector<UINT> WebClientTest::Commands() {
  return m_commands;
}

std::vector<std::wstring> WebClientTest::BusTexts(const wchar_t* topic) {
  std::vector<std::wstring> texts;
  // Takes messages until the topic has none left; each payload is a WStrBuf that is freed here
  // once its text is copied.
  while (void* payload = PopBusMessage(topic)) {
    WStrBuf* text = static_cast<WStrBuf*>(payload);
    texts.emplace_back(text->text, text->length);
    WStrBufFree(text);
  }
  return texts;
}
