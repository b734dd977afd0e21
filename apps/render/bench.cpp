/*
 * Draws the timeline at a fixed step and, straight after each frame, replays the passes just
 * traced through the reference, so both are measured under like conditions. Wall and CPU times
 * collect in vectors that are summarised once the session has stopped. The optional stage pass
 * runs after all those measurements, because its glFinish calls would slow the frames; it hooks
 * demoStageMark and adds up its times in stageClock, which printStages reads last.
 */
#include <stdio.h>
#include <string.h>
#include <vector>
#include "bench.h"
#include "drux_gl.h"        // glFinish between the stages
#include "drux_passtrace.h"
#include "drux_window.h"    // druxScreenWidth, druxScreenHeight
#include "frame_stats.h"
#include "music.h"          // DEMO_END_TIME, musicTimeToRow
#include "plat_clock.h"
#include "reference_passes.h"
#include "render_session.h"
#include "show.h"
#include "timeline.h"       // demoStageMark

static void printRow(const char *name, const FrameStats &s)
{
  printf("%-10s %9.2f %9.2f %9.2f %9.2f\n", name, 1000.0 * s.median, 1000.0 * s.p90, 1000.0 * s.worst,
         1000.0 * s.mean);
}

// The stage pass: wall and CPU time between the timeline's stage marks, by
// name in the order the stages first came.
constexpr int BENCH_STAGES = 32;
// Sums over all frames of the stage pass. The names are kept as pointers, not copies, so a stage's
// string must live until printStages; lastWall and lastCpu hold the moment of the previous mark.
static struct {
  const char *name[BENCH_STAGES];
  double wall[BENCH_STAGES], cpu[BENCH_STAGES];
  int count;
  double lastWall, lastCpu;
} stageClock;

// Charges the time since the previous mark to the named stage, so a mark belongs at the end of its
// stage. The glFinish makes queued GL work count for the stage that issued it.
static void markStage(const char *stage)
{
  glFinish();
  double now = platWallSeconds(), cpu = platCpuSeconds();
  int i = 0;
  while (i < stageClock.count && strcmp(stageClock.name[i], stage)) i++;
  if (i == stageClock.count) {
    // With the table full a new name gets no row, and its time stays in the running interval, to
    // be counted at the frame's next mark that has one.
    if (i == BENCH_STAGES) return;
    stageClock.name[stageClock.count++] = stage;
  }
  stageClock.wall[i] += now - stageClock.lastWall;
  stageClock.cpu[i] += cpu - stageClock.lastCpu;
  stageClock.lastWall = now;
  stageClock.lastCpu = cpu;
}

static void stagePass(const std::vector<float> &times)
{
  for (float t : times) {
    glFinish();
    // Restarted for every frame, after GL has finished, so that neither earlier work nor the gap
    // between frames lands on the first stage.
    stageClock.lastWall = platWallSeconds();
    stageClock.lastCpu = platCpuSeconds();
    demoStageMark = markStage;
    showDrawAt(t, musicTimeToRow(t));
    demoStageMark = nullptr;
  }
}

static void printStages(int frames)
{
  // The mean is over all frames, including those in which a stage did not run: 50 ms in total over
  // 100 frames prints as 0.50.
  double n = (double)frames, wall = 0.0, cpu = 0.0;
  printf("stages, a second pass over the same frames with GL finished after each:\n");
  printf("  %-12s %9s %9s   (mean ms)\n", "", "wall", "cpu");
  for (int i = 0; i < stageClock.count; i++) {
    printf("  %-12s %9.2f %9.2f\n", stageClock.name[i], 1000.0 * stageClock.wall[i] / n,
           1000.0 * stageClock.cpu[i] / n);
    wall += stageClock.wall[i];
    cpu += stageClock.cpu[i];
  }
  printf("  %-12s %9.2f %9.2f\n", "all", 1000.0 * wall / n, 1000.0 * cpu / n);
}

