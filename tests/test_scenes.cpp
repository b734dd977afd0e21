// The scenes' arithmetic: the sun's flash level and the block floor's
// scroll, envelopes, cell colours, rolling cubes and picture tiles.
#include <gtest/gtest.h>
#include <math.h>
#include "drux_math.h"
#include "floor.h"
#include "scenes.h"
#include "sun.h"

namespace {

struct SunCase { const char *name; float x; int drawn; float level, radius, height; };

TEST(Sun, LevelSizeAndVisibility)
{
  const float below = nextafterf(2.25f, 0);
  const SunCase cases[] = {
    {"start", 0, 1, 0, 30, -61},
    {"risen halfway", 1, 1, 0, 30, -27.5f},
    {"level is g^64", 2, 1, powf(0.75f, 64), 30, 6},
    {"just before the flash", below, 1, 1, 355, 6},
    {"flash", 2.25f, 0, 0.64f, 325 * powf(0.8f, 4) + 30, 6},
    {"decay is 0.64 h^32", 2.5f, 0, 0.64f * powf(0.9375f, 32), 325 * powf(0.8f * powf(0.9375f, 16), 4) + 30, 6},
    {"gone", 6.25f, 0, 0, 30, 6},
  };
  for (const SunCase &c : cases) {
    SCOPED_TRACE(c.name);
    SunShape sun = sunShape(c.x);
    EXPECT_EQ(sun.drawn, c.drawn);
    EXPECT_NEAR(sun.level, c.level, 1e-4 * (c.level + 1e-3));
    EXPECT_NEAR(sun.radius, c.radius, 0.05);
    if (c.drawn) {
      EXPECT_NEAR(sun.height, c.height, 1e-3);  // the engine's PI is a little short
    }
  }
  // Colour: black at the start, orange halfway, white-blue at the swell.
  SunShape start = sunShape(0), half = sunShape(1), swell = sunShape(below);
  for (int c = 0; c < 3; c++) EXPECT_EQ(start.colour[c], 0.0f);
  EXPECT_NEAR(half.colour[0], 0.425f, 1e-6);
  EXPECT_NEAR(half.colour[1], 0.125f, 1e-6);
  EXPECT_NEAR(half.colour[2], 0.005f, 1e-6);
  EXPECT_NEAR(swell.colour[0], 1.35f, 1e-4);
  EXPECT_NEAR(swell.colour[1], 1.0f, 1e-4);
  EXPECT_NEAR(swell.colour[2], 1.71f, 1e-4);
}

struct MotionCase { float x, tt, g; int f; float h; };

TEST(Floor, ScrollPhaseAndLiftAcrossTheSchedule)
{
  const MotionCase cases[] = {
    {4.25f, 4.25f, 136, 0, 0},
    {18.4f, 18.4f, 32 * 18.4f, 0, 0},
    {18.5f, 18.5f, 592, 1, 0},        // both formulas meet
    {21.7f, 21.7f, 643.2f, 1, 0},
    {21.75f, 21.75f, 644, 2, 0},      // both formulas meet
    {22, 22, 660, 2, 16},
    {nextafterf(22.25f, 0), nextafterf(22.25f, 0), 676, 2, 32},
    {22.25f, 22.25f, 676, 0, 0},
    {24, 24, 788, 0, 0},              // the last frame before the cut ...
    {8.75f, 24, -188, 0, 0},          // ... and the cut: x jumps to 8.75
    {14, 28, 148, 0, 0},
  };
  for (const MotionCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "x=" << c.x << " tt=" << c.tt);
    FloorMotion m = floorMotion(c.x, c.tt);
    EXPECT_NEAR(m.g, c.g, 1e-3);
    EXPECT_EQ(m.f, c.f);
    EXPECT_NEAR(m.h, c.h, 1e-3);
  }
}

