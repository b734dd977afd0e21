// Procedural textures, the windowed-sinc mipmap chain and the scratch arena.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "override.h"
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_math.h"
#include "drux_proctex.h"
#include "gl_context.h"

namespace {

// The context is made once per process, by the first test that asks; later calls only check the
// remembered result again.
void ensureGL()
{
  static int ok = testOpenGL(64, 36);
  ASSERT_TRUE(ok);
}

// Rows lie without gaps, so texel (x, y) starts at byte (y * width + x) * 4. A level that does not
// exist has width 0 and no bytes.
struct Level { int width, height; std::vector<unsigned char> rgba; };

// Leaves the texture bound. Asking for a level past the end of the chain is allowed: it reports
// size 0 and nothing is fetched.
Level readLevel(GLenum target, unsigned name, int level)
{
  Level l;
  glBindTexture(target, name);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &l.width);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &l.height);
  l.rgba.resize((size_t)l.width * l.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (l.width > 0) glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, l.rgba.data());
  return l;
}

// The generator replayed independently of the engine.
struct Lcg {
  uint32_t state = 0;
  uint32_t next() { return state = state * 69069u + 1u; }
  int rand() { return (int)(next() >> 17); }
  float randf() { return (float)(next() * (1.0 / 4292967296.0)); }
};

// Sum of the kernel taps that fall inside the image for output line `i` of a long edge.
const double kernelHalf[8] = {0.412730, 0.163414, -0.041122, -0.052123, 0.004049, 0.012856, 0.000587, -0.000391};
double borderFactor(int line)
{
  // Output line i takes source lines 2i + 8 - j for taps j = 0..15; lines below 0 are missing.
  double sum = 0;
  for (int j = 0; j < 16; j++) {
    int source = 2 * line + 8 - j;
    if (source >= 0) sum += kernelHalf[j < 8 ? 7 - j : j - 8];
  }
  return sum;
}

}  // namespace

TEST(Mipmaps, BorderFactorsOfTheKernelAreTheDocumentedOnes)
{
  EXPECT_NEAR(borderFactor(0), 0.9127, 1e-4);
  EXPECT_NEAR(borderFactor(1), 1.0350, 1e-4);
  EXPECT_NEAR(borderFactor(2), 0.9869, 1e-4);
  EXPECT_NEAR(borderFactor(3), 1.0004, 1e-4);
  EXPECT_NEAR(borderFactor(4), 1.0, 1e-5);
}

// A flat image shows nothing but the missing border weight. At 32 lines the two four-line borders
// do not overlap, which the mirrored use of borderFactor relies on.
TEST(Mipmaps, UniformTextureKeepsItsInteriorAndDimsItsBorder)
{
  ensureGL();
  const int colour = 200, alpha = 150;
  Texture *t = druxSolidTexture(64, 64, colour, colour, colour, alpha, 0);
  Level l1 = readLevel(GL_TEXTURE_2D, t->name, 1);
  ASSERT_EQ(l1.width, 32);
  ASSERT_EQ(l1.height, 32);
  double linear = (colour / 255.0) * (colour / 255.0);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      // Each axis contributes its border factor; the far edges mirror the near ones.
      double f = borderFactor(y < 16 ? y : 31 - y) * borderFactor(x < 16 ? x : 31 - x);
      // Colour is filtered squared and rooted afterwards, alpha as it is: in the corner f = 0.8331
      // gives colour 183 and alpha 125. Scaling by 255.9 leaves the cut to int some room, so an
      // untouched 200 comes to 200.7 and stays 200.
      int expectColour = (int)(sqrt(linear * f) * 255.9);
      int expectAlpha = (int)(alpha / 255.0 * f * 255.9);
      const unsigned char *texel = &l1.rgba[(y * 32 + x) * 4];
      ASSERT_NEAR(texel[0], expectColour, 1) << x << "," << y;
      ASSERT_EQ(texel[1], texel[0]);
      ASSERT_EQ(texel[2], texel[0]);
      ASSERT_NEAR(texel[3], expectAlpha, 1) << x << "," << y;
    }
  EXPECT_EQ(l1.rgba[(16 * 32 + 16) * 4], colour) << "interior unchanged";
  EXPECT_LT(l1.rgba[(16 * 32 + 0) * 4], colour - 5) << "outermost column about 9 % darker in linear light";
  EXPECT_GT(l1.rgba[(16 * 32 + 1) * 4], colour) << "next column brighter";
}

