#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

class HttpFetchLimit;

// The page saves that run in the background: each fetches and writes on a
// thread of its own, within one time limit for the whole save (every request
// it makes together), while the main thread goes on painting and answering.
// Its outcome comes back to the main thread as posted work. The saves end
// before the engine shuts down (EndAll): a save ended so is told nothing and
// keeps no file.
class PageSaves {
 public:
  // Writes the save, within |limit|; true when the file was saved. Runs on
  // the save's own thread; what it waits for must end once |limit| has.
  typedef std::function<bool(HttpFetchLimit& limit)> Work;
  // Runs on the main thread with the save's outcome.
  typedef std::function<void(bool saved)> Done;

  // How long one save may take before it ends as a failed one.
  static constexpr DWORD kTimeLimitMs = 90000;
  // How long EndAll waits for the saves it stopped, all together.
  static constexpr DWORD kEndWaitMs = 10000;

  PageSaves() = default;
  // Ends the saves still running (EndAll).
  ~PageSaves();
  PageSaves(const PageSaves&) = delete;
  PageSaves& operator=(const PageSaves&) = delete;

  // Starts |work| on a thread of its own; |done| hears its outcome on the
  // main thread (never when there is no main window to post to). False,
  // with nothing started, when no thread could be made.
  bool Start(Work work, Done done);
  // Stops every running save and waits for them (up to kEndWaitMs); their
  // outcomes are dropped.
  void EndAll();

  // The saves whose thread has not ended yet.
  int RunningCountForTesting();
  // The time limit of the saves started from now on.
  void SetTimeLimitForTesting(DWORD ms) { m_timeLimit = ms; }

 private:
  struct Job;
  static DWORD WINAPI Run(LPVOID job);
  // Lets go of the saves whose thread has ended.
  void Reap();

  std::vector<std::shared_ptr<Job>> m_jobs;
  DWORD m_timeLimit = kTimeLimitMs;
};
