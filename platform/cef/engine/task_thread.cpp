#include "platform/cef/engine/task_thread.h"

#include <vector>

namespace {

const wchar_t kTaskWindowClass[] = L"ZrEngineTaskWindow";
const UINT kRunTasks = WM_APP + 1;
const UINT kStopThread = WM_APP + 2;

void RegisterTaskWindowClass() {
  static bool registered = false;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (registered) return;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kTaskWindowClass;
  RegisterClassExW(&wc);
  registered = true;
}

}  // namespace

TaskThread::TaskThread() {}

TaskThread::~TaskThread() {
  Stop();
}

bool TaskThread::CreateMessageWindow() {
  RegisterTaskWindowClass();
  m_window = CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!m_window) return false;
  SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TaskThread::WndProc));
  std::lock_guard<std::mutex> guard(m_lock);
  m_accepting = true;
  return true;
}

bool TaskThread::Start(const wchar_t*) {
  if (m_thread || m_window) return false;
  m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_owned = true;
  m_desktop = GetThreadDesktop(GetCurrentThreadId());
  m_thread = CreateThread(nullptr, 0, &TaskThread::ThreadProc, this, 0, &m_threadId);
  if (!m_thread) {
    CloseHandle(m_ready);
    m_ready = nullptr;
    return false;
  }
  WaitForSingleObject(m_ready, INFINITE);
  CloseHandle(m_ready);
  m_ready = nullptr;
  return m_window != nullptr;
}

bool TaskThread::AttachToCurrentThread() {
  if (m_thread || m_window) return false;
  m_owned = false;
  m_threadId = GetCurrentThreadId();
  return CreateMessageWindow();
}

DWORD WINAPI TaskThread::ThreadProc(void* param) {
  TaskThread* self = static_cast<TaskThread*>(param);
  // The thread works on the desktop of the thread that started it, where
  // the windows that its browser windows are children of live.
  if (self->m_desktop) SetThreadDesktop(self->m_desktop);
  // A thread that owns windows gets a message queue with its first window.
  bool ok = self->CreateMessageWindow();
  SetEvent(self->m_ready);
  if (!ok) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) PumpOne(msg);
  return 0;
}

void TaskThread::PumpOne(const MSG& msg) {
  // Only DestroyWindow sends WM_DESTROY; a posted one would leave a window
  // that believes it is gone, so it is dropped.
  if (msg.message == WM_DESTROY) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void TaskThread::RunLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) PumpOne(msg);
}

void TaskThread::QuitLoop() {
  PostQuitMessage(0);
}

void TaskThread::DoWork() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    PumpOne(msg);
  }
}

bool TaskThread::IsRunning() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_accepting;
}

bool TaskThread::PostTask(CefRefPtr<CefTask> task, int64 delay_ms) {
  if (!task) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_accepting || !m_window) return false;
  if (delay_ms > 0) {
    UINT_PTR id = m_nextTimer++;
    m_delayed[id] = task;
    // SetTimer must be called for a window of another thread only through
    // that thread; a zero-delay task arms the timer there.
    class ArmTimer : public CefTask {
     public:
      ArmTimer(HWND hwnd, UINT_PTR id, UINT delay) : m_hwnd(hwnd), m_id(id), m_delay(delay) {}
      void Execute() override { SetTimer(m_hwnd, m_id, m_delay, nullptr); }

     private:
      HWND m_hwnd;
      UINT_PTR m_id;
      UINT m_delay;
      IMPLEMENT_REFCOUNTING(ArmTimer);
    };
    UINT delay = delay_ms > 0x7fffffff ? 0x7fffffff : static_cast<UINT>(delay_ms);
    m_queue.push_back(new ArmTimer(m_window, id, delay));
  } else {
    m_queue.push_back(task);
  }
  if (!m_wakePosted) {
    m_wakePosted = PostMessageW(m_window, kRunTasks, 0, 0) != FALSE;
  }
  return true;
}

void TaskThread::RunPending() {
  // Run what is queued now, one at a time, so a task that posts another (or
  // opens a modal loop) leaves the later ones in order.
  for (;;) {
    CefRefPtr<CefTask> task;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_queue.empty()) {
        m_wakePosted = false;
        return;
      }
      task = m_queue.front();
      m_queue.pop_front();
    }
    task->Execute();
  }
}

void TaskThread::OnTimer(UINT_PTR id) {
  KillTimer(m_window, id);
  CefRefPtr<CefTask> task;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_delayed.find(id);
    if (it == m_delayed.end()) return;
    task = it->second;
    m_delayed.erase(it);
    if (!m_accepting) return;
  }
  task->Execute();
}

LRESULT CALLBACK TaskThread::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TaskThread* self = reinterpret_cast<TaskThread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    if (msg == kRunTasks) {
      self->RunPending();
      return 0;
    }
    if (msg == WM_TIMER) {
      self->OnTimer(wp);
      return 0;
    }
    if (msg == kStopThread) {
      DestroyWindow(hwnd);
      PostQuitMessage(0);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void TaskThread::Stop() {
  std::deque<CefRefPtr<CefTask>> dropped;
  std::map<UINT_PTR, CefRefPtr<CefTask>> droppedDelayed;
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_accepting = false;
    dropped.swap(m_queue);
    droppedDelayed.swap(m_delayed);
    window = m_window;
    m_window = nullptr;
  }
  // Tasks are released outside the lock: their destructors may post.
  dropped.clear();
  droppedDelayed.clear();
  if (m_owned && m_thread) {
    if (window) PostMessageW(window, kStopThread, 0, 0);
    if (GetCurrentThreadId() != m_threadId) {
      // Wait without blocking messages sent to this thread's windows by the
      // engine thread as it winds down (its windows may be our children).
      for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &m_thread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      }
    }
    CloseHandle(m_thread);
  } else if (window) {
    DestroyWindow(window);
  }
  m_thread = nullptr;
  m_threadId = 0;
  m_owned = false;
}
