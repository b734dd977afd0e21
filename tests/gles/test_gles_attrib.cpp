// glPushAttrib / glPopAttrib: each group gives back what was pushed and
// leaves what it does not own; the engine's own masks; texture bindings,
// their sampling parameters and the draw buffers as Mesa restores them;
// the client stack. Also the caps as glEnable sets and glGet reads them.
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "gles_draw.h"      // glesPlanesSerial
#include "gles_suite.h"
#include "gles_test_context.h"
#include "gles_texture.h"   // glesTextureGetParams

namespace {

class GlesAttrib : public GlesSuite<32> {};

// Joins the values of several states into one list, so that a whole group can be compared at once.
// Everything is read as float, enums and switches included.
std::vector<float> get(std::initializer_list<GLenum> names)
{
  std::vector<float> out;
  for (GLenum n : names) {
    float v[16] = {};
    glesGetFloatv(n, v);
    // The names listed here have four components. A new one with more than one value must be
    // added, or only its first component would be compared.
    int count = n == GL_VIEWPORT || n == GL_SCISSOR_BOX || n == GL_COLOR_WRITEMASK || n == GL_COLOR_CLEAR_VALUE ||
                        n == GL_CURRENT_COLOR || n == GL_CURRENT_TEXTURE_COORDS
                    ? 4
                    : 1;
    out.insert(out.end(), v, v + count);
  }
  return out;
}

// A group: how to set two different states of what it owns, and what to read.
struct Group {
  const char *name;
  GLbitfield bit;
  std::function<void(int)> set;   // 0 or 1: two different states
  std::function<std::vector<float>()> read;
};

// The table drives EachGroupGivesBackWhatWasPushedAndNothingElse. For each entry, set(0) and
// set(1) must read differently, and read must return only state that the entry's bit owns, or the
// check against the other groups' bits would fail.
const Group GROUPS[] = {
  {"current", GL_CURRENT_BIT,
   [](int k) {
     glesColor4f(k ? 0.25f : 1.0f, 0.5f, k ? 0.0f : 1.0f, 1.0f);
     // The coordinates are read back for the active unit, while glesTexCoord2f sets those of unit
     // 0, so unit 0 has to be active.
     glesActiveTexture(GL_TEXTURE0);
     glesTexCoord2f(k ? 0.75f : 0.0f, 0.5f);
   },
   [] { return get({GL_CURRENT_COLOR, GL_CURRENT_TEXTURE_COORDS}); }},
  {"depth buffer", GL_DEPTH_BUFFER_BIT,
   [](int k) {
     (k ? glesEnable : glesDisable)(GL_DEPTH_TEST);
     glesDepthFunc(k ? GL_LEQUAL : GL_LESS);
     glesDepthMask(k ? GL_FALSE : GL_TRUE);
     glesClearDepth(k ? 0.5 : 1.0);
   },
   [] { return get({GL_DEPTH_TEST, GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK, GL_DEPTH_CLEAR_VALUE}); }},
  {"colour buffer", GL_COLOR_BUFFER_BIT,
   [](int k) {
     (k ? glesEnable : glesDisable)(GL_BLEND);
     (k ? glesEnable : glesDisable)(GL_ALPHA_TEST);
     glesBlendFunc(k ? GL_SRC_ALPHA : GL_ONE, k ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
     glesAlphaFunc(k ? GL_GREATER : GL_ALWAYS, k ? 0.1f : 0.0f);
     // State 1 writes red and blue only, state 0 all four channels, so a restore that treats the
     // mask as a single switch shows up.
     glesColorMask(GL_TRUE, (GLboolean)!k, GL_TRUE, (GLboolean)!k);
     glesClearColor(k ? 0.5f : 0.0f, 0, 0, 1);
   },
   [] {
     return get({GL_BLEND, GL_ALPHA_TEST, GL_BLEND_SRC, GL_BLEND_DST, GL_ALPHA_TEST_FUNC, GL_ALPHA_TEST_REF,
                 GL_COLOR_WRITEMASK, GL_COLOR_CLEAR_VALUE});
   }},
  {"polygon", GL_POLYGON_BIT,
   [](int k) {
     (k ? glesEnable : glesDisable)(GL_CULL_FACE);
     glesCullFace(k ? GL_FRONT : GL_BACK);
     glesFrontFace(k ? GL_CW : GL_CCW);
   },
   [] { return get({GL_CULL_FACE, GL_CULL_FACE_MODE, GL_FRONT_FACE}); }},
  {"viewport", GL_VIEWPORT_BIT, [](int k) { glesViewport(k, 2 * k, 32 - k, 30); },
   [] { return get({GL_VIEWPORT}); }},
  {"scissor", GL_SCISSOR_BIT,
   [](int k) {
     (k ? glesEnable : glesDisable)(GL_SCISSOR_TEST);
     // Moves the box and changes its height: 0, 0, 16, 16 against 0, 1, 16, 17.
     glesScissor(0, k, 16, 16 + k);
   },
   [] { return get({GL_SCISSOR_TEST, GL_SCISSOR_BOX}); }},
  {"stencil", GL_STENCIL_BUFFER_BIT,
   [](int k) {
     (k ? glesEnable : glesDisable)(GL_STENCIL_TEST);
     glesStencilFunc(k ? GL_EQUAL : GL_ALWAYS, k, 0xFF);
     glesStencilOp(GL_KEEP, GL_KEEP, k ? GL_DECR : GL_KEEP);
   },
   [] { return get({GL_STENCIL_TEST, GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_PASS_DEPTH_PASS}); }},
  {"transform", GL_TRANSFORM_BIT,
   [](int k) {
     glesMatrixMode(k ? GL_PROJECTION : GL_MODELVIEW);
     (k ? glesEnable : glesDisable)(GL_NORMALIZE);
   },
   [] { return get({GL_MATRIX_MODE, GL_NORMALIZE}); }},
  {"lighting", GL_LIGHTING_BIT,
   [](int k) {
     glesShadeModel(k ? GL_FLAT : GL_SMOOTH);
     (k ? glesEnable : glesDisable)(GL_LIGHTING);
   },
   [] { return get({GL_SHADE_MODEL, GL_LIGHTING}); }},
  {"fog", GL_FOG_BIT, [](int k) { (k ? glesEnable : glesDisable)(GL_FOG); }, [] { return get({GL_FOG}); }},
  {"hint", GL_HINT_BIT, [](int k) { glesHint(GL_PERSPECTIVE_CORRECTION_HINT, k ? GL_NICEST : GL_FASTEST); },
   [] { return get({GL_PERSPECTIVE_CORRECTION_HINT}); }},
  {"point", GL_POINT_BIT, [](int k) { (k ? glesEnable : glesDisable)(GL_POINT_SPRITE); },
   [] { return get({GL_POINT_SPRITE}); }},
  {"texture", GL_TEXTURE_BIT,
   [](int k) {
     // The switches are set on unit 2, but unit 0 or 1 is left active. The pop must therefore
     // restore a unit that is not the active one, and the active unit as well.
     glesActiveTexture(GL_TEXTURE2);
     (k ? glesEnable : glesDisable)(GL_TEXTURE_2D);
     (k ? glesEnable : glesDisable)(GL_TEXTURE_GEN_S);
     glesActiveTexture(k ? GL_TEXTURE1 : GL_TEXTURE0);
   },
   [] {
     // The active unit is part of what is compared, so it is noted before unit 2 is selected for
     // the queries and put back afterwards. Without that, reading would change the state under
     // test.
     GLint unit = 0;
     glesGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
     glesActiveTexture(GL_TEXTURE2);
     std::vector<float> v = get({GL_TEXTURE_2D, GL_TEXTURE_GEN_S});
     glesActiveTexture((GLenum)unit);
     v.push_back((float)unit);
     return v;
   }},
};

// Sets one cap at a time and compares the whole list after each step, so a cap that shares storage
// with another fails as surely as one that does not stick.
TEST_F(GlesAttrib, EveryCapReadsBackAsSetAndAlone)
{
  const GLenum caps[] = {
    GL_ALPHA_TEST, GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_DITHER,
    GL_LIGHTING, GL_FOG, GL_NORMALIZE, GL_AUTO_NORMAL, GL_COLOR_MATERIAL, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH,
    GL_POINT_SMOOTH, GL_LINE_STIPPLE, GL_COLOR_LOGIC_OP, GL_POINT_SPRITE, GL_VERTEX_PROGRAM_POINT_SIZE,
    GL_CLIP_PLANE0, GL_CLIP_PLANE0 + 1, GL_CLIP_PLANE0 + 2, GL_CLIP_PLANE0 + 3, GL_CLIP_PLANE0 + 4,
    GL_CLIP_PLANE0 + 5, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
    GL_TEXTURE_GEN_Q};
  auto read = [&caps] {
    std::vector<GLint> v;
    for (GLenum c : caps) {
      // Starts at -1, which is neither on nor off, so a query that writes nothing is noticed.
      GLint on = -1;
      glesGetIntegerv(c, &on);
      v.push_back(on);
    }
    return v;
  };
  const std::vector<GLint> initial = read();
  for (size_t i = 0; i < sizeof(caps) / sizeof(caps[0]); i++)
    for (GLint on : {1, 0, initial[i]}) {
      (on ? glesEnable : glesDisable)(caps[i]);
      std::vector<GLint> want = initial;
      want[i] = on;
      EXPECT_EQ(read(), want) << std::hex << "cap 0x" << caps[i] << " set to " << on;
    }
  EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR);
  // Past the six clip planes: not a cap.
  glesEnable(GL_CLIP_PLANE0 + 6);
  EXPECT_EQ(glesGetError(), (GLenum)GL_INVALID_ENUM);
  // The refused enable must not have landed on another cap either.
  EXPECT_EQ(read(), initial);
}

TEST_F(GlesAttrib, EachGroupGivesBackWhatWasPushedAndNothingElse)
{
  for (const Group &g : GROUPS) {
    // Restored by its own bit.
    g.set(0);
    std::vector<float> pushed = g.read();
    glesPushAttrib(g.bit);
    g.set(1);
    std::vector<float> changed = g.read();
    // If both states read alike, the checks below would pass without proving anything, so the test
    // stops here.
    ASSERT_NE(changed, pushed) << g.name << ": the two states read the same";
    glesPopAttrib();
    EXPECT_EQ(g.read(), pushed) << g.name << " not restored by its bit";
    // Left alone by every other group (GL_ENABLE_BIT restores enables of
    // every group, so it is left out here).
    GLbitfield others = GL_ALL_ATTRIB_BITS & ~g.bit & ~GL_ENABLE_BIT;
    // The group is back in state 0 at this push. With its own bit left out, the pop must not bring
    // state 0 back, so the values of state 1 have to remain. The next group then starts with this
    // one still in state 1.
    glesPushAttrib(others);
    g.set(1);
    glesPopAttrib();
    EXPECT_EQ(g.read(), changed) << g.name << " restored by other groups' bits";
    EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR) << g.name;
  }
}

