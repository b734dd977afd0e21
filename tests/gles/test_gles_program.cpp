// GLSL 1.10 as "#version 300 es": the translation of the built-ins our
// shaders use, every program of the demo built on ES, the built-in
// matrices and attributes fed by the layer, gl_FragColor written to both
// draw buffers, the alpha test through a program's variant with its
// uniforms, point sprite coordinates, and what is refused.
#include <gtest/gtest.h>
#include <algorithm>
#include <math.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "gles_draw.h"
#include "gles_suite.h"
#include "gles_test_context.h"
#include "gles_translate.h"
#include "programs.h"   // the demo's program table

namespace {

// Checks the shader translation at two levels. The first tests only search the text that
// glesTranslate returns, without building or drawing anything. The later ones build programs
// through the layer, most of them drawing a square or a point, and read back pixels, uniforms,
// status values or logs. The bound program, matrices and enables are state shared through the
// context, so the tests that bind a program unbind it again before they end.
constexpr int SIZE = 16;

// Translates one stage and folds a failure into the result as "error: " and the reason, so a
// single search serves both outcomes and a failed expectation prints why. By default every varying
// bit is set, as if the vertex stage wrote them all, and GL_ALWAYS asks for no alpha test.
std::string translated(GLenum stage, const char *source, uint32_t vertexVaryings = 0xFFFFFFFFu,
                       GLenum alphaFunc = GL_ALWAYS)
{
  GlesTranslateOptions options = {vertexVaryings, alphaFunc};
  GlesTranslation t;
  std::string error;
  if (!glesTranslate(stage, source, &options, &t, &error)) return "error: " + error;
  return t.text;
}

// A plain substring search, so case and spacing count. Looking for "gl_Vertex" does not hit
// "gles_Vertex", which lets the tests below tell a leftover built-in from its replacement.
bool has(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

TEST(GlesTranslate, BuiltInsOfOurShadersBecomeTheLayersInputsUniformsAndOutputs)
{
  const struct {
    GLenum stage;
    const char *source;
    // Every string in present must occur in the translated text, and none in absent may. The
    // second list catches a translation that adds the new declaration but leaves an old use
    // behind.
    std::vector<const char *> present, absent;
  } cases[] = {
    {GL_VERTEX_SHADER,
     "varying vec2 uv; void main() { vec4 e = gl_ModelViewMatrix * gl_Vertex; vec3 n = gl_NormalMatrix * gl_Normal;\n"
     "uv = (gl_TextureMatrix[1] * gl_MultiTexCoord1).xy; gl_FrontColor = gl_Color; gl_BackColor = gl_Color;\n"
     "gl_Position = ftransform(); }",
     {"#version 300 es", "layout(location = 0) in vec4 gles_Vertex;", "layout(location = 1) in vec3 gles_Normal;",
      "layout(location = 2) in vec4 gles_Color;", "layout(location = 4) in vec4 gles_MultiTexCoord1;",
      "uniform mat4 gles_ModelViewMatrix;", "uniform mat3 gles_NormalMatrix;", "uniform mat4 gles_TextureMatrix1;",
      "uniform mat4 gles_ModelViewProjectionMatrix;", "out vec2 uv;", "out vec4 gles_FrontColor;",
      "(gles_ModelViewProjectionMatrix * gles_Vertex)", "void gles_main()",
      "gles_FrontColor = clamp(gles_FrontColor, 0.0, 1.0);"},
     {"gl_Vertex", "ftransform", "varying", "gl_TextureMatrix"}},
    {GL_VERTEX_SHADER,
     "uniform sampler2D v; void main() { vec4 t = texture2DLod(v, gl_MultiTexCoord1.xy, 0.0);\n"
     "gl_Position = gl_ProjectionMatrix * (gl_ModelViewMatrix * vec4(t.xyz, 1.0)); gl_PointSize = 2.0;\n"
     "float k = gl_ProjectionMatrix[1][1]; }",
     {"textureLod(v,", "uniform mat4 gles_ProjectionMatrix;", "gles_ProjectionMatrix[1][1]", "gl_PointSize"},
     {"texture2DLod"}},
    {GL_FRAGMENT_SHADER,
     "uniform sampler3D n; uniform sampler2D s; varying vec3 p;\n"
     "void main() { if (texture3D(n, p).r > 0.5) discard; gl_FragData[0] = texture2D(s, p.xy) * gl_Color;\n"
     "gl_FragData[1] = vec4(1.0); if (!gl_FrontFacing) return; }",
     {"precision highp sampler3D;", "in vec3 p;", "texture(n, p)", "texture(s, p.xy)", "in vec4 gles_FrontColor;",
      "gles_FragData0 =", "gles_FragData1 =", "layout(location = 1) out vec4 gles_FragData1;"},
     {"gl_FragData", "texture3D", "texture2D"}},
    {GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(0.5); }",
     {"gles_FragData0 = vec4(0.5);", "gles_FragData1 = gles_FragData0;"}, {}},
    // A shader's own use of a word ES reserves is renamed.
    {GL_FRAGMENT_SHADER, "float texture(float x) { return x; } void main() { float flat = texture(1.0); }",
     {"float gles_x_texture(float x)", "float gles_x_flat = gles_x_texture(1.0);"}, {}},
    // The defines choosing a variant stay; comments go, lines stay.
    {GL_FRAGMENT_SHADER, "#define SOLID\n// gl_LightSource in a comment\n#ifdef SOLID\nvoid main() { gl_FragColor = gl_Color; }\n#endif\n",
     {"#define SOLID", "#ifdef SOLID", "#line 1"}, {"gl_LightSource"}},
  };
  // A failed translation returns only the error text, so the present strings go missing and the
  // message shows the reason.
  for (const auto &c : cases) {
    std::string text = translated(c.stage, c.source);
    for (const char *p : c.present) EXPECT_TRUE(has(text, p)) << "missing " << p << " in\n" << text;
    for (const char *a : c.absent) EXPECT_FALSE(has(text, a)) << "left " << a << " in\n" << text;
  }
}

// Translates one fragment source three times. Only the options differ: the mask of varyings the
// vertex stage writes, and the alpha function.
TEST(GlesTranslate, FragmentReadsFollowWhatTheVertexStageWritesAndTheAlphaTest)
{
  const char *fs = "void main() { gl_FragColor = texture2D(s, gl_TexCoord[0].xy) * gl_Color; }";
  // Both varyings the shader reads are in the mask, so the texture coordinate stays an ordinary
  // input.
  std::string written = translated(GL_FRAGMENT_SHADER, fs, GLES_VARYING_TEXCOORD0 | GLES_VARYING_COLOR);
  EXPECT_TRUE(has(written, "in vec4 gles_TexCoord0;"));
  // No texture coordinate from the vertex stage: the point sprite's.
  std::string sprite = translated(GL_FRAGMENT_SHADER, fs, GLES_VARYING_COLOR);
  EXPECT_TRUE(has(sprite, "vec4(gl_PointCoord, 0.0, 1.0).xy"));
  EXPECT_FALSE(has(sprite, "gles_TexCoord0"));
  // The comparison is negated, so a fragment equal to the reference goes too: with a reference of
  // 0.5, an alpha of 0.5 is discarded. The reference is a uniform, so a new value needs no new
  // translation, while the function is part of the text.
  std::string tested = translated(GL_FRAGMENT_SHADER, fs, 0xFFFFFFFFu, GL_GREATER);
  EXPECT_TRUE(has(tested, "if (!(gles_FragData0.a > gles_AlphaRef)) discard;"));
  EXPECT_TRUE(has(tested, "uniform float gles_AlphaRef;"));
}

// These sources must fail in the translator itself, before any ES compiler sees them. Both the
// error mark and the words naming the cause are checked, so a refusal for another reason does not
// pass.
TEST(GlesTranslate, WhatTheLayerDoesNotCarryIsRefusedWithItsName)
{
  const struct {
    GLenum stage;
    const char *source, *reason;
  } cases[] = {
    {GL_VERTEX_SHADER, "void main() { gl_Position = gl_LightSource[0].position; }", "gl_LightSource"},
    {GL_VERTEX_SHADER, "uniform int i; void main() { gl_TexCoord[i] = vec4(0.0); }", "constant index"},
    {GL_FRAGMENT_SHADER, "void main() { gl_FragData[2] = vec4(0.0); }", "two draw buffers"},
    {GL_FRAGMENT_SHADER, "attribute vec4 a; void main() { }", "attribute in a fragment shader"},
    {GL_FRAGMENT_SHADER, "void main() { /* open", "comment is not closed"},
  };
  for (const auto &c : cases) {
    std::string text = translated(c.stage, c.source);
    EXPECT_TRUE(has(text, "error: ")) << c.source;
    EXPECT_TRUE(has(text, c.reason)) << text;
  }
}

class GlesProgram : public GlesSuite<SIZE> {};

// Reads a whole file in blocks of up to 4096 bytes. A file that cannot be opened gives an empty
// string rather than an error, so the caller notices it when the shader fails to build.
std::string readFile(const std::string &path)
{
  std::string text;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
  fclose(f);
  return text;
}

TEST_F(GlesProgram, EveryProgramOfTheDemoBuildsOnES)
{
  int count = 0;
  const ProgramRow *rows = programRows(&count);
  // With no rows the loop below would check nothing and the test would pass.
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; i++) {
    const ProgramRow &row = rows[i];
    std::string dir = std::string(QZ_SOURCE_DIR) + "/";
    // The newline ends the prefix's last line, so a define there cannot run into the first line of
    // the shader file.
    std::string vs = std::string(row.prefix) + "\n" + readFile(dir + row.vertexPath);
    std::string fs = std::string(row.prefix) + "\n" + readFile(dir + row.fragmentPath);
    GLuint program = glesTestProgram(vs.c_str(), fs.c_str());
    // An expectation rather than an assertion, so one program that fails does not hide the rows
    // after it.
    EXPECT_NE(program, 0u) << row.vertexPath << " " << row.fragmentPath << " " << row.prefix;
    // Drawn with the alpha test, each also builds its variant.
    glesUseProgramObject(program);
    glesEnable(GL_ALPHA_TEST);
    glesAlphaFunc(GL_GREATER, 0.1f);
    glesTestSquare();
    glesDisable(GL_ALPHA_TEST);
    // Unbound before it is deleted: GL puts off deleting a program that is still in use.
    glesUseProgramObject(0);
    glesDeleteObject(program);
  }
  // Asked once for all rows. GL keeps an error until it is read, so one from an early draw still
  // shows here, though without the row's name.
  EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR);
}

