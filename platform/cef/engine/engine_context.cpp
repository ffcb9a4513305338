/*
 * Owns the single running engine: Initialize builds an EngineContext, and Start copies CefSettings
 * into EngineSettings, opens the log, fixes the command line, starts the UI and file TaskThreads,
 * and only then publishes the object through g_context. Shutdown does the reverse on the thread
 * that initialized. Stop cancels fetches, waits for workers, flushes cookies and stops the
 * threads. Browsers register with AddBrowser and RemoveBrowser under m_lock. Other threads reach
 * UI-thread work through RunOnUiAndWait. The worker counter and its event are process-wide, so a
 * fetch that outlives one engine is still waited for by the next.
 */
#include "platform/cef/engine/engine_context.h"

#include <shlobj.h>

#include "include/base/cef_logging.h"

#include "platform/cef/engine/command_line_impl.h"
#include "platform/cef/engine/cookie_manager_impl.h"
#include "platform/cef/engine/engine_browser.h"
#include "platform/cef/engine/engine_log.h"
#include "platform/cef/engine/function_task.h"
#include "platform/cef/engine/http_fetch.h"
#include "platform/cef/engine/request_context_impl.h"
#include "platform/cef/engine/text_util.h"

namespace {

std::mutex g_contextLock;
EngineContext* g_context = nullptr;
// Starts at 1 and only grows, so an id is never reused within the process, even across restarts of
// the engine.
std::atomic<int> g_nextBrowserId(1);
std::mutex g_workerLock;
int g_workers = 0;
// A manual-reset event that starts signalled, so waiting with no fetch running returns at once; it
// is reset only while g_workers is above zero.
HANDLE g_workersIdle = CreateEventW(nullptr, TRUE, TRUE, nullptr);

// Start replaces the Chrome token of this string with settings.product_version when one is given.
const wchar_t kDefaultUserAgent[] =
    L"Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/54.0.2840.71 "
    L"Safari/537.36";

std::wstring FromCef(const cef_string_t& s) {
  return s.str ? std::wstring(s.str, s.length) : std::wstring();
}

// "zh-CN" -> "zh-CN,zh;q=0.8": the region-less language follows, as a
// browser of that locale sends it.
std::wstring AcceptLanguageFor(const std::wstring& locale) {
  // "en-US" gives "en-US,en;q=0.8", while a locale with no dash such as "fr" is returned
  // unchanged.
  if (locale.empty()) return L"en-US,en;q=0.8";
  size_t dash = locale.find(L'-');
  if (dash == std::wstring::npos) return locale;
  return locale + L"," + locale.substr(0, dash) + L";q=0.8";
}

// Maps CEF's severity to a logging::LOG_* floor. DISABLE gives LOG_FATAL + 1, which
// engine_log::Open treats as writing nothing. DEFAULT and INFO both fall to LOG_INFO.
int MinSeverity(cef_log_severity_t s) {
  switch (s) {
    case LOGSEVERITY_VERBOSE:
      return logging::LOG_VERBOSE;
    case LOGSEVERITY_WARNING:
      return logging::LOG_WARNING;
    case LOGSEVERITY_ERROR:
      return logging::LOG_ERROR;
    case LOGSEVERITY_DISABLE:
      return logging::LOG_FATAL + 1;
    default:
      return logging::LOG_INFO;
  }
}

std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s = path;
  size_t slash = s.find_last_of(L"\\/");
  // The trailing slash is kept so that callers can append a file name. With no slash the result is
  // empty, and "debug.log" is then a relative path.
  return slash == std::wstring::npos ? std::wstring() : s.substr(0, slash + 1);
}

}  // namespace

// Returns true once `handle` is signalled, or false on timeout or a failed wait. The timeout
// counts from the first call, not from each wakeup. Unsigned subtraction keeps `elapsed` right
// even when GetTickCount wraps.
bool WaitPumpingSentMessages(HANDLE handle, DWORD timeout_ms) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD wait = INFINITE;
    if (timeout_ms != INFINITE) {
      DWORD elapsed = GetTickCount() - start;
      if (elapsed >= timeout_ms) return false;
      wait = timeout_ms - elapsed;
    }
    // QS_SENDMESSAGE wakes the wait only for messages sent from other threads. Posted messages
    // stay queued, so the caller's own loop is not run here.
    DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, wait, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) return true;
    if (r != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    // Peeking with PM_QS_SENDMESSAGE delivers the pending sent messages to their window
    // procedures, which lets a thread that is blocked in SendMessage to this one go on.
    // PM_NOREMOVE leaves posted messages in the queue.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

EngineContext::EngineContext() {}

EngineContext::~EngineContext() {}

EngineContext* EngineContext::Get() {
  std::lock_guard<std::mutex> guard(g_contextLock);
  return g_context;
}

int EngineContext::NextBrowserId() {
  return g_nextBrowserId++;
}

bool EngineContext::Initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> app) {
  {
    std::lock_guard<std::mutex> guard(g_contextLock);
    if (g_context) {
      engine_log::Fault("CefInitialize called while the engine is already running");
      return false;
    }
  }
  // The context is published only by Start after its threads are running, so Get stays null until
  // then.
  EngineContext* context = new EngineContext();
  if (!context->Start(args, settings, app)) {
    // Stop also undoes a partial start: the log, the command line and any thread that did come up.
    context->Stop();
    delete context;
    return false;
  }
  return true;
}