TEST_F(GlesAttrib, TheEnginesPushAllMaskKeepsEnablesButNotColourBufferState)
{
  // druxPushAll's mask: no colour buffer, transform or scissor groups, but
  // GL_ENABLE_BIT, so blending's switch comes back and its function does not.
  const GLbitfield PUSH_ALL = 0x6AFFB;
  // Pushes blending off, function ONE, ZERO and model-view mode, then changes all three. After the
  // pop only the switch is back at 0; the function stays ONE, ONE and the mode stays texture.
  glesDisable(GL_BLEND);
  glesBlendFunc(GL_ONE, GL_ZERO);
  glesMatrixMode(GL_MODELVIEW);
  glesPushAttrib(PUSH_ALL);
  glesEnable(GL_BLEND);
  glesBlendFunc(GL_ONE, GL_ONE);
  glesMatrixMode(GL_TEXTURE);
  glesPopAttrib();
  EXPECT_EQ(get({GL_BLEND, GL_BLEND_SRC, GL_BLEND_DST, GL_MATRIX_MODE}),
            (std::vector<float>{0, GL_ONE, GL_ONE, GL_TEXTURE}));
  // The pop left texture mode current, so the test puts model-view back itself.
  glesMatrixMode(GL_MODELVIEW);
}

TEST_F(GlesAttrib, TextureBitRestoresBindingsAndTheBoundTexturesParameters)
{
  unsigned char texel[4] = {255, 255, 255, 255};
  glesActiveTexture(GL_TEXTURE1);
  GLuint a = glesTestTexture(1, 1, texel), b = glesTestTexture(1, 1, texel);
  // Creating b left it bound, so a is bound again to be the texture the push sees. Both start with
  // nearest filtering.
  glesBindTexture(GL_TEXTURE_2D, a);
  glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glesPushAttrib(GL_TEXTURE_BIT);
  // Changes a while it is bound, then b, which was not bound at the push. Only a's changes may be
  // undone.
  glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glesBindTexture(GL_TEXTURE_2D, b);
  glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  // Moves off unit 1, so the pop also has to bring the active unit back before the binding is
  // read.
  glesActiveTexture(GL_TEXTURE0);
  glesPopAttrib();
  GLint unit = 0, bound = 0;
  glesGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glesGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(unit, (GLint)GL_TEXTURE1);
  EXPECT_EQ((GLuint)bound, a);
  GlesTexParams pa, pb;
  ASSERT_TRUE(glesTextureGetParams(a, &pa));
  ASSERT_TRUE(glesTextureGetParams(b, &pb));
  // a (bound at the push) has its parameters back; b keeps its own.
  EXPECT_EQ(pa.wrapS, (GLenum)GL_REPEAT);
  EXPECT_EQ(pa.minFilter, (GLenum)GL_NEAREST);
  EXPECT_EQ(pb.wrapS, (GLenum)GL_CLAMP_TO_EDGE);
  glesActiveTexture(GL_TEXTURE0);
}