// The byte an 8-bit channel holds for v in 0..1: 0.75 gives 191.25 and so 191. The comparisons
// allow 1 either way, as 0.5 falls between 127 and 128.
int byteOf(float v) { return (int)lrintf(v * 255.0f); }

TEST_F(GlesProgram, TheBuiltInMatricesAndAttributesCarryTheLayersState)
{
  // Each output channel shows one built-in value, chosen to lie in 0..1.
  const char *vs =
      "varying vec4 values;\n"
      "void main() {\n"
      "  vec4 eye = gl_ModelViewMatrix * vec4(1.0, 0.0, 0.0, 1.0);\n"
      "  vec3 n = gl_NormalMatrix * vec3(1.0, 0.0, 0.0);\n"
      "  vec4 tc = gl_TextureMatrix[1] * gl_MultiTexCoord1;\n"
      "  values = vec4(eye.x * 0.25, n.x, tc.x, gl_Color.g);\n"
      "  gl_Position = ftransform();\n"
      "}\n";
  const char *fs = "varying vec4 values; void main() { gl_FragColor = values; }";
  GLuint program = glesTestProgram(vs, fs);
  ASSERT_NE(program, 0u);
  // The program is bound before the matrices and colour change, so the values must reach it by the
  // time of the draw and not only when it is bound.
  glesUseProgramObject(program);
  glesMatrixMode(GL_MODELVIEW);
  glesScalef(2, 2, 2);   // eye.x = 2 -> 0.5; normal matrix 1/2 -> n.x = 0.5
  glesActiveTexture(GL_TEXTURE1);
  glesMatrixMode(GL_TEXTURE);
  glesTranslatef(0.25f, 0, 0);   // tc.x = s + 0.25
  glesMatrixMode(GL_MODELVIEW);
  glesActiveTexture(GL_TEXTURE0);
  // Only green differs from 1. The shader puts it in the output's alpha, so 0.75 there cannot have
  // come from another component.
  glesColor4f(1, 0.75f, 1, 1);
  // Model-view scales the square by 2: it covers the screen; s is 0.5 at the middle.
  glesBegin(GL_QUADS);
  // Sent once, before the first vertex, and current for all four. The coordinate is therefore the
  // same over the whole square, and tc.x is 0.5 + 0.25 = 0.75 at any pixel.
  glesMultiTexCoord2f(GL_TEXTURE1, 0.5f, 0.5f);
  glesVertex2f(-0.5f, -0.5f);
  glesVertex2f(0.5f, -0.5f);
  glesVertex2f(0.5f, 0.5f);
  glesVertex2f(-0.5f, 0.5f);
  glesEnd();
  GlesPixel p = glesTestPixel(SIZE / 2, SIZE / 2);
  EXPECT_NEAR(p.r, byteOf(0.5f), 1);
  EXPECT_NEAR(p.g, byteOf(0.5f), 1);
  EXPECT_NEAR(p.b, byteOf(0.75f), 1);
  EXPECT_NEAR(p.a, byteOf(0.75f), 1);
  glesUseProgramObject(0);
  glesActiveTexture(GL_TEXTURE1);
  glesMatrixMode(GL_TEXTURE);
  // Unit 1's translation is taken back by hand, with that unit and the texture mode selected
  // first. The mode and unit are then returned to model-view and unit 0.
  glesLoadIdentity();
  glesMatrixMode(GL_MODELVIEW);
  glesActiveTexture(GL_TEXTURE0);
}