TEST(Floor, ViewEnvelopesRiseInTurnAroundTheSineTop)
{
  FloorView low = floorView(9), top = floorView(13), after = floorView(16);
  EXPECT_EQ(low.alpha, 0.0f);
  EXPECT_EQ(low.beta, 0.0f);
  EXPECT_EQ(low.gamma, 0.0f);
  EXPECT_EQ(top.alpha, 1.0f);
  EXPECT_EQ(top.beta, 1.0f);
  EXPECT_EQ(top.gamma, 1.0f);
  EXPECT_EQ(after.alpha, 0.0f);
  // Where 16 s = 8 (x = 9 + 4/3): alpha is a quarter in, beta just starting.
  FloorView mid = floorView(9 + 4 / 3.0f);
  EXPECT_NEAR(mid.alpha, 0.14644661f, 2e-3);
  EXPECT_NEAR(mid.beta, 0.0f, 2e-3);
  EXPECT_EQ(mid.gamma, 0.0f);
  // Symmetric about the top, repeating every 16.
  for (float d : {0.5f, 2.6f, 2.8f, 3.1f}) {
    FloorView a = floorView(13 - d), b = floorView(13 + d), c = floorView(13 + d + 16);
    EXPECT_NEAR(a.alpha, b.alpha, 1e-3);
    EXPECT_NEAR(a.gamma, b.gamma, 1e-3);
    EXPECT_NEAR(b.beta, c.beta, 1e-3);
  }
}

TEST(Floor, TiltComesAndGoes)
{
  const struct { float tt, degrees; } cases[] = {
    {18.2f, 0}, {18.25f, 0}, {18.5f, 5}, {18.75f, 10}, {21.5f, 10}, {21.625f, 5}, {21.75f, 0}, {22, 0},
  };
  for (const auto &c : cases) EXPECT_NEAR(floorTilt(c.tt), c.degrees, 1e-4) << c.tt;
}

TEST(Floor, MusicRowsOnlyInModeOne)
{
  FloorLift lift = {-1, -1, -1};
  EXPECT_EQ(floorLiftRow(0, -1, &lift), 0);  // mode 0 never stretches
  EXPECT_EQ(floorLiftRow(1, 0, &lift), 0);
  EXPECT_EQ(floorLiftRow(1, -6, &lift), 0);
  const struct { int u; FloorLift expect; } rows[] = {
    {-1, {0.125f, 16, 1.0625f}}, {-2, {0.09375f, 8, 1.125f}}, {-3, {0.0625f, 4, 1.25f}},
    {-4, {0.03125f, 2, 1.5f}}, {-5, {0, 1, 2}},
  };
  for (const auto &r : rows) {
    ASSERT_EQ(floorLiftRow(1, r.u, &lift), 1) << r.u;
    EXPECT_EQ(lift.timeOffset, r.expect.timeOffset) << r.u;
    EXPECT_EQ(lift.divisor, r.expect.divisor) << r.u;
    EXPECT_EQ(lift.stretch, r.expect.stretch) << r.u;
  }
  int first, end;
  floorColumnBand(-8, &first, &end);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, 32);
  floorColumnBand(7, &first, &end);
  EXPECT_EQ(first, 480);
  EXPECT_EQ(end, 512);
}

struct CellCase {
  const char *name;
  float g, x;
  FloorView view;
  int i, j;
  float G;
  float colour[3], other[3], v;
};