bool EngineContext::Start(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> app) {
  m_app = app;
  m_initThread = GetCurrentThreadId();
  m_settings.userAgent = FromCef(settings.user_agent);
  // An explicit user_agent is used as given; product_version only edits the default string.
  if (m_settings.userAgent.empty()) {
    m_settings.userAgent = kDefaultUserAgent;
    std::wstring product = FromCef(settings.product_version);
    if (!product.empty())
      m_settings.userAgent = text_util::ReplaceAll(m_settings.userAgent, L"Chrome/54.0.2840.71", product);
  }
  m_settings.locale = FromCef(settings.locale);
  if (m_settings.locale.empty()) m_settings.locale = L"en-US";
  m_settings.acceptLanguage = FromCef(settings.accept_language_list);
  if (m_settings.acceptLanguage.empty()) m_settings.acceptLanguage = AcceptLanguageFor(m_settings.locale);
  m_settings.cachePath = FromCef(settings.cache_path);
  m_settings.logFile = FromCef(settings.log_file);
  if (m_settings.logFile.empty()) m_settings.logFile = ExecutableFolder() + L"debug.log";
  m_settings.logSeverity = MinSeverity(settings.log_severity);
  m_settings.ignoreCertificateErrors = settings.ignore_certificate_errors != 0;
  m_settings.multiThreadedMessageLoop = settings.multi_threaded_message_loop != 0;
  m_settings.commandLineArgsDisabled = settings.command_line_args_disabled != 0;
  m_settings.persistSessionCookies = settings.persist_session_cookies != 0;

  // The log is opened first so that every later step of start-up is logged with the configured
  // severity.
  engine_log::Open(m_settings.logFile, m_settings.logSeverity);
  engine_log::Info("Engine starting (" +
                   std::string(m_settings.multiThreadedMessageLoop ? "multi" : "single") +
                   "-threaded message loop)");
  engine_log::Info("User agent: " + text_util::ToUtf8(m_settings.userAgent));
  engine_log::Info("Locale: " + text_util::ToUtf8(m_settings.locale));
  engine_log::Info("Cache path: " + text_util::ToUtf8(m_settings.cachePath));
  engine_log::Info(std::string("Certificate errors are ") +
                   (m_settings.ignoreCertificateErrors ? "ignored" : "not ignored"));

  if (!m_settings.cachePath.empty()) SHCreateDirectoryExW(nullptr, m_settings.cachePath.c_str(), nullptr);

  // The browser process's own command line, given to the application first.
  CefRefPtr<CommandLineImpl> commandLine = CommandLineImpl::Global();
  // Reset, then the application's edit, then read-only: the application sees the real command line
  // and may change it, but later code cannot. Stop makes it writable again so that the next start
  // can Reset.
  commandLine->Reset();
  if (m_settings.commandLineArgsDisabled) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    commandLine->SetProgram(path);
  } else {
    commandLine->InitFromString(GetCommandLineW());
  }
  if (m_app) m_app->OnBeforeCommandLineProcessing(CefString(), commandLine.get());
  commandLine->SetReadOnly(true);
  engine_log::Info("Command line: " + text_util::ToUtf8(commandLine->GetCommandLineString().ToWString()));

  RequestContextImpl::Global()->ResetPreferences();
  CookieManagerImpl::Global()->ResetForStart(m_settings.persistSessionCookies);

  // In single-threaded mode the calling thread becomes the UI thread, so UI tasks run only when
  // that thread processes them.
  bool started =
      m_settings.multiThreadedMessageLoop ? m_ui.Start(L"engine-ui") : m_ui.AttachToCurrentThread();
  if (!started || !m_file.Start(L"engine-file")) {
    engine_log::Error("Engine threads could not start");
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(g_contextLock);
    g_context = this;
  }
  // The task captures its own reference to the app, not the context, so it does not depend on the
  // context's fields.
  CefRefPtr<CefApp> appRef = m_app;
  m_ui.PostTask(MakeTask([appRef]() {
    if (!appRef) return;
    CefRefPtr<CefBrowserProcessHandler> handler = appRef->GetBrowserProcessHandler();
    if (handler) handler->OnContextInitialized();
  }));
  engine_log::Info("Engine started");
  return true;
}