TEST_F(GlesProgram, FragColorReachesBothDrawBuffersAndFragDataEach)
{
  GLuint fb = 0, textures[2];
  glesGenFramebuffers(1, &fb);
  glesBindFramebuffer(GL_FRAMEBUFFER, fb);
  // No texels are passed: the textures only need storage to be drawn into.
  for (GLuint &t : textures) t = glesTestTexture(SIZE, SIZE, nullptr);
  glesFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[0], 0);
  glesFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, textures[1], 0);
  const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  // A framebuffer object starts with only its first colour attachment as a draw buffer. Without
  // this call the second texture would receive nothing.
  glesDrawBuffers(2, both);
  const char *vs = "void main() { gl_Position = ftransform(); }";
  // The expected red bytes of the two attachments: 0.25 * 255 is 63.75, so 64, and 0.75 gives 191.
  // The second row writes different values, so outputs that are swapped or copied show up.
  const struct {
    const char *fs;
    int first, second;
  } cases[] = {
    {"void main() { gl_FragColor = vec4(0.25, 0.0, 0.0, 1.0); }", 64, 64},
    {"void main() { gl_FragData[0] = vec4(0.25, 0.0, 0.0, 1.0); gl_FragData[1] = vec4(0.75, 0.0, 0.0, 1.0); }", 64,
     191},
  };
  for (const auto &c : cases) {
    GLuint program = glesTestProgram(vs, c.fs);
    ASSERT_NE(program, 0u);
    glesUseProgramObject(program);
    glesTestSquare();
    glesUseProgramObject(0);
    // Chooses the attachment that the following glesTestPixel reads. The second texture is checked
    // in the same way below.
    glesReadBuffer(GL_COLOR_ATTACHMENT0);
    EXPECT_NEAR(glesTestPixel(1, 1).r, c.first, 1) << c.fs;
    glesReadBuffer(GL_COLOR_ATTACHMENT1);
    EXPECT_NEAR(glesTestPixel(1, 1).r, c.second, 1) << c.fs;
  }
  // The default framebuffer is bound again before the object is deleted.
  glesBindFramebuffer(GL_FRAMEBUFFER, 0);
  glesDeleteFramebuffers(1, &fb);
}