// Closes the gaps in place, keeping the order of the other arguments. The terminating null needs
// room at argv[argc] when the flag is absent, which main's argv has.
int takeStagesFlag(int *argc, char **argv)
{
  int found = 0, kept = 1;
  for (int i = 1; i < *argc; i++) {
    if (!strcmp(argv[i], "--stages"))
      found = 1;
    else
      argv[kept++] = argv[i];
  }
  *argc = kept;
  argv[kept] = nullptr;
  return found;
}

int runBench(const RenderOptions &o, int stages)
{
  renderStart(o.width, o.height, o.aspect, 0);
  referenceSetup();

  std::vector<float> times;
  for (int k = 0;; k++) {
    // Divided from the whole number k, not added up, so rounding does not build up; with 4 steps,
    // frame 10 is at 2.5. o.steps must be positive for the loop to end.
    float t = (float)k / (float)o.steps;
    if (t >= DEMO_END_TIME) break;
    times.push_back(t);
  }
  // Wall time is what a viewer sees; CPU time (all threads) varies less
  // when other work shares the machine.
  std::vector<double> demo, reference, demoCpu, referenceCpu;
  int fewest = 1 << 30, most = 0;
  const ShowStartupTimes &startup = *showStartupTimes();
  double firstFrame = 0.0, startupTotal = 0.0;
  for (size_t i = 0; i < times.size(); i++) {
    druxPassTraceStart();
    double cpu = platCpuSeconds();
    double spent = showDrawAt(times[i], musicTimeToRow(times[i]));
    demoCpu.push_back(platCpuSeconds() - cpu);
    druxPassTraceStop();
    // Only the first frame counts towards start-up, added to the times the show took before it.
    if (i == 0) {
      firstFrame = spent;
      startupTotal = startup.setup + startup.resources + startup.warmUp + firstFrame;
    }
    demo.push_back(spent);
    // The replay is held to the trace array's size, while the fewest and most figures use the full
    // count.
    int passes = druxPassCount < DRUX_PASS_TRACE_SIZE ? druxPassCount : DRUX_PASS_TRACE_SIZE;
    if (druxPassCount < fewest) fewest = druxPassCount;
    if (druxPassCount > most) most = druxPassCount;
    cpu = platCpuSeconds();
    reference.push_back(referenceReplay(druxPassTrace, passes));
    referenceCpu.push_back(platCpuSeconds() - cpu);
  }
  // Read while the session is still open, for the heading printed after it has stopped.
  int w = druxScreenWidth, h = druxScreenHeight;
  if (stages) stagePass(times);
  renderStop();

  FrameStats d = frameStats(demo), r = frameStats(reference);
  printf("bench %dx%d: %d frames, %d per demo-time unit\n", w, h, d.count, o.steps);
  if (fewest == most)
    printf("full-screen passes a frame: %d\n", most);
  else
    printf("full-screen passes a frame: %d to %d\n", fewest, most);
  printf("%-10s %9s %9s %9s %9s   (ms)\n", "", "median", "p90", "worst", "mean");
  printRow("demo", d);
  printRow("reference", r);
  printRow("demo cpu", frameStats(demoCpu));
  printRow("ref. cpu", frameStats(referenceCpu));
  printf("ratio demo/reference median: %.2f\n", r.median > 0.0 ? d.median / r.median : 0.0);
  printf("slowest frames:");
  for (int i : slowestFrames(demo, 5)) printf("  t=%.2f %.2f ms", times[i], 1000.0 * demo[i]);
  printf("\n");
  printf("start-up to first frame: %.3f s (set-up %.3f, resources %.3f, warm-up %.3f, first frame %.3f)\n",
         startupTotal, startup.setup, startup.resources, startup.warmUp, firstFrame);
  long long peak = platPeakMemoryBytes();
  if (peak > 0) printf("peak resident memory: %.1f MB\n", (double)peak / (1024.0 * 1024.0));
  if (stages) printStages((int)times.size());
  return 0;
}
