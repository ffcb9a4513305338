/*
 * Runs each background save on its own thread under an HttpFetchLimit set to the time limit, and
 * posts its outcome back to the main thread. Start first drops finished jobs; EndAll marks every
 * job ended, stops its limit and waits for the threads.
 */
#include "core/pagesaves.h"

#include <utility>

#include "base/mainwndmsg.h"
#include "net/httpfetchlimit.h"

struct PageSaves::Job {
  Job(DWORD ms, Work w, Done d) : limit(ms), work(std::move(w)), done(std::move(d)) {}
  ~Job() {
    if (thread) CloseHandle(thread);
  }
  HttpFetchLimit limit;
  Work work;
  Done done;
  HANDLE thread = nullptr;
  // Set on the main thread by EndAll: the outcome is no one's any more.
  bool ended = false;
};

PageSaves::~PageSaves() {
  EndAll();
}

DWORD WINAPI PageSaves::Run(LPVOID parameter) {
  // The thread takes over the hold Start allocated, so the job outlives EndAll clearing the list.
  std::unique_ptr<std::shared_ptr<Job>> held(static_cast<std::shared_ptr<Job>*>(parameter));
  std::shared_ptr<Job> job = *held;
  bool saved = job->work(job->limit);
  PostToMainThread([job, saved] {
    // done runs on the main thread, and only while EndAll has not ended the job.
    if (!job->ended && job->done) job->done(saved);
  });
  return 0;
}

bool PageSaves::Start(Work work, Done done) {
  Reap();
  auto job = std::make_shared<Job>(m_timeLimit, std::move(work), std::move(done));
  auto* held = new std::shared_ptr<Job>(job);
  job->thread = CreateThread(nullptr, 0, Run, held, 0, nullptr);
  if (!job->thread) {
    // Run never starts, so the hold is freed here.
    delete held;
    return false;
  }
  m_jobs.push_back(job);
  return true;
}

void PageSaves::EndAll() {
  for (const std::shared_ptr<Job>& job : m_jobs) {
    job->ended = true;
    job->limit.Stop();
  }
  // One deadline bounds all waits together, not each thread.
  ULONGLONG end = GetTickCount64() + kEndWaitMs;
  for (const std::shared_ptr<Job>& job : m_jobs) {
    ULONGLONG now = GetTickCount64();
    WaitForSingleObject(job->thread, now < end ? static_cast<DWORD>(end - now) : 0);
  }
  // A thread still running keeps its own hold on its save.
  m_jobs.clear();
}

int PageSaves::RunningCountForTesting() {
  Reap();
  return static_cast<int>(m_jobs.size());
}

void PageSaves::Reap() {
  for (auto it = m_jobs.begin(); it != m_jobs.end();) {
    if (WaitForSingleObject((*it)->thread, 0) == WAIT_OBJECT_0)
      it = m_jobs.erase(it);
    else
      ++it;
  }
}
