// The render scale on the real timeline: a frame drawn at scale 1/2 into
// the demo's full-size targets and stretched over the screen looks like the
// same frame drawn at scale 1 into targets of half the size. Both use the
// same random draws (occlusion seed, grain shift), the same screen and so
// the same grain and particle sizes; only the targets' parts differ. A
// second run starts from targets filled with red, as larger frames could
// leave them: a pass reading outside its part brings the red in.
#include <math.h>
#include <gtest/gtest.h>
#include <vector>
#include "drux_gl.h"
#include "drux_math.h"      // druxRandState
#include "drux_scale.h"
#include "drux_target.h"
#include "drux_types.h"
#include "music.h"          // musicTimeToRow
#include "render_session.h"
#include "resources.h"
#include "scenes.h"         // grainSeed
#include "show.h"           // showDrawAt

namespace {

constexpr int W = 640, H = 360;   // every target size divides evenly down to a quarter at 1/2

struct FrameTargets {
  druxTarget *ao, *scene, *composite, *final, *half1, *half2, *quarter1, *quarter2;
};

FrameTargets demoTargets, halfTargets;

FrameTargets current(void)
{
  return FrameTargets{aoTarget, sceneTarget, compositeTarget, finalTarget,
                      halfTarget1, halfTarget2, quarterTarget1, quarterTarget2};
}

void use(const FrameTargets &t)
{
  aoTarget = t.ao;
  sceneTarget = t.scene;
  compositeTarget = t.composite;
  finalTarget = t.final;
  halfTarget1 = t.half1;
  halfTarget2 = t.half2;
  quarterTarget1 = t.quarter1;
  quarterTarget2 = t.quarter2;
}

// The demo's frame targets at w x h, in the formats resources.cpp makes.
FrameTargets makeTargets(int w, int h)
{
  FrameTargets t;
  t.ao = druxTargetCreateFormat(w, h, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
  t.scene = druxTargetCreateFormatMRT(w, h, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LUMINANCE32F_ARB, GL_LUMINANCE,
                                      GL_FLOAT);
  t.composite = druxTargetCreate(w, h, TEX_NOMIPMAP);
  t.final = druxTargetCreate(w, h, TEX_NOMIPMAP);
  t.half1 = druxTargetCreate(w / 2, h / 2, TEX_NOMIPMAP);
  t.half2 = druxTargetCreate(w / 2, h / 2, TEX_NOMIPMAP);
  t.quarter1 = druxTargetCreate(w / 4, h / 4, TEX_NOMIPMAP);
  t.quarter2 = druxTargetCreate(w / 4, h / 4, TEX_NOMIPMAP);
  return t;
}

// Whole targets, both attachments; red depth reads as far away.
void fillRed(const FrameTargets &t)
{
  druxScaleSet(1.0f);
  for (druxTarget *x : {t.ao, t.scene, t.composite, t.final, t.half1, t.half2, t.quarter1, t.quarter2}) {
    druxTargetPush(x);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    druxTargetPop();
  }
}

std::vector<unsigned char> frame(float t, float scale, const FrameTargets &targets)
{
  use(targets);
  druxRandState = 1234567u;
  grainSeed = 143613u;
  druxScaleSet(scale);
  showDrawAt(t, musicTimeToRow(t));
  std::vector<unsigned char> pixels;
  readFrame(pixels);
  druxScaleSet(1.0f);
  use(demoTargets);
  return pixels;
}

struct BlockDiff {
  double worst;    // the largest mean absolute difference of a block, 0..255
  int x, y;        // that block's corner
  double overall;  // over the whole frame
};

// Mean absolute difference of r, g, b per 8 x 8 block.
BlockDiff blockDiff(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
  BlockDiff d = {0.0, 0, 0, 0.0};
  double total = 0.0;
  for (int by = 0; by < H; by += 8)
    for (int bx = 0; bx < W; bx += 8) {
      double sum = 0.0;
      for (int y = by; y < by + 8; y++)
        for (int x = bx; x < bx + 8; x++)
          for (int k = 0; k < 3; k++) {
            size_t i = (size_t)(y * W + x) * 4 + k;
            sum += fabs((double)a[i] - (double)b[i]);
          }
      total += sum;
      double mean = sum / (8 * 8 * 3);
      if (mean > d.worst) d = BlockDiff{mean, bx, by, 0.0};
    }
  d.overall = total / ((double)W * H * 3);
  return d;
}

double meanLevel(const std::vector<unsigned char> &p)
{
  double sum = 0.0;
  for (size_t i = 0; i < p.size(); i += 4) sum += p[i] + p[i + 1] + p[i + 2];
  return sum / ((double)W * H * 3);
}

class ScalePicture : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    renderStart(W, H, 16.0f / 9.0f, 0);
    demoTargets = current();
    halfTargets = makeTargets(W / 2, H / 2);
  }
  static void TearDownTestSuite() { renderStop(); }
};

// The moments: the sun and its flash, the scroller over the floor, the
// gradients' half-picture layers, the particles, the shake's glitch.
const float moments[] = {2.0f, 6.0f, 12.0f, 20.5f, 24.0f, 30.0f};

// Both ways rasterize the same pixels at the same places, and the part's
// texture coordinates are the half-size target's times 1/2, exact in
// binary; only the order of a driver's arithmetic could tell them apart
// (on llvmpipe the frames are identical). A block off by more than one
// level on average holds a fault (a shifted read or a missing clamp shows
// as a seam of several levels along an edge or a feature, red brings in
// tens), and so does a frame off by more than a tenth of one.
TEST_F(ScalePicture, HalfScaleMatchesHalfSizeTargets)
{
  const double blockTolerance = 1.0, frameTolerance = 0.1;
  for (int red = 0; red <= 1; red++)
    for (float t : moments) {
      SCOPED_TRACE(testing::Message() << "t = " << t << (red ? ", targets filled with red" : ""));
      if (red) {
        fillRed(demoTargets);
        fillRed(halfTargets);
      }
      std::vector<unsigned char> reference = frame(t, 1.0f, halfTargets);
      std::vector<unsigned char> scaled = frame(t, 0.5f, demoTargets);
      ASSERT_GT(meanLevel(reference), 2.0) << "a black frame shows nothing";
      BlockDiff d = blockDiff(reference, scaled);
      EXPECT_LE(d.worst, blockTolerance) << "block at " << d.x << ", " << d.y;
      EXPECT_LE(d.overall, frameTolerance);
    }
}

// The same frame at full size differs from both, or the comparison above
// would not see a scale at all.
TEST_F(ScalePicture, TheFixtureSeesTheScale)
{
  std::vector<unsigned char> full = frame(12.0f, 1.0f, demoTargets);
  std::vector<unsigned char> scaled = frame(12.0f, 0.5f, demoTargets);
  EXPECT_GT(blockDiff(full, scaled).worst, 4.0);
}

}  // namespace
