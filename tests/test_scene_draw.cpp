// What the scenes hand to GL: the sun, the block pictures and the floor's
// music rows, caught with GL feedback; the floor's cubes nearest first and
// those out of view left out; and what the overlays hand to the
// combine pass: the grain's texture shift and random sequence, the glow
// gradients' colours and their window.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "drux_core.h"  // druxBlack
#include "drux_ext.h"   // druxGetProc for the occlusion queries
#include "drux_gl.h"
#include "drux_math.h"
#include "drux_mesh.h"
#include "drux_state.h"
#include "drux_window.h"
#include "envelopes.h"  // floorArgs
#include "floor.h"
#include "gl_context.h"
#include "programs.h"
#include "resources.h"
#include "scenes.h"
#include "tables.h"   // bandAt, spectrumLevel, expandMusicTables

namespace {

struct Vertex { float x, y, z, colour[4], tex[4]; };
struct Polygon { std::vector<Vertex> v; };

// Polygons drawn by draw(), in window coordinates, with colour and texture
// coordinates after the texture matrix.
std::vector<Polygon> feedback(void (*draw)(void *), void *arg)
{
  static std::vector<GLfloat> buffer(1 << 21);
  glFeedbackBuffer((GLsizei)buffer.size(), GL_3D_COLOR_TEXTURE, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw(arg);
  int n = glRenderMode(GL_RENDER);
  EXPECT_GE(n, 0) << "feedback buffer overflow";
  std::vector<Polygon> polygons;
  for (int k = 0; k < n;) {
    if (buffer[k] != GL_POLYGON_TOKEN) { k++; continue; }
    int count = (int)buffer[k + 1];
    Polygon p;
    for (int i = 0; i < count; i++) {
      const GLfloat *f = &buffer[k + 2 + 11 * i];
      Vertex v = {f[0], f[1], f[2], {f[3], f[4], f[5], f[6]}, {f[7], f[8], f[9], f[10]}};
      p.v.push_back(v);
    }
    polygons.push_back(p);
    k += 2 + 11 * count;
  }
  return polygons;
}

Texture wideTexture = {0, {1, 1, 1}, 512, 256, 0};

class SceneDraw : public testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    ASSERT_TRUE(testOpenGL(320, 180));
    // A complete texture, so GL applies the texture matrix to its coordinates.
    static const unsigned char grey[4] = {200, 200, 200, 255};
    glGenTextures(1, &wideTexture.name);
    glBindTexture(GL_TEXTURE_2D, wideTexture.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
    grainTexture = gradTexture = sufTexture = &wideTexture;
    cubeMesh = druxBox(1.0f, 0);
    sphereMesh = druxSphere(16, 16, 0);
    basicProgram = 0;
    expandMusicTables(); // the music the overlays and the floor read
  }
  void SetUp() override
  {
    glUseProgramObjectARB(0);
    druxReset(nullptr);
    glDisable(GL_CULL_FACE);
  }
};

TEST_F(SceneDraw, GrainContinuesItsOwnRandomSequence)
{
  // Before any frame the grain starts from its fixed seed.
  ASSERT_EQ(grainSeed, 143613u);
  unsigned s1 = 143613u * 69069u + 1u, s2 = s1 * 69069u + 1u;
  unsigned s3 = s2 * 69069u + 1u, s4 = s3 * 69069u + 1u;
  druxRandState = 7;  // whatever the frame drew before
  CompositeOverlays first = compositeOverlays(5.0f);
  EXPECT_EQ(grainSeed, s2);
  EXPECT_EQ(druxRandState, s2);  // not restored: the sequence goes on
  druxRandState = 99;
  CompositeOverlays second = compositeOverlays(5.0f);
  EXPECT_EQ(grainSeed, s4);
  EXPECT_EQ(druxRandState, s4);
  // One texel per pixel on a 320 x 180 screen, shifted by the two draws.
  const double unit = 1.0 / 4292967296.0;
  EXPECT_EQ(first.grain, grainTexture);
  EXPECT_FLOAT_EQ(first.grainScale[0], 320 / 512.0f);
  EXPECT_FLOAT_EQ(first.grainScale[1], 180 / 256.0f);
  EXPECT_FLOAT_EQ(first.grainShift[0], (float)(s1 * unit));
  EXPECT_FLOAT_EQ(first.grainShift[1], (float)(s2 * unit));
  EXPECT_FLOAT_EQ(second.grainShift[0], (float)(s3 * unit));
  EXPECT_FLOAT_EQ(second.grainShift[1], (float)(s4 * unit));
}

// The glow gradients: two full ones always, the two halves only inside
// their window, where every level is raised by the music; colours clamp.
TEST_F(SceneDraw, GlowGradientsDoubleInsideTheirWindow)
{
  const struct { float t; int halves; } cases[] = {{5, 0}, {19.49f, 0}, {19.5f, 1}, {21.7f, 1}, {21.75f, 0}, {30, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.t);
    CompositeOverlays o = compositeOverlays(c.t);
    EXPECT_EQ(o.grad, gradTexture);
    EXPECT_EQ(o.gradHalves, c.halves);
    float a[4];
    for (int i = 1; i <= 3; i++) {
      a[i] = 0.25f * bandAt(c.t, i);
      if (c.halves) a[i] = 3 * a[i] + 0.3f * spectrumLevel(c.t, 0, 511);
    }
    const float low[3] = {a[2] * a[2], a[3] * a[3], a[1] * a[1]};
    const float high[3] = {a[3] * a[3], a[2] * a[2], a[1] * a[1]};
    const float up[3] = {0.5f * a[1], 0.25f * a[2], 0.35f * a[3]};
    const float down[3] = {0.5f * a[3], 0.25f * a[1], 0.35f * a[2]};
    for (int k = 0; k < 3; k++) {
      EXPECT_FLOAT_EQ(o.gradLow[k], druxClamp01(low[k]));
      EXPECT_FLOAT_EQ(o.gradHigh[k], druxClamp01(high[k]));
      if (!c.halves) continue;
      EXPECT_FLOAT_EQ(o.gradMidUp[k], druxClamp01(up[k]));
      EXPECT_FLOAT_EQ(o.gradMidDown[k], druxClamp01(down[k]));
    }
  }
}

TEST_F(SceneDraw, SunIsDrawnUntilItsFlash)
{
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(40, 16 / 9.0, 1, 10000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  struct Call { float x, level; } call = {1, -1};
  std::vector<Polygon> risen = feedback([](void *a) { Call *c = (Call *)a; c->level = drawSun(c->x); }, &call);
  EXPECT_EQ(call.level, 0.0f);
  ASSERT_FALSE(risen.empty());
  EXPECT_NEAR(risen[0].v[0].colour[0], 0.425f, 1e-3);
  EXPECT_NEAR(risen[0].v[0].colour[1], 0.125f, 1e-3);
  EXPECT_NEAR(risen[0].v[0].colour[2], 0.005f, 1e-3);
  call = {2.25f, -1};
  std::vector<Polygon> gone = feedback([](void *a) { Call *c = (Call *)a; c->level = drawSun(c->x); }, &call);
  EXPECT_TRUE(gone.empty());
  EXPECT_FLOAT_EQ(call.level, 0.64f);
}

struct PictureCall { float y, fold; int slot; };

std::vector<Polygon> drawPicture(PictureCall call)
{
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-20, 20, -20, 20, -50, 50);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  return feedback([](void *a) {
    PictureCall *c = (PictureCall *)a;
    drawBlockPicture(c->y, 0.4f, 0.3f, 0.2f, c->fold, c->slot);
  }, &call);
}

TEST_F(SceneDraw, PictureSlotsWithoutATileDrawNothing)
{
  EXPECT_TRUE(drawPicture({0.25f, 0, 0}).empty());   // phase 0, slot 0
  EXPECT_TRUE(drawPicture({2.75f, 0, 3}).empty());   // phase 5, slot 3
  EXPECT_FALSE(drawPicture({0.25f, 0, 2}).empty());  // phase 0, slot 2: tile 3
}

TEST_F(SceneDraw, FoldedPictureIsFlatInTheCubesColour)
{
  std::vector<Polygon> flat = drawPicture({0.25f, 1, 2});
  ASSERT_FALSE(flat.empty());
  float z0 = flat[0].v[0].z;
  for (const Polygon &p : flat)
    for (const Vertex &v : p.v) {
      ASSERT_NEAR(v.z, z0, 1e-6);
      ASSERT_NEAR(v.colour[0], 0.95f * 0.4f, 1e-4);
      ASSERT_NEAR(v.colour[1], 0.95f * 0.3f, 1e-4);
      ASSERT_NEAR(v.colour[2], 0.95f * 0.2f, 1e-4);
    }
}

struct FloorCall { float x, tt; int mode; };

// Highest vertex of the floor in world units (the view is an orthographic
// box of +-200 units, so window y maps back linearly).
float floorTop(FloorCall call)
{
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-200, 200, -200, 200, -2000, 2000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  std::vector<Polygon> drawn = feedback([](void *a) {
    FloorCall *c = (FloorCall *)a;
    drawBlockFloor(c->x, c->tt, c->mode);
  }, &call);
  float top = -1e9f;
  for (const Polygon &p : drawn)
    for (const Vertex &v : p.v) top = std::max(top, v.y / 180 * 400 - 200);
  return top;
}

TEST_F(SceneDraw, OnlyModeOneLiftsTheMusicRows)
{
  // Scene times with the view envelopes at rest; the cubes' tops lie at
  // 5 * (-4 + 0.99) = -15.05 unless a music row stretches them.
  const float flatTop = -15.05f;
  float lifted = -1e9f;
  for (float t : {7.0f, 8.1f, 9.3f, 16.7f, 17.9f, 23.2f}) {
    EXPECT_NEAR(floorTop({t, t, 0}), flatTop, 0.05f) << t;
    lifted = std::max(lifted, floorTop({t, t, 1}));
  }
  EXPECT_GT(lifted, flatTop + 1);
}

// Fragments that passed the depth test while draw() ran.
GLuint samplesPassed(void (*draw)(void *), void *arg)
{
  auto gen = (PFNGLGENQUERIESPROC)druxGetProc("glGenQueries");
  auto begin = (PFNGLBEGINQUERYPROC)druxGetProc("glBeginQuery");
  auto end = (PFNGLENDQUERYPROC)druxGetProc("glEndQuery");
  auto result = (PFNGLGETQUERYOBJECTUIVPROC)druxGetProc("glGetQueryObjectuiv");
  static GLuint query;
  if (!query) gen(1, &query);
  begin(GL_SAMPLES_PASSED, query);
  draw(arg);
  end(GL_SAMPLES_PASSED);
  GLuint n = 0;
  result(query, GL_QUERY_RESULT, &n);
  return n;
}

TEST_F(SceneDraw, FloorShadesEachPixelOnce)
{
  // The demo's camera at the end of the fly-in, the floor's own depth state.
  // Drawn far cubes first, the near ones shade their pixels a second time:
  // up to a fifth more fragments than pixels. Scene times outside the
  // rolling cubes, with the floor ahead, turning and from above.
  druxCamera cam = druxCameraDefault(0.0f);
  cam.eye[2] = 100.0f;
  cam.target[1] = 0.0f;
  cam.znear = 1.0f;
  cam.zfar = 10000.0f;
  cam.fov = 40.0f;
  cam.roll = 0.0f;
  for (float t : {6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 28.0f, 30.0f}) {
    druxReset(&druxBlack);
    druxCameraApply(&cam);
    FloorArgs args = floorArgs(t);
    ASSERT_TRUE(args.draw) << t;
    FloorCall call = {args.x, t, args.mode};
    auto draw = [](void *a) {
      FloorCall *c = (FloorCall *)a;
      drawBlockFloor(c->x, c->tt, c->mode);
    };
    GLuint shaded = samplesPassed(draw, &call);
    // Again over the finished depth: each covered pixel passes once.
    glDepthFunc(GL_EQUAL);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    GLuint covered = samplesPassed(draw, &call);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    EXPECT_GT(covered, 320u * 180u / 10) << t;
    EXPECT_EQ(shaded, covered) << t;
  }
}

TEST_F(SceneDraw, FloorBoxesOutOfViewAreLeftOut)
{
  // The box [-1, 1]^3 moved and scaled under a 40-degree view down -z.
  struct Case { float x, y, z, scale; int hidden; } cases[] = {
    {0, 0, -50, 1, 0},                 // ahead
    {0, 0, 50, 1, 1},                  // behind the eye
    {-500, 0, -50, 1, 1},              // far to the left
    {0, 500, -50, 1, 1},               // far above
    {0, 0, -20000, 1, 1},              // beyond the far plane
    {-32.9f, 0, -50, 1, 0},            // its right edge reaches over the left side
    {-35.5f, 0, -50, 1, 1},            // wholly past the left side
    {0, 0, 0, 2, 0},                   // around the eye
    {0, 0, -1.5f, 1, 0},               // through the near plane
  };
  for (const Case &c : cases) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40, 16 / 9.0, 1, 10000);
    glTranslatef(c.x, c.y, c.z);
    glScalef(c.scale, c.scale, c.scale);
    float clip[16];
    glGetFloatv(GL_PROJECTION_MATRIX, clip);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(floorBoxHidden(clip), c.hidden) << c.x << " " << c.y << " " << c.z;
  }
}