TEST(Floor, CellColours)
{
  const float E = 0.9f * 0.765625f;     // w1 = 7/8, k = 0
  const float s0 = 0.375f;              // sA at phase 0
  const float sB = 0.5f * sinf(2 * 2.0922940472908023f) + 0.375f;
  const float sC = 0.5f * sinf(2 * 4.187729677235194f) + 0.375f;
  const CellCase cases[] = {
    {"even cell is dark", 0, 0, {0, 0, 0}, 0, 0, 0, {0.01f, 0.01f, 0.01f}, {E, E, E}, 0.765625f},
    {"odd cell is lit", 0, 0, {0, 0, 0}, 0, 1, 0, {E, E, E}, {0.01f, 0.01f, 0.01f}, 0.765625f},
    // Row u = -1 has full brightness; the outermost columns a quarter of it.
    {"outer columns darker", 0, 0, {0, 0, 0}, -1, -8, 0, {0.05625f, 0.05625f, 0.05625f}, {0.01f, 0.01f, 0.01f}, 0.0625f},
    {"view envelopes tint", 0, 0, {1, 1, 1}, 0, 1, 0, {0.7f * E, 0.57f * E, 0.3f * E}, {0.01f, 0.01f, 0.01f}, 0.765625f},
    {"music lift blends to the rainbow", 0, 0, {0, 0, 0}, 0, 1, 1,
     {0.5f * E + 0.175f * s0, 0.5f * E + 0.175f * sB, 0.5f * E + 0.175f * sC},
     {0.005f + 0.175f * s0, 0.005f + 0.175f * sB, 0.005f + 0.175f * sC}, 0.765625f},
    // Scroll fraction: g = 0.5 dims by a sixteenth.
    {"fraction", 0.5f, 0, {0, 0, 0}, 0, 0, 0, {0.01f, 0.01f, 0.01f},
     {0.9f * 0.66015625f, 0.9f * 0.66015625f, 0.9f * 0.66015625f}, 0.66015625f},
    // Negative scroll (after the cut at 24): sfrac is negative; row u = -1.
    {"negative scroll", -187.5f, 0, {0, 0, 0}, 186, 1, 0, {0.9f * 1.12890625f, 0.9f * 1.12890625f, 0.9f * 1.12890625f},
     {0.01f, 0.01f, 0.01f}, 1.12890625f},
  };
  for (const CellCase &c : cases) {
    SCOPED_TRACE(c.name);
    FloorCell cell = floorCell(c.g, c.x, c.view, c.i, c.j, c.G);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(cell.colour[k], c.colour[k], 1e-5) << k;
      EXPECT_NEAR(cell.other[k], c.other[k], 1e-5) << k;
    }
    EXPECT_NEAR(cell.v, c.v, 1e-6);
  }
}

TEST(Floor, RollingCubes)
{
  FloorCell cell = {{0.8f, 0.4f, 0.2f}, {0.0f, 0.4f, 1.0f}, 0.5f};
  // Rolling: colour blends to the other checker colour as the row advances.
  FloorMotion rolling = {592.25f, 1, 0};
  RollingCube r = rollingCube(rolling, &cell, 3 - 592, 0);
  EXPECT_FLOAT_EQ(r.roll, 0.25f);
  EXPECT_EQ(r.shift, 0.0f);
  EXPECT_FLOAT_EQ(r.colour[0], 0.6f);
  EXPECT_FLOAT_EQ(r.colour[1], 0.4f);
  EXPECT_FLOAT_EQ(r.colour[2], 0.4f);
  // Flying off: no turn; z follows h and not the row; grey by column parity.
  FloorMotion flying = {650, 2, 16};
  RollingCube even = rollingCube(flying, &cell, 3 - 650, -4);
  RollingCube odd = rollingCube(flying, &cell, 3 - 650, -3);
  EXPECT_EQ(even.roll, 0.0f);
  EXPECT_FLOAT_EQ(even.shift, 2 * 16 - 6 + 6);
  EXPECT_FLOAT_EQ(even.colour[0], 0.225f);
  EXPECT_FLOAT_EQ(even.colour[2], 0.225f);
  EXPECT_FLOAT_EQ(odd.colour[1], 0.005f);
}