TEST(Mipmaps, LevelCountsAndSizes)
{
  ensureGL();
  struct Case { int width, height; std::vector<std::pair<int, int>> levels; };
  const Case cases[] = {
      {2, 2, {{2, 2}, {1, 1}}},
      {128, 128, {{128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
      {8, 2, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}},
      {1, 1, {{1, 1}, {1, 1}}},   // a 1 x 1 texture still gets a level 1
  };
  for (const Case &c : cases) {
    Texture *t = druxSolidTexture(c.width, c.height, 10, 20, 30, 40, 0);
    size_t n = c.levels.size();
    // Goes one past the list: level n has to read back as 0 x 0, so a chain that runs too long
    // fails like one that stops early.
    for (size_t i = 0; i <= n; i++) {
      Level l = readLevel(GL_TEXTURE_2D, t->name, (int)i);
      int w = i < n ? c.levels[i].first : 0, h = i < n ? c.levels[i].second : 0;
      EXPECT_EQ(l.width, w) << c.width << "x" << c.height << " level " << i;
      EXPECT_EQ(l.height, h) << c.width << "x" << c.height << " level " << i;
    }
  }
}

TEST(Mipmaps, BytesSurviveTheFloatRoundTripWithoutFiltering)
{
  ensureGL();
  for (int b : {0, 1, 2, 17, 100, 127, 128, 200, 254, 255}) {
    Texture *t = druxSolidTexture(1, 1, b, b, b, b, 0);
    Level l = readLevel(GL_TEXTURE_2D, t->name, 1);
    ASSERT_EQ(l.width, 1);
    for (int c = 0; c < 4; c++) EXPECT_EQ(l.rgba[c], b) << "byte " << b << " channel " << c;
  }
}

TEST(Mipmaps, ChainReturnsTheArenaToItsMark)
{
  ensureGL();
  // A request for 0 bytes returns the top and takes nothing, so the same pointer afterwards means
  // the chain released all it took.
  void *before = tempmalloc(0);
  std::vector<unsigned char> rgba(256 * 256 * 4, 77);
  unsigned name;
  glGenTextures(1, &name);
  // druxBuildMipmaps is given no texture name, so the texture must be bound first.
  glBindTexture(GL_TEXTURE_2D, name);
  druxBuildMipmaps(256, 256, rgba.data());
  EXPECT_EQ(tempmalloc(0), before);
  EXPECT_EQ(readLevel(GL_TEXTURE_2D, name, 8).width, 1);
}

TEST(ProceduralTextures, NoiseDrawsOneDiscardedIntegerThenFourFloatsPerTexel)
{
  ensureGL();
  druxRandState = 0;
  Texture *t = druxNoiseTexture(4, 2, TEX_NOMIPMAP);
  Lcg lcg;
  Level l = readLevel(GL_TEXTURE_2D, t->name, 0);
  ASSERT_EQ(l.width, 4);
  ASSERT_EQ(l.height, 2);
  for (int i = 0; i < 8; i++) {
    // The dropped draw still advances the state; without it every channel would be compared with
    // the draw before its own.
    lcg.rand();
    for (int c = 0; c < 4; c++) EXPECT_EQ(l.rgba[i * 4 + c], (int)(lcg.randf() * 255)) << i << " " << c;
  }
  // Eight texels at five draws each: equal states after 40 draws show that nothing more was drawn.
  EXPECT_EQ(druxRandState, lcg.state);
  EXPECT_EQ(t->flags, (unsigned)TEX_NOMIPMAP);
}

// No seed is set; the ends are reached by numbers: 131072 texels over the 85 values 170 to 254 are
// some 1500 for each if they fall evenly.
TEST(ProceduralTextures, GreyNoiseStaysBelowItsUpperBound)
{
  ensureGL();
  Texture *t = druxGreyNoiseTexture(512, 256, 170, 255, 0);
  Level l = readLevel(GL_TEXTURE_2D, t->name, 0);
  ASSERT_EQ(l.width, 512);
  int lowest = 255, highest = 0;
  for (size_t i = 0; i < l.rgba.size() / 4; i++) {
    int g = l.rgba[i * 4];
    lowest = g < lowest ? g : lowest;
    highest = g > highest ? g : highest;
    ASSERT_EQ(l.rgba[i * 4 + 1], g);
    ASSERT_EQ(l.rgba[i * 4 + 2], g);
    ASSERT_EQ(l.rgba[i * 4 + 3], 255);
  }
  EXPECT_EQ(lowest, 170);
  EXPECT_EQ(highest, 254);
}

TEST(ProceduralTextures, NoiseVolumeSizeFiltersAndContents)
{
  ensureGL();
  druxRandState = 12345;
  Texture *t = druxNoiseVolume(8, 4, 2, TEX_NOMIPMAP);
  EXPECT_EQ(t->width, 8);
  EXPECT_EQ(t->height, 4);
  glBindTexture(GL_TEXTURE_3D, t->name);
  GLint w, h, d, minFilter, magFilter, wrapS, wrapT, wrapR;
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_HEIGHT, &h);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &d);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, &magFilter);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, &wrapS);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, &wrapT);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, &wrapR);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(magFilter, GL_LINEAR);
  EXPECT_EQ(wrapS, GL_REPEAT);
  EXPECT_EQ(wrapT, GL_REPEAT);
  EXPECT_EQ(wrapR, GL_REPEAT);
  std::vector<unsigned char> texels(8 * 4 * 2 * 4);
  glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  Lcg lcg;
  lcg.state = 12345;
  // Texels come x first, then y, then slice. Here the channels are the low byte of integer draws,
  // not scaled floats.
  for (int i = 0; i < 64; i++) {
    lcg.rand();
    for (int c = 0; c < 4; c++) ASSERT_EQ(texels[i * 4 + c], lcg.rand() & 255) << i;
  }
}

