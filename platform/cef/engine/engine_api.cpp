// The engine's global functions: process start, threads and tasks.

#include <windows.h>

#include "include/cef_app.h"
#include "include/cef_process_message.h"
#include "include/cef_task.h"
#include "platform/cef/engine/command_line_impl.h"
#include "platform/cef/engine/engine_context.h"
#include "platform/cef/engine/engine_log.h"
#include "platform/cef/engine/function_task.h"

// Returns -1 only when the command line names no process type; for a sub-process the application
// may still adjust its command line, and 0 becomes that process's exit code.
int CefExecuteProcess(const CefMainArgs&, CefRefPtr<CefApp> application, void*) {
  std::wstring type = ProcessTypeOf(GetCommandLineW());
  if (type.empty()) return -1;  // the browser process: go on to CefInitialize
  // Pages are laid out in the browser process, so a sub-process has nothing
  // to do once the application has seen its command line.
  CefRefPtr<CommandLineImpl> commandLine = new CommandLineImpl();
  commandLine->InitFromString(GetCommandLineW());
  if (application) application->OnBeforeCommandLineProcessing(type, commandLine.get());
  return 0;
}

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void*) {
  return EngineContext::Initialize(args, settings, application);
}

void CefShutdown() {
  EngineContext::Shutdown();
}

// Does nothing unless called on the UI thread with the single-threaded message loop, so calls from
// other threads or in multi-threaded mode are silently ignored.
void CefDoMessageLoopWork() {
  EngineContext* engine = EngineContext::Get();
  if (engine && engine->OnUiThread() && !engine->Settings().multiThreadedMessageLoop)
    engine->UiThread()->DoWork();
}

void CefRunMessageLoop() {
  EngineContext* engine = EngineContext::Get();
  // Needs an engine, the single-threaded loop and the initialising thread; without them it logs a
  // fault and returns at once rather than blocking.
  if (!engine || engine->Settings().multiThreadedMessageLoop || !engine->OnUiThread()) {
    engine_log::Fault("CefRunMessageLoop needs the single-threaded message loop, on the initialising thread");
    return;
  }
  engine->UiThread()->RunLoop();
}

void CefQuitMessageLoop() {
  EngineContext* engine = EngineContext::Get();
  if (!engine) return;
  // PostQuitMessage acts on the calling thread's queue, so it is sent as a task to run on the UI
  // thread, whose loop it is meant to end.
  engine->UiThread()->PostTask(MakeTask([]() { PostQuitMessage(0); }));
}

// Accepted and ignored.
void CefSetOSModalLoop(bool) {}

void CefEnableHighDPISupport() {
  // SetProcessDPIAware exists from Vista on; looked up so that older systems
  // still start.
  typedef BOOL(WINAPI * SetAware)();
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  SetAware fn = user32 ? reinterpret_cast<SetAware>(GetProcAddress(user32, "SetProcessDPIAware")) : nullptr;
  if (fn) fn();
}

bool CefCurrentlyOn(CefThreadId threadId) {
  EngineContext* engine = EngineContext::Get();
  // False before initialisation or after shutdown, and for a thread id the engine maps to no
  // thread.
  if (!engine) return false;
  TaskThread* thread = engine->ThreadFor(threadId);
  return thread && thread->BelongsToCurrentThread();
}

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) {
  return CefPostDelayedTask(threadId, task, 0);
}

bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms) {
  EngineContext* engine = EngineContext::Get();
  // Returns false for a missing engine, a null task, an unknown thread id, or a thread that
  // refuses the task; a plain post is a delay of 0.
  if (!engine || !task) return false;
  TaskThread* thread = engine->ThreadFor(threadId);
  return thread && thread->PostTask(task, delay_ms);
}

namespace {

// Holds only the thread id and looks the thread up through the engine on each call, so every
// answer follows the engine's current state.
class TaskRunnerImpl : public CefTaskRunner {
 public:
  explicit TaskRunnerImpl(CefThreadId id) : m_id(id) {}
  bool IsSame(CefRefPtr<CefTaskRunner> that) override { return that && that->BelongsToThread(m_id); }
  bool BelongsToCurrentThread() override { return CefCurrentlyOn(m_id); }
  // Compares the resolved threads, not the ids, so two ids served by the same TaskThread count as
  // one thread; IsSame relies on this.
  bool BelongsToThread(CefThreadId threadId) override {
    EngineContext* engine = EngineContext::Get();
    return engine && engine->ThreadFor(threadId) == engine->ThreadFor(m_id);
  }
  bool PostTask(CefRefPtr<CefTask> task) override { return CefPostTask(m_id, task); }
  bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms) override {
    return CefPostDelayedTask(m_id, task, delay_ms);
  }

