// The loader thread: a counter of finished tasks under a mutex, and a
// condition variable the main thread waits on.
#include <condition_variable>
#include <mutex>
#include <thread>
#include "drux_worker.h"
#include "plat_threads.h"

int druxWorkerInline = 0;

// Made once and never destroyed: a fatal error on the main thread may end
// the process while the thread still runs, and static destructors must not
// pull the lock from under it.
struct WorkerShared {
  std::mutex lock;
  std::condition_variable changed;
  int done;       // tasks finished
  int stopping;   // no further task may start
};

static struct {
  const druxTask *tasks;
  int count;
  int inlineDone;   // tasks finished on the caller's thread (sequential path)
  WorkerShared *shared;
  std::thread *thread;   // null on the sequential path
} worker;

static void workerMain(void)
{
  WorkerShared *s = worker.shared;
  for (;;) {
    int next;
    {
      std::lock_guard<std::mutex> hold(s->lock);
      if (s->stopping || s->done >= worker.count) return;
      next = s->done;
    }
    worker.tasks[next].run(worker.tasks[next].arg);
    {
      std::lock_guard<std::mutex> hold(s->lock);
      s->done = next + 1;
    }
    s->changed.notify_all();
  }
}

void druxWorkerStart(const druxTask *tasks, int count)
{
  druxWorkerStop();
  worker.tasks = tasks;
  worker.count = count;
  worker.inlineDone = 0;
  if (druxWorkerInline || !platCanStartThreads() || count <= 0) return;
  if (!worker.shared) worker.shared = new WorkerShared();
  worker.shared->done = 0;
  worker.shared->stopping = 0;
  // Written before the thread starts; the thread only reads them.
  worker.thread = new std::thread(workerMain);
}

void druxWorkerWait(int index)
{
  if (index >= worker.count) index = worker.count - 1;
  if (worker.thread) {
    WorkerShared *s = worker.shared;
    std::unique_lock<std::mutex> hold(s->lock);
    s->changed.wait(hold, [s, index] { return s->done > index; });
    return;
  }
  while (worker.inlineDone <= index) {
    int next = worker.inlineDone;
    worker.tasks[next].run(worker.tasks[next].arg);
    worker.inlineDone = next + 1;
  }
}

void druxWorkerStop(void)
{
  if (!worker.thread) return;
  WorkerShared *s = worker.shared;
  {
    std::lock_guard<std::mutex> hold(s->lock);
    s->stopping = 1;
  }
  worker.thread->join();
  delete worker.thread;
  worker.thread = nullptr;
  // Whatever the thread did not start is run in sequence if waited for.
  worker.inlineDone = s->done;
}
