/*
 * Tests the work queue shared by a worker thread and the thread that finishes jobs. Entries pushed
 * with PushWork are run by TaskWorkerThreadProc on its own thread and come back through PopDone.
 * The test thread then calls their done callback, one completion per pass. The helpers record in a
 * Journal which job ran on which thread, poll for completions with a time limit, and stop and join
 * the worker to read its exit code. The tests cover empty pops, the single shared instance,
 * dropping of entries with no work, completion order, and how Stop ends the worker.
 */
#include "base/taskqueue.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>
#include <vector>

namespace {

// Generous: the worker pauses one second per job; this only stops a hang.
const DWORD kHangGuardMs = 60000;

// Each vector is written by one thread only, so no lock is needed; the tests read worked only
// after the worker has been joined.
struct Journal {
  std::vector<int> worked;  // written by the worker thread only
  std::vector<int> done;    // written by the test thread only
};

// This is the arg given to every callback. The id tells the jobs apart in the journal, and the
// pointer is compared with entry.arg.
struct Job {
  Journal* journal;
  int id;
};

void RecordWork(void* arg) {
  Job* job = static_cast<Job*>(arg);
  job->journal->worked.push_back(job->id);
}

void RecordDone(void* arg) {
  Job* job = static_cast<Job*>(arg);
  job->journal->done.push_back(job->id);
}

// Used as work so that Stop is called by the worker thread itself, in the middle of a job.
void StopQueue(void* arg) {
  static_cast<TaskQueue*>(arg)->Stop();
}

// A null handle means the thread could not be created, and each test asserts against that.
HANDLE StartWorker(TaskQueue* queue) {
  return CreateThread(nullptr, 0, TaskWorkerThreadProc, queue, 0, nullptr);
}

// What the main window's idle hook does: one completion per pass.
TaskEntry WaitForCompletion(TaskQueue* queue) {
  // Only sleep time is counted, so the limit is about 6000 polls. An entry with null work counts
  // as nothing found, so the all-null entry of an empty list keeps the loop going.
  for (DWORD waited = 0; waited < kHangGuardMs; waited += 10) {
    TaskEntry entry = queue->PopDone();
    if (entry.work) return entry;
    Sleep(10);
  }
  return TaskEntry{};
}

// Stop must come before the wait, or the worker would go on waiting for work. The exit code is
// read before the handle is closed.
DWORD StopAndJoin(TaskQueue* queue, HANDLE thread) {
  queue->Stop();
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, kHangGuardMs));
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code;
}

}  // namespace

// A pop on an empty list gives work, done and arg all null; callers test work to tell that nothing
// was there.
TEST(TaskQueueTest, PopsReturnAnAllNullEntryWhenEmpty) {
  TaskQueue queue;
  TaskEntry work = queue.PopWork();
  TaskEntry done = queue.PopDone();
  for (const TaskEntry& entry : {work, done}) {
    EXPECT_EQ(nullptr, entry.work);
    EXPECT_EQ(nullptr, entry.done);
    EXPECT_EQ(nullptr, entry.arg);
  }
  EXPECT_FALSE(queue.IsStopped());
}

// Eight threads race to make the first call, and every result must match a later call made on this
// thread.
TEST(TaskQueueTest, InstanceIsOneObjectWhicheverThreadAsksFirst) {
  std::vector<TaskQueue*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = TaskQueue::Instance(); });
  for (std::thread& t : threads) t.join();
  for (TaskQueue* queue : seen) EXPECT_EQ(TaskQueue::Instance(), queue);
}

// All four jobs are queued before the worker starts. Job 0 is dropped, and jobs 1 to 3 run and
// complete in push order, so worked is {1,2,3} and done is {1,3}.
TEST(TaskQueueTest, WorkerDropsNullWorkAndCompletesInOrder) {
  TaskQueue queue;
  Journal journal;
  Job jobs[] = {{&journal, 0}, {&journal, 1}, {&journal, 2}, {&journal, 3}};
  queue.PushWork({nullptr, RecordDone, &jobs[0]});  // no work: dropped, never completed
  queue.PushWork({RecordWork, RecordDone, &jobs[1]});
  queue.PushWork({RecordWork, nullptr, &jobs[2]});  // completion entry comes, does nothing
  queue.PushWork({RecordWork, RecordDone, &jobs[3]});
  HANDLE worker = StartWorker(&queue);
  ASSERT_NE(nullptr, worker);

  std::vector<Job*> completed;
  // Exactly three completions are awaited. The loop calls done itself, which keeps journal.done on
  // this thread.
  for (int i = 0; i < 3; ++i) {
    TaskEntry entry = WaitForCompletion(&queue);
    ASSERT_NE(nullptr, entry.work) << "completion " << i << " never came";
    completed.push_back(static_cast<Job*>(entry.arg));
    if (entry.done) entry.done(entry.arg);
  }
  EXPECT_EQ(1u, StopAndJoin(&queue, worker));

  ASSERT_EQ(3u, completed.size());
  EXPECT_EQ(&jobs[1], completed[0]);
  EXPECT_EQ(&jobs[2], completed[1]);
  EXPECT_EQ(&jobs[3], completed[2]);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), journal.worked);
  EXPECT_EQ((std::vector<int>{1, 3}), journal.done);
  // There is no fourth completion, because the dropped job 0 never reaches the done list.
  EXPECT_EQ(nullptr, queue.PopDone().work);
}

TEST(TaskQueueTest, StopEndsTheWorkerBeforeAnyFurtherPop) {
  Journal journal;
  Job later{&journal, 7};

  // Stopped from inside a job: the job completes, the next one stays queued.
  TaskQueue queue;
  queue.PushWork({StopQueue, nullptr, &queue});
  queue.PushWork({RecordWork, RecordDone, &later});
  HANDLE worker = StartWorker(&queue);
  ASSERT_NE(nullptr, worker);
  // This thread never calls Stop, so the worker must end on its own after running StopQueue.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker, kHangGuardMs));
  DWORD code = 0;
  GetExitCodeThread(worker, &code);
  CloseHandle(worker);
  EXPECT_EQ(1u, code);
  EXPECT_TRUE(queue.IsStopped());
  // The stopping job's completion is still posted, with its work pointer intact.
  EXPECT_EQ(StopQueue, queue.PopDone().work);
  // The later job was never popped, so RecordWork never ran.
  EXPECT_EQ(&later, queue.PopWork().arg);
  EXPECT_TRUE(journal.worked.empty());

  // Stopped before it starts: the worker ends without touching the list.
  TaskQueue stopped;
  stopped.Stop();
  stopped.PushWork({RecordWork, RecordDone, &later});
  HANDLE idle = StartWorker(&stopped);
  ASSERT_NE(nullptr, idle);
  // Stop is called a second time here; the worker must still end, and the queued job must stay.
  EXPECT_EQ(1u, StopAndJoin(&stopped, idle));
  EXPECT_EQ(&later, stopped.PopWork().arg);
  EXPECT_TRUE(journal.worked.empty());
}
