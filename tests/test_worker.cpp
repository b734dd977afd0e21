// The loader thread and its deferred messages: tasks run in order away
// from the caller (or on it, on the sequential path), waiting for a task
// means it is done, a report replays its fatal errors, warnings and marks
// in order on the caller's thread, and the loader's generator draws the
// engine's numbers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>
#include "override.h"
#include "drux_core.h"
#include "drux_file.h"
#include "drux_math.h"
#include "drux_proctex.h"
#include "drux_report.h"
#include "drux_rng.h"
#include "drux_worker.h"

namespace {

struct Job {
  int order = -1;                 // when it ran, among all jobs
  std::thread::id thread;
  std::vector<int> *log = nullptr;
};
std::vector<int> runLog;

void runJob(void *arg)
{
  Job *job = (Job *)arg;
  job->thread = std::this_thread::get_id();
  job->order = (int)job->log->size();
  job->log->push_back(job->order);
}

TEST(Worker, TasksRunInOrderOnTheThreadOrInlineOnTheCaller)
{
  struct Case { const char *name; int inlineMode; bool stopEarly; };
  const Case cases[] = {{"thread", 0, false}, {"sequential", 1, false}, {"thread stopped after the first", 0, true}};
  for (const Case &c : cases) {
    std::vector<int> log;
    Job jobs[5];
    druxTask tasks[5];
    for (int i = 0; i < 5; i++) {
      jobs[i].log = &log;
      tasks[i] = druxTask{runJob, &jobs[i]};
    }
    druxWorkerInline = c.inlineMode;
    druxWorkerStart(tasks, 5);
    druxWorkerWait(1);
    EXPECT_EQ(jobs[0].order, 0) << c.name;
    EXPECT_EQ(jobs[1].order, 1) << c.name;
    if (c.inlineMode) {
      EXPECT_EQ(jobs[2].order, -1) << c.name << ": nothing runs before it is waited for";
    }
    if (c.stopEarly) druxWorkerStop();
    druxWorkerWait(4);
    for (int i = 0; i < 5; i++) EXPECT_EQ(jobs[i].order, i) << c.name << " task " << i;
    if (c.inlineMode) {
      EXPECT_EQ(jobs[0].thread, std::this_thread::get_id()) << c.name;
    } else {
      EXPECT_NE(jobs[0].thread, std::this_thread::get_id()) << c.name;
    }
    druxWorkerStop();
  }
  druxWorkerInline = 0;
}

std::vector<std::string> marks;
void recordMark(int value, void *context)
{
  marks.push_back(std::string((const char *)context) + std::to_string(value));
}

TEST(Report, ReplaysMessagesAndMarksInOrderUnderTheOverride)
{
  withOverride([&] {
    druxReport r = {};
    druxReportWarnf(&r, "first %d", 1);
    druxReportMark(&r, 7);
    druxReportFatalf(&r, "second %s", "two");
    druxReportMark(&r, 8);
    EXPECT_EQ(druxReportOpenFile(&r, "no/such/file"), nullptr);
    EXPECT_EQ(r.fatals, 2);
    marks.clear();
    ::testing::internal::CaptureStderr();
    druxReportShow(&r, recordMark, (void *)"m");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "DRUX warning: first 1\nDRUX error: second two\nDRUX error: error opening file: no/such/file\n");
    EXPECT_EQ(marks, (std::vector<std::string>{"m7", "m8"}));
    EXPECT_EQ(r.used, 0u) << "shown once";
    druxReportFree(&r);
  });
}

TEST(Report, FatalEndsTheProcessWhenShownAndNotBefore)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  clearOverride();
  EXPECT_EXIT(
      {
        druxReport r = {};
        druxReportFatal(&r, "held back");
        druxReportWarnf(&r, "never shown");
        fprintf(stderr, "still running\n");
        druxReportShow(&r, nullptr, nullptr);
        exit(0);
      },
      ::testing::ExitedWithCode(1), "still running\nDRUX error: held back\n$");
  // No report: the message is shown at once, as druxFatal does.
  EXPECT_EXIT(druxReportFatalf(nullptr, "now %d", 3), ::testing::ExitedWithCode(1), "DRUX error: now 3");
}

TEST(Report, FileMessagesMatchTheEngines)
{
  withOverride([&] {
    druxReport r = {};
    int size = -1;
    unsigned char *data = druxReportReadFile(&r, "no/such/file", &size);
    ::testing::internal::CaptureStderr();
    druxReportShow(&r, nullptr, nullptr);
    std::string deferred = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    int sizeNow = -1;
    unsigned char *now = druxReadFile("no/such/file", &sizeNow);
    std::string direct = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(deferred, direct);
    EXPECT_EQ(size, sizeNow);
    EXPECT_NE(data, nullptr);
    free(data);
    free(now);
    druxReportFree(&r);
  });
}

TEST(LoaderGenerator, DrawsTheEnginesNumbers)
{
  druxRandState = 99;
  unsigned mine = 99;
  for (int i = 0; i < 1000; i++) {
    if (i % 2) {
      ASSERT_EQ(druxRand(), druxRandOn(&mine)) << i;
    } else {
      ASSERT_EQ(druxRandf(), druxRandfOn(&mine)) << i;
    }
  }
  EXPECT_EQ(druxRandState, mine);
}

// The arena takes blocks as the work needs them and gives back the ones
// above a mark; a stack across blocks keeps its order.
TEST(ScratchArenaBlocks, AStackAcrossBlocks)
{
  void *mark = tempmalloc(0);
  unsigned char *a = (unsigned char *)tempmalloc(900000);
  unsigned char *b = (unsigned char *)tempmalloc(900000);   // past the first block
  unsigned char *c = (unsigned char *)tempmalloc(5000000);  // larger than a block
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ((uintptr_t)b % 16, 0u);
  EXPECT_EQ((uintptr_t)c % 16, 0u);
  memset(a, 1, 900000);
  memset(b, 2, 900000);
  memset(c, 3, 5000000);
  EXPECT_EQ(a[899999], 1);
  EXPECT_EQ(b[0], 2);
  tmpfree(c);
  EXPECT_EQ(tempmalloc(0), (void *)c);
  tmpfree(b);
  EXPECT_EQ(tempmalloc(0), (void *)b);
  tmpfree(a);
  EXPECT_EQ(tempmalloc(0), (void *)a);
  EXPECT_EQ((void *)a, mark);
  // The whole capacity is there again once the blocks above are given back.
  void *big = tempmalloc((size_t)33554432 - 64);
  EXPECT_NE(big, nullptr);
  tmpfree(mark);
  EXPECT_EQ(tempmalloc(0), mark);
}

}  // namespace