// Switches the alpha test on and off around a single program, setting uniforms at each stage. The
// caller knows only one program and one location, so values must reach whichever of the program
// and its variant draws next.
TEST_F(GlesProgram, TheAlphaTestedVariantDrawsWithTheProgramsUniforms)
{
  const char *vs = "void main() { gl_Position = ftransform(); }";
  const char *fs = "uniform vec4 colour; void main() { gl_FragColor = colour; }";
  GLuint program = glesTestProgram(vs, fs);
  ASSERT_NE(program, 0u);
  glesUseProgramObject(program);
  GLint colour = glesGetUniformLocation(program, "colour");
  // An alpha of 0.7 passes the reference of 0.5, so green must appear.
  glesUniform4f(colour, 0, 1, 0, 0.7f);
  glesEnable(GL_ALPHA_TEST);
  glesAlphaFunc(GL_GREATER, 0.5f);
  glesTestSquare();
  EXPECT_EQ(glesTestPixel(1, 1).g, 255);
  // Set while the variant is bound: the next draw (variant or not) has it.
  glesUniform4f(colour, 1, 0, 0, 0.9f);
  glesTestSquare();
  EXPECT_EQ(glesTestPixel(1, 1).r, 255);
  glesUniform4f(colour, 0, 0, 1, 0.3f);   // below the reference: nothing drawn
  glesTestSquare();
  // Still red from the draw before. Had the fragments at alpha 0.3 been kept, red would now be 0
  // and blue 255.
  EXPECT_EQ(glesTestPixel(1, 1).r, 255);
  glesDisable(GL_ALPHA_TEST);
  glesTestSquare();   // the program itself, without the test
  // The blue colour was set while the alpha test was on and not set again, so this shows that the
  // value also reached the program itself.
  EXPECT_EQ(glesTestPixel(1, 1).b, 255);
  float read[4];
  glesGetUniformfv(program, colour, read);
  // Exact equality: the value is read back as the float that was stored, without passing through a
  // colour channel.
  EXPECT_EQ(read[3], 0.3f);
  glesUseProgramObject(0);
}