TEST_F(SceneDraw, FloorCellsComeInOrderOfDistance)
{
  // A view from the side, one from above and one tilted: every cell once,
  // each no farther than the next.
  const float views[][4] = {{0, 0, 1, 0}, {-90, 1, 0, 0}, {-30, 1, 0.2f, 0}};
  for (const auto &v : views) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -100);
    glRotatef(v[0], v[1], v[2], v[3]);
    glScalef(5, 5, 5);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    FloorCellOrder cells[FLOOR_CELLS_MAX];
    int n = floorDrawOrder(m, 3.25f, 3, -11, cells);
    ASSERT_EQ(n, 15 * 16);
    std::vector<int> seen(15 * 16, 0);
    for (int k = 0; k < n; k++) {
      const FloorCellOrder &c = cells[k];
      ASSERT_TRUE(c.i <= 3 && c.i >= -11 && c.j >= -8 && c.j <= 7);
      seen[(3 - c.i) * 16 + c.j + 8]++;
      float x = 2.0f * c.j + 1, y = -4, z = 2 * c.i + 2 * 3.25f;
      float ex = m[0] * x + m[4] * y + m[8] * z + m[12], ey = m[1] * x + m[5] * y + m[9] * z + m[13],
            ez = m[2] * x + m[6] * y + m[10] * z + m[14];
      EXPECT_NEAR(c.distance, ex * ex + ey * ey + ez * ez, 1e-2f * c.distance);
      if (k > 0) {
        EXPECT_LE(cells[k - 1].distance, c.distance);
      }
    }
    for (int s : seen) EXPECT_EQ(s, 1);
  }
}

}  // namespace
