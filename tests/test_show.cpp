// The show driven turn by turn, as a host that cannot block drives it (a
// browser's animation frames), against the native loop: the same loading
// steps in order, the pause measured by the clock across turns, and the
// same frames at the same music positions. Each run is a process of its
// own (one show per process); they write what they saw to a file.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_window.h"
#include "gl_context.h"   // testReadPixels
#include "music.h"
#include "override.h"
#include "plat_clock.h"
#include "resources.h"
#include "show.h"

namespace {

// The rows the frames are compared at: the intro, the sun, the floor, the
// logo in its cloud.
const int ROWS[] = {96, 448, 1216, 1312};
constexpr int ROW_COUNT = (int)(sizeof(ROWS) / sizeof(ROWS[0]));
constexpr int WIDTH = 160, HEIGHT = 90;

struct Record {
  std::vector<int> steps;            // druxLoadingCount after each step
  std::vector<double> stepTimes;     // wall seconds of each step
  double started = 0;                // wall seconds: the music started
  std::vector<double> rows;          // the row each compared frame was drawn at
  std::vector<std::vector<unsigned char>> frames;
  // The turn-driven host's own findings.
  int loadingTurns = 0, stepsInOneTurn = 0, pauseTurns = 0;
  double pauseFirstTurnLeft = 0;     // seconds of pause left after its first turn
  double pauseSeconds = 0;           // clock time from the pause's first turn to the warm-up
};

Record record;
int framesSeen = 0;

void onStep(int count)
{
  record.steps.push_back(count);
  record.stepTimes.push_back(platWallSeconds());
}

// The music held still at the first row: every frame then shows one row.
void onStarted(void)
{
  record.started = platWallSeconds();
  musicPause(musicStream, 1);
  musicSeekRow(musicStream, ROWS[0]);
}

// Each frame read back before its swap, then the next row; after the last,
// the window system's quit message ends the show.
void onDrawn(void)
{
  std::vector<unsigned char> pixels((size_t)WIDTH * HEIGHT * 4);
  glReadBuffer(GL_BACK);
  testReadPixels(0, 0, WIDTH, HEIGHT, pixels.data());
  record.rows.push_back(showLastFrame()->rowDrawn);
  record.frames.push_back(pixels);
  framesSeen++;
  if (framesSeen < ROW_COUNT)
    musicSeekRow(musicStream, ROWS[framesSeen]);
  else
    platPostQuitMessage(0);
}

ShowConfig config(void)
{
  ShowConfig c = {};
  c.width = WIDTH;
  c.height = HEIGHT;
  c.fullQuality = 1;   // the controller follows the clock; pinned, both draw at 1
  c.started = onStarted;
  c.drawn = onDrawn;
  return c;
}

void save(const Record &r, const std::string &path)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) exit(20);
  auto putInts = [&](const std::vector<int> &v) {
    size_t n = v.size();
    fwrite(&n, sizeof(n), 1, f);
    fwrite(v.data(), sizeof(int), n, f);
  };
  auto putDoubles = [&](const std::vector<double> &v) {
    size_t n = v.size();
    fwrite(&n, sizeof(n), 1, f);
    fwrite(v.data(), sizeof(double), n, f);
  };
  putInts(r.steps);
  putDoubles(r.stepTimes);
  fwrite(&r.started, sizeof(double), 1, f);
  putDoubles(r.rows);
  size_t frames = r.frames.size();
  fwrite(&frames, sizeof(frames), 1, f);
  for (const auto &p : r.frames) {
    size_t n = p.size();
    fwrite(&n, sizeof(n), 1, f);
    fwrite(p.data(), 1, n, f);
  }
  int ints[3] = {r.loadingTurns, r.stepsInOneTurn, r.pauseTurns};
  fwrite(ints, sizeof(int), 3, f);
  fwrite(&r.pauseFirstTurnLeft, sizeof(double), 1, f);
  fwrite(&r.pauseSeconds, sizeof(double), 1, f);
  fclose(f);
}

bool load(Record &r, const std::string &path)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = true;
  auto count = [&](size_t limit) {
    size_t n = 0;
    ok = ok && fread(&n, sizeof(n), 1, f) == 1 && n <= limit;
    return ok ? n : 0;
  };
  auto getInts = [&](std::vector<int> &v) {
    v.resize(count(1000));
    ok = ok && fread(v.data(), sizeof(int), v.size(), f) == v.size();
  };
  auto getDoubles = [&](std::vector<double> &v) {
    v.resize(count(1000));
    ok = ok && fread(v.data(), sizeof(double), v.size(), f) == v.size();
  };
  getInts(r.steps);
  getDoubles(r.stepTimes);
  ok = ok && fread(&r.started, sizeof(double), 1, f) == 1;
  getDoubles(r.rows);
  r.frames.resize(count(ROW_COUNT));
  for (auto &p : r.frames) {
    p.resize(count((size_t)WIDTH * HEIGHT * 4));
    ok = ok && fread(p.data(), 1, p.size(), f) == p.size();
  }
  int ints[3] = {0, 0, 0};
  ok = ok && fread(ints, sizeof(int), 3, f) == 3;
  r.loadingTurns = ints[0];
  r.stepsInOneTurn = ints[1];
  r.pauseTurns = ints[2];
  ok = ok && fread(&r.pauseFirstTurnLeft, sizeof(double), 1, f) == 1;
  ok = ok && fread(&r.pauseSeconds, sizeof(double), 1, f) == 1;
  fclose(f);
  return ok;
}