// What the engine's tests read back: a sampler's unit as an integer, and
// each kind through the other query converted by value.
TEST_F(GlesProgram, UniformsReadBackThroughBothQueries)
{
  GLuint program = glesTestProgram("void main() { gl_Position = ftransform(); }",
                                   "uniform sampler2D source; uniform float level;\n"
                                   "void main() { gl_FragColor = texture2D(source, vec2(level)); }");
  ASSERT_NE(program, 0u);
  glesUseProgramObject(program);
  GLint source = glesGetUniformLocation(program, "source"), level = glesGetUniformLocation(program, "level");
  // A uniform that is not found has location -1, and setting that is silently ignored in GL. The
  // check stops the test here instead of at a puzzling value later.
  ASSERT_GE(source, 0);
  ASSERT_GE(level, 0);
  // Nothing is drawn in this test, so no texture has to be bound to unit 3.
  glesUniform1i(source, 3);
  glesUniform1f(level, 5.0f);
  struct {
    GLint location;
    GLint asInteger;
    GLfloat asFloat;
  } cases[] = {{source, 3, 3.0f}, {level, 5, 5.0f}};
  for (const auto &c : cases) {
    // Both start at a value no row expects, so a query that writes nothing fails.
    GLint i = -1;
    GLfloat f = -1;
    glesGetUniformiv(program, c.location, &i);
    glesGetUniformfv(program, c.location, &f);
    EXPECT_EQ(i, c.asInteger) << "location " << c.location;
    EXPECT_EQ(f, c.asFloat) << "location " << c.location;
  }
  EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR);
  glesUseProgramObject(0);
}