// ES's own answers (not the layer's): its active unit, and the minifying
// filter of the texture bound there.
GLint esActiveUnit(void)
{
  GLint unit = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  return unit;
}

GLint esMinFilter(void)
{
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  return filter;
}

// The layer's active unit and ES's are separate: selecting a unit in the layer reaches ES only
// when something has to be sent there. Each case checks where ES ends up, which tells whether
// anything went out on unit 1.
TEST_F(GlesAttrib, ESSelectsAUnitOnlyForAParameterThatGoesOut)
{
  // druxPushAll / druxPopAll wrap every draw: a pop that changes nothing
  // must leave ES alone. Textures on units 0 and 1, unit 0 active.
  unsigned char texel[4] = {255, 255, 255, 255};
  glesActiveTexture(GL_TEXTURE1);
  GLuint one = glesTestTexture(1, 1, texel);
  glesActiveTexture(GL_TEXTURE0);
  GLuint zero = glesTestTexture(1, 1, texel);
  // A constant the lambdas below can use without capturing it. They must capture nothing, since
  // run is a plain function pointer.
  static const GLbitfield PUSH_ALL = 0x6AFFB;
  const struct {
    const char *name;
    void (*run)(void);
    GLint esUnit;    // where ES is left
    GLint esFilter;  // the minifying filter ES has for the texture bound there
  } cases[] = {
    {"a push and pop of the texture group",
     [] {
       glesPushAttrib(GL_TEXTURE_BIT);
       glesPopAttrib();
     },
     GL_TEXTURE0, GL_NEAREST},
    {"the engine's push and pop",
     [] {
       glesPushAttrib(PUSH_ALL);
       glesPopAttrib();
     },
     GL_TEXTURE0, GL_NEAREST},
    {"unit 1's filter set again to what it is",
     [] {
       glesActiveTexture(GL_TEXTURE1);
       // The value is already nearest, so nothing goes out and ES stays on unit 0 although the
       // layer visited unit 1.
       glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
       glesActiveTexture(GL_TEXTURE0);
     },
     GL_TEXTURE0, GL_NEAREST},
    {"a new filter on unit 1",
     [] {
       glesActiveTexture(GL_TEXTURE1);
       // A real change, so ES moves to unit 1 to take it. Selecting unit 0 in the layer afterwards
       // sends nothing, and ES stays on unit 1.
       glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
       glesActiveTexture(GL_TEXTURE0);
     },
     GL_TEXTURE1, GL_LINEAR},
    {"a pop that gives unit 1's texture its filter back",
     [] {
       glesActiveTexture(GL_TEXTURE1);
       // The push saves linear for unit 1's texture and the next change sends nearest. The pop has
       // to send linear again, which needs ES on unit 1.
       glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
       glesActiveTexture(GL_TEXTURE0);
       glesPushAttrib(GL_TEXTURE_BIT);
       glesActiveTexture(GL_TEXTURE1);
       glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
       glesActiveTexture(GL_TEXTURE0);
       // ES back on unit 0 before the pop.
       glesBindTexture(GL_TEXTURE_2D, 0);
       glesPopAttrib();
     },
     GL_TEXTURE1, GL_LINEAR},
  };
  for (const auto &c : cases) {
    // Unit 1 nearest; ES on unit 0 (a binding goes out there).
    glesActiveTexture(GL_TEXTURE1);
    glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glesActiveTexture(GL_TEXTURE0);
    // Unbinding first makes the next bind a change even if zero was bound already, so a call does
    // go out and pulls ES back to unit 0.
    glesBindTexture(GL_TEXTURE_2D, 0);
    glesBindTexture(GL_TEXTURE_2D, zero);
    // The expected units below mean something only from this starting point.
    ASSERT_EQ(esActiveUnit(), (GLint)GL_TEXTURE0) << c.name;
    c.run();
    EXPECT_EQ(esActiveUnit(), c.esUnit) << c.name;
    GLint bound = 0;
    // Asks ES which texture it has on the unit it was left on, since esMinFilter reads the filter
    // of that texture.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, c.esUnit == GL_TEXTURE1 ? one : zero) << c.name;
    EXPECT_EQ(esMinFilter(), c.esFilter) << c.name;
    EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR) << c.name;
  }
}