TEST(Pictures, TileChoice)
{
  const struct { float y; int slot, tile; } cases[] = {
    {0, 0, -1}, {0, 2, 3}, {0.49f, 5, 14}, {0.5f, 0, -1}, {0.5f, 1, 8}, {1.5f, 0, 6}, {1.5f, 7, 18},
    {2.5f, 3, -1}, {2.5f, 0, 14}, {3.0f, 2, 22}, {3.74f, 2, 3}, {3.74f, 7, -1},
    {4.0f, 2, 3},                         // phases repeat every four units
    {0, -1, -1}, {0, 8, -1},              // slots out of range draw nothing
    {-0.75f, 4, 12},                      // negative time wraps to the last phase
  };
  for (const auto &c : cases) EXPECT_EQ(pictureTile(c.y, c.slot), c.tile) << c.y << " slot " << c.slot;
  for (int phase = 0; phase < 8; phase++)
    for (int slot = 0; slot < 8; slot++) {
      int tile = pictureTileTable[phase][slot];
      EXPECT_TRUE(tile == -1 || (tile >= 0 && tile <= 22));
      EXPECT_EQ(pictureTile(phase * 0.5f + 0.25f, slot), tile);
    }
}

TEST(Pictures, EnvelopeRisesAndSinksEachHalfUnit)
{
  const struct { float y, e; } cases[] = {
    {0, 0}, {0.03125f, 0.5f}, {0.0625f, 1}, {0.25f, 1}, {0.4375f, 1}, {0.46875f, 0.5f}, {0.5f, 0}, {0.53125f, 0.5f},
  };
  for (const auto &c : cases) EXPECT_NEAR(pictureEnvelope(c.y), c.e, 1e-5) << c.y;
}

TEST(Pictures, RowBandsWrapInTheLastTileRow)
{
  const struct { int R, rho, first, end; } cases[] = {
    {0, 0, 0, 16}, {2, 15, 188, 204}, {7, 11, 492, 508}, {7, 12, 496, 0}, {7, 15, 508, 12},
  };
  for (const auto &c : cases) {
    int first, end;
    pictureRowBand(c.R, c.rho, &first, &end);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(end, c.end);
  }
}

TEST(Pictures, BlocksPopWithTheEnvelopeAndStayFlatWhenFolded)
{
  const float white[3] = {1, 1, 1}, tint[3] = {0.2f, 0.6f, 1.0f}, base[3] = {0.4f, 0.3f, 0.2f};
  // y = 0.1 puts the block's sine at its top: fully popped at envelope 1.
  PictureBlock up = pictureBlock(0.1f, 0, 0, 1, 0, white, tint, base, 0);
  EXPECT_NEAR(up.pop, 1, 1e-6);
  EXPECT_NEAR(up.colour[0], 0.225f + 0.45f * 0.2f, 1e-5);
  EXPECT_NEAR(up.colour[1], 0.05f + 0.45f * 0.6f, 1e-5);
  EXPECT_NEAR(up.colour[2], 0.2f + 0.45f * 1.0f, 1e-5);
  // Folded faces, a closed envelope or a black shape draw flat blocks in the base colour.
  const float black[3] = {0, 0, 0};
  PictureBlock flat[] = {pictureBlock(0.1f, 0, 0, 1, 1, white, tint, base, 1),
                         pictureBlock(0.1f, 0, 0, 0, 1, white, tint, base, 0),
                         pictureBlock(0.1f, 0, 0, 1, 1, black, tint, base, 0)};
  for (const PictureBlock &b : flat) {
    EXPECT_EQ(b.pop, 0.0f);
    for (int c = 0; c < 3; c++) EXPECT_NEAR(b.colour[c], 0.95f * base[c], 1e-6);
  }
  // The music lifts a block that the sine alone leaves low.
  float yLow = 0.3f;  // 5 PI y = 1.5 PI: w = 0
  PictureBlock quiet = pictureBlock(yLow, 0, 0, 1, 0, white, tint, base, 0);
  PictureBlock loud = pictureBlock(yLow, 0, 0, 1, 1, white, tint, base, 0);
  EXPECT_NEAR(quiet.pop, 0, 1e-3);
  EXPECT_NEAR(loud.pop, druxEaseCos(0.75f * 1.05f * 0.9999f), 1e-3);
}

}  // namespace