// The translated shader cannot keep this name, but callers go on using it. The test looks it up,
// sets and draws with it, and then lists the active uniforms to see that no renamed form comes
// out.
TEST_F(GlesProgram, AUniformNamedWithAWordESKeepsIsFoundByItsOwnName)
{
  GLuint program = glesTestProgram("void main() { gl_Position = ftransform(); }",
                                   "uniform float sample; void main() { gl_FragColor = vec4(sample); }");
  ASSERT_NE(program, 0u);
  glesUseProgramObject(program);
  GLint location = glesGetUniformLocation(program, "sample");
  ASSERT_GE(location, 0);
  glesUniform1f(location, 0.5f);
  glesTestSquare();
  EXPECT_NEAR(glesTestPixel(1, 1).r, 128, 1);
  GLint count = 0;
  glesGetObjectParameteriv(program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
  std::vector<std::string> names;
  for (GLint i = 0; i < count; i++) {
    char name[64] = "";
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glesGetActiveUniform(program, (GLuint)i, sizeof(name), &length, &size, &type, name);
    names.push_back(name);
  }
  // GL leaves the order of active uniforms open, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // The matrix is there because ftransform() in the vertex stage uses it. It is listed under its
  // built-in name, not the one used in the translated text.
  EXPECT_EQ(names, (std::vector<std::string>{"gl_ModelViewProjectionMatrix", "sample"}));
  glesUseProgramObject(0);
}

TEST_F(GlesProgram, ASpriteReadsThePointCoordinateAsItsTextureCoordinate)
{
  // As the particle sprites: the vertex stage writes no texture coordinate.
  const char *vs = "void main() { gl_Position = ftransform(); gl_PointSize = 16.0; }";
  const char *fs = "void main() { gl_FragColor = vec4(gl_TexCoord[0].xy, 0.0, 1.0); }";
  GLuint program = glesTestProgram(vs, fs);
  ASSERT_NE(program, 0u);
  glesUseProgramObject(program);
  // Three settings work together: sprites on, the size taken from gl_PointSize, and the texture
  // coordinate replaced across the point.
  glesEnable(GL_POINT_SPRITE);
  glesEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  glesTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
  // One point at the middle with a size of 16 covers the whole 16 x 16 picture, so its corners are
  // the picture's corners.
  const float centre[2] = {0, 0};
  glesEnableClientState(GL_VERTEX_ARRAY);
  glesVertexPointer(2, GL_FLOAT, 0, centre);
  glesDrawArrays(GL_POINTS, 0, 1);
  glesDisableClientState(GL_VERTEX_ARRAY);
  glesUseProgramObject(0);
  // s grows to the right, t downwards (the coordinate's origin is upper left).
  GlesPixel lowerLeft = glesTestPixel(0, 0), upperRight = glesTestPixel(SIZE - 1, SIZE - 1);
  // At the lower left pixel's centre s is 0.5 / 16, about 8 as a byte, and t is 15.5 / 16, about
  // 247. The bounds 32 and 223 leave room for rounding but not for a flipped axis.
  EXPECT_LT(lowerLeft.r, 32);
  EXPECT_GT(lowerLeft.g, 223);
  EXPECT_GT(upperRight.r, 223);
  EXPECT_LT(upperRight.g, 32);
}

// Covers the two places a compile can fail, the translator's refusal and the ES compiler's own
// error, on one shader object. The second compile must therefore replace the first one's log.
TEST_F(GlesProgram, CompileFailuresCarryTheReasonInTheLog)
{
  GLuint s = glesCreateShaderObject(GL_VERTEX_SHADER);
  const char *text = "void main() { gl_Position = gl_LightSource[0].position; }";
  glesShaderSource(s, 1, &text, nullptr);
  glesCompileShader(s);
  // Starts as success, so a query that leaves it untouched fails the check.
  GLint ok = 1;
  glesGetObjectParameteriv(s, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
  EXPECT_EQ(ok, 0);
  char log[256] = "";
  glesGetInfoLog(s, sizeof(log), nullptr, log);
  EXPECT_TRUE(has(log, "gl_LightSource is not carried by the layer")) << log;
  // An ES compile error keeps ES's words and the shader's own line.
  const char *broken = "void main()\n{\n  gl_Position = undefinedName;\n}\n";
  // The null length array means that the string ends at its terminating zero.
  glesShaderSource(s, 1, &broken, nullptr);
  glesCompileShader(s);
  glesGetInfoLog(s, sizeof(log), nullptr, log);
  EXPECT_TRUE(has(log, "undefinedName")) << log;
  EXPECT_TRUE(has(log, "0:3")) << log;
  glesDeleteObject(s);
}

// Follows status and log through compiling and linking for a good pair, a stage that fails alone,
// and two stages that each compile but do not fit together. In the last, v is a vec2 on one side
// and a vec3 on the other, which only the link can find.
TEST_F(GlesProgram, ESsStatusAndLogReachTheObjects)
{
  const char *vs = "varying vec2 v; void main() { v = vec2(0.5); gl_Position = gl_Vertex; }";
  const char *fs = "varying vec2 v; void main() { gl_FragColor = vec4(v, 0.0, 1.0); }";
  const struct {
    const char *name, *vertex, *fragment;
    GLint vertexCompiled, fragmentCompiled, linked;
    const char *fragmentLog, *programLog;   // words the logs hold
  } cases[] = {
    {"two good stages", vs, fs, 1, 1, 1, "", ""},
    {"a fragment stage ES refuses", vs, "void main() { gl_FragColor = vec4(missingName); }", 1, 0, 0,
     "missingName", "did not compile"},
    {"stages that disagree on a varying", vs,
     "varying vec3 v; void main() { gl_FragColor = vec4(v, 1.0); }", 1, 1, 0, "", "vec3"},
  };
  for (const auto &c : cases) {
    GLuint stages[2] = {glesCreateShaderObject(GL_VERTEX_SHADER), glesCreateShaderObject(GL_FRAGMENT_SHADER)};
    const char *texts[2] = {c.vertex, c.fragment};
    // The -1 marks a status that was never written, which no row expects.
    GLint compiled[2] = {-1, -1};
    GLuint program = glesCreateProgramObject();
    for (int i = 0; i < 2; i++) {
      glesShaderSource(stages[i], 1, &texts[i], nullptr);
      glesCompileShader(stages[i]);
      glesGetObjectParameteriv(stages[i], GL_OBJECT_COMPILE_STATUS_ARB, &compiled[i]);
      // Attached whether or not it compiled, so that the link is still tried and the program's own
      // log names the failure.
      glesAttachObject(program, stages[i]);
    }
    glesLinkProgram(program);
    GLint linked = -1;
    glesGetObjectParameteriv(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    // Both logs are read after the link, so this also checks that linking leaves the fragment
    // stage's log in place.
    char fragmentLog[1024] = "", programLog[1024] = "";
    glesGetInfoLog(stages[1], sizeof(fragmentLog), nullptr, fragmentLog);
    glesGetInfoLog(program, sizeof(programLog), nullptr, programLog);
    EXPECT_EQ(compiled[0], c.vertexCompiled) << c.name;
    EXPECT_EQ(compiled[1], c.fragmentCompiled) << c.name;
    EXPECT_EQ(linked, c.linked) << c.name;
    EXPECT_TRUE(has(fragmentLog, c.fragmentLog)) << c.name << ": " << fragmentLog;
    EXPECT_TRUE(has(programLog, c.programLog)) << c.name << ": " << programLog;
    glesDeleteObject(program);
    glesDeleteObject(stages[0]);
    glesDeleteObject(stages[1]);
  }
  // A shader that does not compile or a program that does not link is reported through status and
  // log, and raises no GL error.
  EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