// The steps run in table order and build on each other: "the same object plane" is the same only
// because the step before it set A. A step that is moved or removed changes what the later ones
// should expect.
TEST_F(GlesAttrib, ThePlanesGetANewSerialOnlyWhenOneChanges)
{
  // A new serial sends every plane to the program again at the next draw.
  static const float A[4] = {0.5f, 0, 0, 0.5f}, B[4] = {0, 0.25f, 0, 1}, C[4] = {0, 0, 1, 0};
  const struct {
    const char *name;
    // Runs before the serial is noted, so a push or a plane set up here does not count as the
    // change under test.
    void (*before)(void);
    void (*run)(void);
    bool changes;
  } steps[] = {
    {"a new object plane", [] { glesTexGenfv(GL_S, GL_OBJECT_PLANE, C); },
     [] { glesTexGenfv(GL_S, GL_OBJECT_PLANE, A); }, true},
    {"the same object plane", [] {}, [] { glesTexGenfv(GL_S, GL_OBJECT_PLANE, A); }, false},
    {"a new eye plane", [] {}, [] { glesTexGenfv(GL_T, GL_EYE_PLANE, B); }, true},
    {"the same eye plane", [] {}, [] { glesTexGenfv(GL_T, GL_EYE_PLANE, B); }, false},
    {"the same eye plane under another model-view", [] { glesScalef(2, 2, 2); },
     [] { glesTexGenfv(GL_T, GL_EYE_PLANE, B); }, true},
    {"a pop with the planes as pushed", [] { glesPushAttrib(GL_TEXTURE_BIT); }, [] { glesPopAttrib(); }, false},
    {"a pop that gives another unit's plane back",
     [] {
       // Unit 3's plane is changed and unit 0 selected again, so the pop has to compare the planes
       // of units other than the active one.
       glesPushAttrib(GL_TEXTURE_BIT);
       glesActiveTexture(GL_TEXTURE3);
       glesTexGenfv(GL_R, GL_OBJECT_PLANE, C);
       glesActiveTexture(GL_TEXTURE0);
     },
     [] { glesPopAttrib(); }, true},
    {"a pop that gives an eye plane back",
     [] {
       glesPushAttrib(GL_TEXTURE_BIT);
       glesTexGenfv(GL_T, GL_EYE_PLANE, C);
     },
     [] { glesPopAttrib(); }, true},
  };
  glesActiveTexture(GL_TEXTURE0);
  glesMatrixMode(GL_MODELVIEW);
  for (const auto &s : steps) {
    // An eye plane is transformed by the inverse of the model-view matrix in force when it is set.
    // Under the scale by 2, B's 0.25 is stored as 0.125, so the same numbers make a new plane.
    // Starting each step from identity keeps that scale out of the steps after it.
    glesLoadIdentity();
    s.before();
    uint32_t before = glesPlanesSerial;
    s.run();
    // Tests for a different serial, not a larger one, so only the fact of a change matters and not
    // how many were counted.
    EXPECT_EQ(glesPlanesSerial != before, s.changes) << s.name;
  }
  glesLoadIdentity();
  EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlesAttrib, ColourBufferBitRestoresDrawBuffersOnTheBoundFramebuffer)
{
  GLuint fb = 0, tex[2];
  glesGenFramebuffers(1, &fb);
  glesBindFramebuffer(GL_FRAMEBUFFER, fb);
  // Two attachments are needed for the second draw buffer to be meaningful. Nothing is drawn, so
  // their texels can stay undefined.
  for (GLuint &t : tex) {
    t = glesTestTexture(4, 4, nullptr);
  }
  glesFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex[0], 0);
  glesFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, tex[1], 0);
  const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  glesDrawBuffers(2, both);
  // Saves both draw buffers. Drawing to the first alone turns buffer 1 into GL_NONE, and the pop
  // must make it attachment 1 again. Draw buffers belong to the framebuffer, so fb stays bound
  // until the pop has been checked.
  glesPushAttrib(GL_COLOR_BUFFER_BIT);
  const GLenum first[1] = {GL_COLOR_ATTACHMENT0};
  glesDrawBuffers(1, first);
  GLint d1 = -1;
  glesGetIntegerv(GL_DRAW_BUFFER1, &d1);
  EXPECT_EQ(d1, GL_NONE);
  glesPopAttrib();
  glesGetIntegerv(GL_DRAW_BUFFER1, &d1);
  EXPECT_EQ(d1, (GLint)GL_COLOR_ATTACHMENT1);
  EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR);
  glesBindFramebuffer(GL_FRAMEBUFFER, 0);
  glesDeleteFramebuffers(1, &fb);
}