void EngineContext::Shutdown() {
  EngineContext* context = Get();
  if (!context) {
    engine_log::Warning("CefShutdown called while the engine is not running");
    return;
  }
  // m_initThread is the UI thread in single-threaded mode; shutting down from another thread
  // returns early and leaves the engine running.
  if (GetCurrentThreadId() != context->m_initThread) {
    engine_log::Fault("CefShutdown must be called on the thread that called CefInitialize");
    return;
  }
  int open = context->OpenBrowserCount();
  if (open > 0) {
    engine_log::Fault("CefShutdown called while " + std::to_string(open) +
                      " browser(s) are still open; close every browser and wait for OnBeforeClose first");
    // Take the windows down without calling the handlers: the client
    // believes these browsers are still alive, and is being told otherwise
    // by the fault above.
    context->RunOnUiAndWait([context]() {
      // OpenBrowsers hands out references taken under m_lock, so each browser stays alive through
      // ForceDestroy even if it removes itself from the map.
      for (CefRefPtr<EngineBrowser>& browser : context->OpenBrowsers()) browser->ForceDestroy();
    });
  }
  {
    std::lock_guard<std::mutex> guard(g_contextLock);
    // Cleared before Stop so that code running during teardown sees no engine through Get.
    g_context = nullptr;
  }
  context->Stop();
  delete context;
}

void EngineContext::Stop() {
  // Fetches are cancelled first and given up to 10 seconds to finish, so that cookies they set are
  // included in the flush that follows.
  HttpFetch::CancelAll();
  if (!WaitForWorkers(10000)) engine_log::Warning("Network requests still running at shutdown");
  CookieManagerImpl::Global()->FlushNow();
  m_ui.Stop();
  m_file.Stop();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The map holds raw pointers and owns nothing; clearing it only forgets the browsers.
    m_browsers.clear();
  }
  m_app = nullptr;
  CommandLineImpl::Global()->SetReadOnly(false);
  engine_log::Info("Engine stopped");
  engine_log::Close();
}

// Every non-UI browser-process thread id shares the one file thread; any other id (renderer
// threads) gives null.
TaskThread* EngineContext::ThreadFor(CefThreadId id) {
  switch (id) {
    case TID_UI:
      return &m_ui;
    case TID_DB:
    case TID_FILE:
    case TID_FILE_USER_BLOCKING:
    case TID_PROCESS_LAUNCHER:
    case TID_CACHE:
    case TID_IO:
      return &m_file;
    default:
      return nullptr;
  }
}

bool EngineContext::RunOnUiAndWait(const std::function<void()>& fn, DWORD timeout_ms) {
  // Running inline avoids the UI thread waiting on a task queued behind itself.
  if (m_ui.BelongsToCurrentThread()) {
    fn();
    return true;
  }
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The task holds its own copy of `fn`, because on timeout it can run after the caller has
  // returned.
  std::function<void()> copy = fn;
  bool posted = m_ui.PostTask(MakeTask([copy, done]() {
    copy();
    SetEvent(done);
  }));
  bool ok = posted && WaitPumpingSentMessages(done, timeout_ms);
  // The event may still be set by a task that outlived the wait; leak it
  // rather than hand a closed handle to that task.
  if (ok || !posted) CloseHandle(done);
  return ok;
}

// Keyed by identifier; a second browser with the same id would replace the first.
void EngineContext::AddBrowser(EngineBrowser* browser) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_browsers[browser->GetIdentifier()] = browser;
}

void EngineContext::RemoveBrowser(int id) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_browsers.erase(id);
}

int EngineContext::OpenBrowserCount() {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_browsers.size());
}

std::vector<CefRefPtr<EngineBrowser>> EngineContext::OpenBrowsers() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<CefRefPtr<EngineBrowser>> out;
  for (auto& entry : m_browsers) out.push_back(entry.second);
  return out;
}

void EngineContext::WorkerStarted() {
  std::lock_guard<std::mutex> guard(g_workerLock);
  // Only the change between zero and one worker touches the event, so nested fetches cost only the
  // counter.
  if (g_workers++ == 0) ResetEvent(g_workersIdle);
}

void EngineContext::WorkerFinished() {
  std::lock_guard<std::mutex> guard(g_workerLock);
  if (--g_workers == 0) SetEvent(g_workersIdle);
}

bool EngineContext::WaitForWorkers(DWORD timeout_ms) {
  return WaitPumpingSentMessages(g_workersIdle, timeout_ms);
}
