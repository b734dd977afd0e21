// The full-screen pass record on a real context: which draws it notes and
// into which target, that it is silent unless started, that it counts past
// its size without writing there; and the one-tap replay of a record,
// which must draw into the same targets in order and leave the stack.
#include <gtest/gtest.h>
#include <vector>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_passtrace.h"
#include "drux_state.h"
#include "drux_target.h"
#include "drux_window.h"
#include "gl_context.h"
#include "reference_passes.h"

namespace {

constexpr int W = 64, H = 36;

druxTarget *targetA, *targetB;

class PassTrace : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    ASSERT_TRUE(testOpenGL(W, H));
    druxLoadingDone = 1;
    targetA = druxTargetCreate(16, 8, TEX_NOMIPMAP);
    targetB = druxTargetCreate(32, 16, TEX_NOMIPMAP);
    referenceSetup();
  }
  void SetUp() override
  {
    druxPassTraceStop();
    druxPassCount = 0;
    druxTargetTop = 0;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    druxReset(nullptr);
  }
  void TearDown() override { druxPassTraceStop(); }
};

druxTarget *screen(void) { return druxTargetStack[0]; }

std::vector<druxTarget *> recorded(void)
{
  int n = druxPassCount < DRUX_PASS_TRACE_SIZE ? druxPassCount : DRUX_PASS_TRACE_SIZE;
  return std::vector<druxTarget *>(druxPassTrace, druxPassTrace + n);
}

// The frame's shapes: post passes (druxQuad), tint quads, target overlays
// and coloured clears are full-screen; a black reset is not.
TEST_F(PassTrace, NotesEachFullScreenQuadWithItsTarget)
{
  static const druxColor grey = {0.5f, 0.5f, 0.5f, 1.0f};
  druxPassTraceStart();
  druxQuad();
  druxTargetPush(targetA);
  druxReset(&druxBlack);
  druxQuad();
  druxColorQuad(1, 1, 1, 1, DRUX_MUL | DRUX_NODEPTH);
  druxTargetPush(targetB);
  druxTargetDraw(targetA, 1.0f, DRUX_ADD);
  druxClear(&grey);
  druxTargetPop();
  druxQuad();
  druxTargetPop();
  druxColorQuad(1, 1, 1, 1, DRUX_NODEPTH);
  druxPassTraceStop();
  std::vector<druxTarget *> want = {screen(), targetA, targetA, targetB, targetB, targetA, screen()};
  EXPECT_EQ(recorded(), want);
  EXPECT_EQ(druxPassCount, 7);
}

TEST_F(PassTrace, SilentUntilStartedAndAfterStopped)
{
  druxQuad();
  druxColorQuad(1, 1, 1, 1, DRUX_NODEPTH);
  EXPECT_EQ(druxPassCount, 0);
  druxPassTraceStart();
  druxQuad();
  druxPassTraceStop();
  druxQuad();
  EXPECT_EQ(druxPassCount, 1);
  // A new start forgets the last frame.
  druxPassTraceStart();
  EXPECT_EQ(druxPassCount, 0);
}

TEST_F(PassTrace, CountsPastItsSizeKeepingTheFirst)
{
  druxPassTraceStart();
  druxTargetPush(targetA);
  for (int i = 0; i < DRUX_PASS_TRACE_SIZE; i++) druxQuad();
  druxTargetPop();
  druxQuad();
  druxQuad();
  druxPassTraceStop();
  EXPECT_EQ(druxPassCount, DRUX_PASS_TRACE_SIZE + 2);
  for (int i = 0; i < DRUX_PASS_TRACE_SIZE; i++) ASSERT_EQ(druxPassTrace[i], targetA) << i;
}

void fill(druxTarget *t, float r, float g, float b)
{
  druxTargetPush(t);
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  druxTargetPop();
}

std::vector<unsigned char> centre(druxTarget *t)
{
  std::vector<unsigned char> rgba(4);
  if (t != screen()) {
    druxTargetPush(t);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  } else {
    glReadBuffer(GL_BACK);
  }
  testReadPixels(t->width / 2, t->height / 2, 1, 1, rgba.data());
  if (t != screen()) druxTargetPop();
  return {rgba[0], rgba[1], rgba[2]};
}

// A into A reads B (the frame's last other target), B reads A, the screen
// reads B: red travels along the chain into every target of the record.
TEST_F(PassTrace, ReplayDrawsTheSameTargetsInOrder)
{
  fill(targetA, 0, 1, 0);
  fill(targetB, 1, 0, 0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  druxTarget *trace[] = {targetA, targetB, screen()};
  druxPassTraceStart();
  double seconds = referenceReplay(trace, 3);
  druxPassTraceStop();
  // The replay's own quads, recorded, are the record it was given.
  std::vector<druxTarget *> want(trace, trace + 3);
  EXPECT_EQ(recorded(), want);
  EXPECT_GT(seconds, 0.0);
  EXPECT_EQ(druxTargetTop, 0);
  std::vector<unsigned char> red = {255, 0, 0};
  EXPECT_EQ(centre(targetA), red);
  EXPECT_EQ(centre(targetB), red);
  EXPECT_EQ(centre(screen()), red);
  int v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[2], W);
  EXPECT_EQ(v[3], H);
}

}  // namespace