TEST_F(GlesAttrib, ClientStackRestoresArraysAndPixelStore)
{
  static const float positions[6] = {0, 0, 1, 0, 0, 1};
  // Sets the three values expected at the end outright, so the test does not rely on what earlier
  // tests left.
  glesPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glesClientActiveTexture(GL_TEXTURE0);
  glesDisableClientState(GL_VERTEX_ARRAY);
  glesPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glesPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glesClientActiveTexture(GL_TEXTURE3);
  glesEnableClientState(GL_VERTEX_ARRAY);
  glesVertexPointer(2, GL_FLOAT, 0, positions);
  glesPopClientAttrib();
  // Each starts at a value other than the expected one, so a query that writes nothing cannot
  // pass.
  GLint alignment = 0, unit = 0, array = 1;
  glesGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glesGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &unit);
  glesGetIntegerv(GL_VERTEX_ARRAY, &array);
  EXPECT_EQ(alignment, 4);
  EXPECT_EQ(unit, (GLint)GL_TEXTURE0);
  EXPECT_EQ(array, 0);
}

TEST_F(GlesAttrib, StacksOverflowAndUnderflow)
{
  // Needs both stacks empty at the start, so every other test has to pop as often as it pushes.
  glesPopAttrib();
  EXPECT_EQ(glesGetError(), (GLenum)GL_STACK_UNDERFLOW);
  glesPopClientAttrib();
  EXPECT_EQ(glesGetError(), (GLenum)GL_STACK_UNDERFLOW);
  int pushed = 0;
  // The limit of 64 only keeps the loop finite should the overflow never be reported.
  for (; pushed < 64; pushed++) {
    glesPushAttrib(GL_ALL_ATTRIB_BITS);
    if (glesGetError() == GL_STACK_OVERFLOW) break;
  }
  // Sixteen pushes succeed and the seventeenth overflows. The break comes before the increment, so
  // the failed push is not counted.
  EXPECT_EQ(pushed, 16);
  // Pops exactly the pushes that succeeded. The depth of 0 below then shows that the refused push
  // left nothing on the stack.
  for (int i = 0; i < pushed; i++) glesPopAttrib();
  GLint depth = -1;
  glesGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 0);
}

}  // namespace