 private:
  CefThreadId m_id;
  IMPLEMENT_REFCOUNTING(TaskRunnerImpl);
};

// Always reports itself valid and writable; its argument list is created empty with the message.
class ProcessMessageImpl : public CefProcessMessage {
 public:
  explicit ProcessMessageImpl(const std::wstring& name) : m_name(name), m_args(CefListValue::Create()) {}
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefProcessMessage> Copy() override {
    CefRefPtr<ProcessMessageImpl> copy = new ProcessMessageImpl(m_name);
    // The copy gets its own argument list, so changing the copy's arguments leaves this message's
    // untouched.
    copy->m_args = m_args->Copy();
    return copy.get();
  }
  CefString GetName() override { return m_name; }
  CefRefPtr<CefListValue> GetArgumentList() override { return m_args; }

 private:
  std::wstring m_name;
  CefRefPtr<CefListValue> m_args;
  IMPLEMENT_REFCOUNTING(ProcessMessageImpl);
};

}  // namespace

CefRefPtr<CefTaskRunner> CefTaskRunner::GetForThread(CefThreadId threadId) {
  EngineContext* engine = EngineContext::Get();
  if (!engine || !engine->ThreadFor(threadId)) return nullptr;
  return new TaskRunnerImpl(threadId);
}

CefRefPtr<CefTaskRunner> CefTaskRunner::GetForCurrentThread() {
  // Only the UI and FILE threads are checked; on any other thread, workers included, there is no
  // runner.
  for (CefThreadId id : {TID_UI, TID_FILE}) {
    if (CefCurrentlyOn(id)) return new TaskRunnerImpl(id);
  }
  return nullptr;
}

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  return new ProcessMessageImpl(name.ToWString());
}

// FILETIME counts 100 ns ticks since 1601; dividing by 10^7 gives seconds, and subtracting
// 11644473600 moves the count to the 1970 epoch. For 1970-01-01 00:00:00 the ticks are
// 116444736000000000, giving 0. Milliseconds are truncated away and day_of_week is not read.
extern "C" int cef_time_to_timet(const cef_time_t* cef_time, time_t* time) {
  if (!cef_time || !time) return 0;
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(cef_time->year);
  st.wMonth = static_cast<WORD>(cef_time->month);
  st.wDay = static_cast<WORD>(cef_time->day_of_month);
  st.wHour = static_cast<WORD>(cef_time->hour);
  st.wMinute = static_cast<WORD>(cef_time->minute);
  st.wSecond = static_cast<WORD>(cef_time->second);
  st.wMilliseconds = static_cast<WORD>(cef_time->millisecond);
  FILETIME ft;
  // An out-of-range field makes the conversion fail; the result is then zeroed and 0 returned.
  if (!SystemTimeToFileTime(&st, &ft)) {
    *time = 0;
    return 0;
  }
  ULARGE_INTEGER u;
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  *time = static_cast<time_t>(static_cast<long long>(u.QuadPart / 10000000ULL) - 11644473600LL);
  return 1;
}

extern "C" int cef_time_from_timet(time_t time, cef_time_t* cef_time) {
  if (!cef_time) return 0;
  ULARGE_INTEGER u;
  // The reverse conversion: seconds plus the epoch offset, times 10^7 ticks. The time comes back
  // in whole seconds, with day_of_week filled from the calendar.
  u.QuadPart = (static_cast<unsigned long long>(time) + 11644473600ULL) * 10000000ULL;
  FILETIME ft;
  ft.dwLowDateTime = u.LowPart;
  ft.dwHighDateTime = u.HighPart;
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(&ft, &st)) return 0;
  cef_time->year = st.wYear;
  cef_time->month = st.wMonth;
  cef_time->day_of_week = st.wDayOfWeek;
  cef_time->day_of_month = st.wDay;
  cef_time->hour = st.wHour;
  cef_time->minute = st.wMinute;
  cef_time->second = st.wSecond;
  cef_time->millisecond = st.wMilliseconds;
  return 1;
}
