// One loader thread running a fixed list of tasks in order while the main
// thread does the GL work. A task owns what its argument points to from
// the start until druxWorkerWait says it is done; after that only the
// main thread touches it. Tasks must not call GL, druxFatal, druxWarn or
// druxLoadingStep: they record their messages in a druxReport.
#pragma once

struct druxTask {
  void (*run)(void *arg);
  void *arg;
};

// Set before druxWorkerStart: no thread; each task runs on the caller's
// thread when it is first waited for (the sequential path, for measuring
// and comparing, and the only one where the platform has no threads).
extern int druxWorkerInline;

// Starts the tasks (the array must outlive them); one list at a time.
void druxWorkerStart(const druxTask *tasks, int count);
// Returns once tasks 0 .. index are done.
void druxWorkerWait(int index);
// No further task starts on the thread; waits for the running one and ends
// it. Tasks not started then run on the caller's thread when waited for.
void druxWorkerStop(void);