// The native loop, whole: it sleeps through the pause itself.
void runNative(const std::string &out)
{
  druxLoadingHook = onStep;
  ShowConfig c = config();
  int code = showRun(&c);
  save(record, out);
  exit(code);
}

// A host that takes one turn per "animation frame" and never waits inside
// one; between turns it sleeps a little, as a browser's frames come.
void runTurns(const std::string &out)
{
  druxLoadingHook = onStep;
  ShowConfig c = config();
  showStart(&c);
  double pauseBegan = 0;
  for (;;) {
    ShowPhase before = showPhase();
    int stepsBefore = druxLoadingCount;
    int goesOn = showTurn();
    // Messages between turns, as the page's key handlers would queue them.
    PlatMessage m;
    while (showPhase() == SHOW_PLAYING && platPeekMessage(&m)) showMessage(&m);
    if (before == SHOW_LOADING) {
      record.loadingTurns++;
      if (druxLoadingCount - stepsBefore > 1) record.stepsInOneTurn = druxLoadingCount - stepsBefore;
    }
    if (before == SHOW_PAUSE) {
      if (record.pauseTurns++ == 0) {
        pauseBegan = platWallSeconds();
        record.pauseFirstTurnLeft = showIdleMs() / 1000.0;
      }
      if (showPhase() != SHOW_PAUSE) record.pauseSeconds = platWallSeconds() - pauseBegan;
    }
    if (!goesOn || showPhase() == SHOW_ENDED) break;
    platSleep(16);
  }
  showStop();
  save(record, out);
  exit(0);
}

// A show of its own in a child process; its exit code.
int inChild(void (*run)(const std::string &), const std::string &out)
{
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) run(out);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Turns up to a phase stop at its first turn: after loading, before the
// pause (the renderer's resources-only start); at playing, before a frame.
void runUntilPhases(const std::string &)
{
  ShowConfig c = {};
  c.width = WIDTH;
  c.height = HEIGHT;
  c.skipPause = 1;
  showStart(&c);
  const int total = DRUX_SETUP_LOADING_STEPS + RESOURCE_LOADING_STEPS;
  if (!showTurnsUntil(SHOW_PAUSE) || showPhase() != SHOW_PAUSE || druxLoadingCount != total) exit(4);
  if (druxLoadingDone) exit(5);   // the pause's turn not taken
  if (!showTurnsUntil(SHOW_PLAYING) || showPhase() != SHOW_PLAYING) exit(6);
  if (showLastFrame()->start != 0) exit(7);   // no frame drawn yet
  showStop();
  exit(0);
}

TEST(ShowTurnsUntil, StopsAtThePhaseAsked)
{
  clearOverride();
  EXPECT_EQ(inChild(runUntilPhases, ""), 0);
}

class ShowTurns : public testing::Test {
protected:
  static Record native, turns;
  static void SetUpTestSuite()
  {
    clearOverride();
    std::string dir = testing::TempDir();
    std::string nativePath = dir + "/show_native.bin", turnsPath = dir + "/show_turns.bin";
    remove(nativePath.c_str());
    remove(turnsPath.c_str());
    ASSERT_EQ(inChild(runNative, nativePath), 0);
    ASSERT_EQ(inChild(runTurns, turnsPath), 0);
    ASSERT_TRUE(load(native, nativePath));
    ASSERT_TRUE(load(turns, turnsPath));
  }
};
Record ShowTurns::native, ShowTurns::turns;

TEST_F(ShowTurns, TheSameLoadingStepsInOrder)
{
  const int total = DRUX_SETUP_LOADING_STEPS + RESOURCE_LOADING_STEPS;
  ASSERT_EQ((int)native.steps.size(), total);
  EXPECT_EQ(turns.steps, native.steps);
  for (int i = 0; i < total; i++) EXPECT_EQ(native.steps[i], i + 1);
}

// One resource a turn: the resources' steps over as many turns, plus the
// programs' turn, and never two steps in one turn.
TEST_F(ShowTurns, OneResourceATurn)
{
  EXPECT_EQ(turns.stepsInOneTurn, 0) << "a turn made several steps";
  EXPECT_EQ(turns.loadingTurns, RESOURCE_LOADING_STEPS + 1);
}

// The pause holds the black screen for two seconds of the clock. The
// native loop sleeps through it; the turn-driven host sees turns that
// return at once while the clock runs.
TEST_F(ShowTurns, ThePauseIsMeasuredByTheClockAcrossTurns)
{
  ASSERT_FALSE(native.stepTimes.empty());
  EXPECT_GE(native.started - native.stepTimes.back(), 2.0);
  EXPECT_GE(turns.pauseSeconds, 2.0);
  EXPECT_GT(turns.pauseTurns, 10) << "the pause was taken in one turn";
  EXPECT_GT(turns.pauseFirstTurnLeft, 1.5) << "the first pause turn waited";
}

TEST_F(ShowTurns, TheSameFramesAtTheSameMusicPositions)
{
  ASSERT_EQ((int)native.frames.size(), ROW_COUNT);
  ASSERT_EQ((int)turns.frames.size(), ROW_COUNT);
  for (int i = 0; i < ROW_COUNT; i++) {
    SCOPED_TRACE("row " + std::to_string(ROWS[i]));
    EXPECT_NEAR(native.rows[i], ROWS[i] + ROW_READ_AHEAD, 0.01);
    EXPECT_EQ(turns.rows[i], native.rows[i]);
    EXPECT_TRUE(turns.frames[i] == native.frames[i]) << "the pictures differ";
  }
  // Different moments, different pictures: the comparison sees something.
  EXPECT_FALSE(native.frames[0] == native.frames[2]);
}

}  // namespace