TEST(ProceduralTextures, EveryCreatorIsOneLoadingStep)
{
  ensureGL();
  // Compared as a difference, because tests run earlier in the process raise the counter too.
  int before = druxLoadingCount;
  druxSolidTexture(2, 2, 0, 0, 0, 0, 0);
  druxSolidTexture(1, 1, 255, 255, 255, 255, TEX_NOMIPMAP);
  druxNoiseTexture(4, 4, 0);
  druxGreyNoiseTexture(4, 4, 1, 3, 0);
  druxNoiseVolume(2, 2, 2, TEX_NOMIPMAP);
  EXPECT_EQ(druxLoadingCount, before + 5);
}

TEST(ScratchArena, MarksAlignmentAndRelease)
{
  void *mark = tempmalloc(0);
  EXPECT_EQ(tempmalloc(0), mark) << "tempmalloc(0) takes nothing";
  EXPECT_EQ((uintptr_t)mark % 16, 0u);
  char *a = (char *)tempmalloc(3);
  char *b = (char *)tempmalloc(5);
  EXPECT_EQ(a, (char *)mark);
  EXPECT_EQ(b, a + 16) << "every allocation starts on 16 bytes";
  // Freeing sets the top back to the pointer given, so a stays taken here; freeing mark then
  // releases both at once.
  tmpfree(b);
  EXPECT_EQ(tempmalloc(0), (void *)b);
  tmpfree(mark);
  EXPECT_EQ(tempmalloc(0), mark);
  tmpfree(tempmalloc(0));   // frees nothing
  EXPECT_EQ(tempmalloc(0), mark);
}

TEST(ScratchArena, ExhaustionAndOutOfOrderFreesAreFatal)
{
  // The threadsafe style runs the test binary afresh for each death test, instead of going on in a
  // fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(tempmalloc((size_t)33554432 + 1), ::testing::ExitedWithCode(1), "DRUX error: out of tempmalloc");
  EXPECT_EXIT(
      {
        void *mark = tempmalloc(0);
        tmpfree((char *)mark + 64);
      },
      ::testing::ExitedWithCode(1), "DRUX error: tmpfree error");
}

TEST(ScratchArena, OverrideReturnsNullAndKeepsTheTopInsideTheArena)
{
  // Inside the override the same two errors return to the caller instead of ending the process, so
  // the arena can be examined afterwards.
  withOverride([&] {
    ::testing::internal::CaptureStderr();
    void *mark = tempmalloc(0);
    void *tooBig = tempmalloc((size_t)33554432 + 1);
    void *whole = tempmalloc((size_t)1 << 20);
    tmpfree(mark);
    int outside = 0;
    tmpfree(&outside);   // not from the arena: refused, the top stays
    void *after = tempmalloc(0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(tooBig, nullptr);
    EXPECT_NE(whole, nullptr);
    EXPECT_EQ(after, mark);
    EXPECT_NE(err.find("DRUX error: out of tempmalloc"), std::string::npos);
    EXPECT_NE(err.find("DRUX error: tmpfree error"), std::string::npos);
  });
}
