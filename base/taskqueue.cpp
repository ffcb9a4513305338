/*
 * Runs the process-wide job queue: producers push entries onto the work list, the worker procedure
 * pops one per pass, runs its work function and pushes the same entry onto the done list, where
 * PopDone hands it back. One mutex guards both lists, and the stop flag is a separate atomic
 * checked once per pass.
 */
#include "base/taskqueue.h"

namespace {

const DWORD kPassPauseMs = 1000;

TaskEntry TakeFront(std::vector<TaskEntry>* list) {
  if (list->empty()) return TaskEntry{};
  TaskEntry entry = list->front();
  list->erase(list->begin());
  return entry;
}

}  // namespace

TaskQueue* TaskQueue::Instance() {
  static TaskQueue* instance = new TaskQueue();  // Lives until the process ends.
  return instance;
}

void TaskQueue::PushWork(const TaskEntry& entry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_work.push_back(entry);
}

TaskEntry TaskQueue::PopWork() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return TakeFront(&m_work);
}

void TaskQueue::PushDone(const TaskEntry& entry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_done.push_back(entry);
}

TaskEntry TaskQueue::PopDone() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return TakeFront(&m_done);
}

void TaskQueue::Stop() {
  m_stopped.store(true);
}

bool TaskQueue::IsStopped() const {
  return m_stopped.load();
}

DWORD WINAPI TaskWorkerThreadProc(LPVOID param) {
  TaskQueue* queue = param ? static_cast<TaskQueue*>(param) : TaskQueue::Instance();
  while (!queue->IsStopped()) {
    TaskEntry entry = queue->PopWork();
    if (entry.work) {
      entry.work(entry.arg);
      queue->PushDone(entry);
    }
    // The pause follows every pass, with or without a job, so at most one job runs per second, and
    // Stop takes effect up to a second (plus the running job) later.
    Sleep(kPassPauseMs);
  }
  return 1;
}
