#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <vector>

// One job of background work: |work| runs on the task-queue worker thread,
// then |done| runs on the main thread's idle hook, both with |arg|. An entry
// whose work function is null means "nothing"; the pop operations return an
// all-null entry for an empty list.
typedef void (*TaskFunction)(void* arg);

struct TaskEntry {
  TaskFunction work;
  TaskFunction done;
  void* arg;
};

class TaskQueue {
 public:
  // The process-wide queue, created on the first call from whichever thread.
  static TaskQueue* Instance();

  TaskQueue() = default;
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  void PushWork(const TaskEntry& entry);
  TaskEntry PopWork();
  void PushDone(const TaskEntry& entry);
  TaskEntry PopDone();

  // Asks the worker to end; it sees the flag at the top of its next pass.
  void Stop();
  bool IsStopped() const;

 private:
  std::vector<TaskEntry> m_work;
  std::vector<TaskEntry> m_done;
  std::mutex m_mutex;  // guards both lists, held for one list operation only
  std::atomic<bool> m_stopped{false};
};

// The worker thread's procedure (start it with CreateThread): one job per
// pass with a one-second pause, until the queue is stopped; returns 1. It
// serves |param| as a TaskQueue* when given, else TaskQueue::Instance.
DWORD WINAPI TaskWorkerThreadProc(LPVOID param);
