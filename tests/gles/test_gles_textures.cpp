// Textures and targets: gluBuild2DMipmaps level by level against desktop
// GLU, the formats ES has no equal for (an alpha-only render target, a
// luminance float target, alpha uploads), glGetTexImage through a read
// framebuffer, a float texture read by a vertex stage.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "gles_reference_lines.h"
#include "gles_suite.h"
#include "gles_test_context.h"
#include "matrix_cases.h"

namespace {

// The targets, the viewport and the alpha upload all use this side, and the pixel positions
// expected below are worked out from it.
constexpr int SIZE = 8;

class GlesTextures : public GlesSuite<SIZE> {
protected:
  // GL keeps an error until it is asked for, so one check after each test catches a bad call
  // anywhere in its body.
  void TearDown() override { EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR); }
};

TEST_F(GlesTextures, MipmapsAreGLUsLevelsPowerOfTwoImagesExactlyOthersWithinOne)
{
  auto reference = glesReferenceLines("level");
  ASSERT_FALSE(reference.empty()) << "gles_reference did not run";
  const size_t cases = sizeof(MIPMAP_CASES) / sizeof(MIPMAP_CASES[0]);
  for (size_t c = 0; c < cases; c++) {
    const MipmapCase &m = MIPMAP_CASES[c];
    std::vector<unsigned char> image((size_t)m.width * (size_t)m.height * 4);
    mipmapImage(m.width, m.height, image.data());
    GLuint texture = 0;
    glesGenTextures(1, &texture);
    glesBindTexture(GL_TEXTURE_2D, texture);
    glesPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    ASSERT_EQ(glesBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, m.width, m.height, GL_RGBA, GL_UNSIGNED_BYTE,
                                 image.data()),
              0);
    // n & (n - 1) clears the lowest set bit, which leaves 0 only for a power of two: 8 & 7 is 0, 6
    // & 5 is 4. GLU rescales other sizes before it halves them, and that extra rounding is what
    // the tolerance of one allows for.
    int powerOfTwo = !(m.width & (m.width - 1)) && !(m.height & (m.height - 1));
    int levels = 0;
    for (const auto &line : reference) {
      if (std::stoi(line[1]) != (int)c) continue;
      int level = std::stoi(line[2]), w = std::stoi(line[3]), h = std::stoi(line[4]);
      // Fields 1 to 4 are case, level, width and height, then comes one hex byte per channel: a 2
      // x 1 level has 5 + 8 = 13 fields. This must hold before line[5 + i] is read below.
      ASSERT_EQ(line.size(), 5u + (size_t)w * (size_t)h * 4);
      std::vector<unsigned char> got((size_t)w * (size_t)h * 4);
      glesPixelStorei(GL_PACK_ALIGNMENT, 1);
      glesGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
      int worst = 0;
      for (size_t i = 0; i < got.size(); i++) {
        int d = abs((int)got[i] - (int)strtol(line[5 + i].c_str(), nullptr, 16));
        if (d > worst) worst = d;
      }
      EXPECT_LE(worst, powerOfTwo ? 0 : 1) << m.width << "x" << m.height << " level " << level;
      levels++;
    }
    // A case with no reference lines would compare nothing and pass, so at least two levels must
    // have been checked.
    EXPECT_GT(levels, 1);
    glesBindTexture(GL_TEXTURE_2D, 0);
  }
}

// A target of one colour attachment in a format, bound.
GLuint target(GLint internal, GLenum format, GLenum type, GLuint *texture)
{
  GLuint fb = 0;
  glesGenFramebuffers(1, &fb);
  // Stays bound on return, so the caller's clears and draws land in the texture. The caller must
  // bind framebuffer 0 before sampling that texture, since reading a texture while drawing into it
  // is undefined, and must delete the framebuffer.
  glesBindFramebuffer(GL_FRAMEBUFFER, fb);
  *texture = glesTestTextureOf(SIZE, SIZE, internal, format, type, nullptr);
  glesFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
  EXPECT_EQ(glesCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
  return fb;
}

// Draws the square with a program of one fragment stage.
void drawWith(const char *fs, GLuint texture = 0)
{
  GLuint program = glesTestProgram("void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }", fs);
  // A failed ASSERT leaves only this helper: the calling test goes on to its pixel checks with
  // nothing drawn.
  ASSERT_NE(program, 0u);
  glesUseProgramObject(program);
  // A fragment stage that samples must call its sampler "source"; with texture 0 no sampler is
  // set.
  if (texture) {
    glesActiveTexture(GL_TEXTURE0);
    glesBindTexture(GL_TEXTURE_2D, texture);
    glesUniform1i(glesGetUniformLocation(program, "source"), 0);
  }
  glesTestSquare();
  // Unbound first, because a program still in use is only marked for deletion.
  glesUseProgramObject(0);
  glesDeleteObject(program);
}

TEST_F(GlesTextures, AnAlphaTargetKeepsAlphaAloneAsGLAlpha8Does)
{
  GLuint texture = 0, fb = target(GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, &texture);
  glesClearColor(1, 1, 1, 0.2f);
  glesClear(GL_COLOR_BUFFER_BIT);
  GlesPixel cleared = glesTestPixel(0, 0);
  // Channels are not negative, so a sum of 0 means that red, green and blue are each 0.
  EXPECT_EQ(cleared.r + cleared.g + cleared.b, 0);
  // 0.2 * 255 = 51; the 0.6 drawn below becomes 153 in the same way.
  EXPECT_NEAR(cleared.a, 51, 1);
  // The occlusion pass writes (1, 1, 1, open): only the alpha lands.
  glesViewport(0, 0, SIZE, SIZE);
  drawWith("void main() { gl_FragColor = vec4(1.0, 1.0, 1.0, 0.6); }");
  GlesPixel drawn = glesTestPixel(3, 3);
  EXPECT_EQ(drawn.r + drawn.g + drawn.b, 0);
  EXPECT_NEAR(drawn.a, 153, 1);
  // Sampled by the next pass, .a is the value and colour is 0.
  glesBindFramebuffer(GL_FRAMEBUFFER, 0);
  glesTestFreshFrame();
  // Red carries the sampled alpha and green the sum of the sampled colours, so one pixel read from
  // the screen shows both halves of the rule.
  drawWith("uniform sampler2D source; void main() { vec4 t = texture2D(source, gl_TexCoord[0].xy);\n"
           "gl_FragColor = vec4(t.a, t.r + t.g + t.b, 0.0, 1.0); }",
           texture);
  GlesPixel sampled = glesTestPixel(3, 3);
  EXPECT_NEAR(sampled.r, 153, 1);
  EXPECT_EQ(sampled.g, 0);
  glesDeleteFramebuffers(1, &fb);
}

TEST_F(GlesTextures, AlphaUploadsSampleAsAlphaWithColourZero)
{
  const unsigned char alpha[SIZE * SIZE] = {200};   // first texel 200, the rest 0
  GLuint texture = glesTestTextureOf(SIZE, SIZE, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, alpha);
  drawWith("uniform sampler2D source; void main() { vec4 t = texture2D(source, gl_TexCoord[0].xy);\n"
           "gl_FragColor = vec4(t.a, t.r + t.g + t.b, 0.0, 1.0); }",
           texture);
  GlesPixel first = glesTestPixel(0, 0), other = glesTestPixel(5, 5);
  // Exact, so the neighbouring texels, all 0, must not blend into the first one.
  EXPECT_EQ(first.r, 200);
  EXPECT_EQ(first.g, 0);
  EXPECT_EQ(other.r, 0);
}

TEST_F(GlesTextures, ALuminanceFloatTargetKeepsDepthsBeyondOne)
{
  GLuint texture = 0, fb = target(GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT, &texture);
  glesViewport(0, 0, SIZE, SIZE);
  // 250.5 has an exact float value, and a target that clamps would store 1.0 instead.
  drawWith("void main() { gl_FragData[0] = vec4(250.5, 250.5, 250.5, 1.0); }");
  // Read back by a pass into the screen: (L - 250) as a byte.
  glesBindFramebuffer(GL_FRAMEBUFFER, 0);
  glesTestFreshFrame();
  drawWith("uniform sampler2D source; void main() {\n"
           "gl_FragColor = vec4(texture2D(source, gl_TexCoord[0].xy).r - 250.0, 0.0, 0.0, 1.0); }",
           texture);
  // 250.5 - 250 = 0.5, which is 127.5 as a byte and may round either way. A value clamped to 1.0
  // would give -249 and read as 0.
  EXPECT_NEAR(glesTestPixel(4, 4).r, 128, 1);
  glesDeleteFramebuffers(1, &fb);
}

TEST_F(GlesTextures, GetTexImageReadsTheLevelBackWithThePackAlignment)
{
  unsigned char texels[3 * 2 * 4];
  // The values run from 0 to 230 without repeating, so swapped channels, texels or rows would
  // show.
  for (int i = 0; i < 24; i++) texels[i] = (unsigned char)(i * 10);
  GLuint texture = glesTestTexture(3, 2, texels);
  unsigned char back[24] = {};
  // Rows are 3 * 4 = 12 bytes. With alignment 1 they follow each other without padding and fill
  // exactly the 24 bytes of back.
  glesPixelStorei(GL_PACK_ALIGNMENT, 1);
  glesGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
  EXPECT_EQ(std::vector<unsigned char>(back, back + 24), std::vector<unsigned char>(texels, texels + 24));
  // The screen stays what is read afterwards.
  EXPECT_EQ(glesTestPixel(0, 0).r, 0);
  glesBindTexture(GL_TEXTURE_2D, 0);
  (void)texture;
}

TEST_F(GlesTextures, AVertexStageReadsPositionsFromAFloatTexture)
{
  // One texel (the particles' position texture): x = 0.75 moves the point right.
  const float position[4] = {0.75f, 0.0f, 0.0f, 1.0f};
  // The texture is made while unit 1 is active, the unit the sampler is pointed at below.
  glesActiveTexture(GL_TEXTURE1);
  glesTestTextureOf(1, 1, GL_RGBA32F, GL_RGBA, GL_FLOAT, position);
  GLuint program = glesTestProgram(
      "uniform sampler2D vertextex; void main() {\n"
      "vec4 p = texture2DLod(vertextex, gl_MultiTexCoord1.xy, 0.0);\n"
      "gl_Position = gl_ProjectionMatrix * (gl_ModelViewMatrix * vec4(p.xyz, 1.0)); gl_PointSize = 2.0; }",
      "void main() { gl_FragColor = vec4(1.0); }");
  ASSERT_NE(program, 0u);
  glesUseProgramObject(program);
  // A sampler takes the unit's number, 1, not the enum GL_TEXTURE1 or the texture's name.
  glesUniform1i(glesGetUniformLocation(program, "vertextex"), 1);
  // The shader never reads the vertex position, so only the texture can move the point. (0.5, 0.5)
  // is the centre of the single texel.
  const float origin[2] = {0, 0}, texcoord[2] = {0.5f, 0.5f};
  glesEnableClientState(GL_VERTEX_ARRAY);
  glesVertexPointer(2, GL_FLOAT, 0, origin);
  // Texture coordinate arrays belong to the selected client unit: unit 1 feeds gl_MultiTexCoord1.
  // The array must be disabled before unit 0 is selected again, or it would stay on for later
  // draws.
  glesClientActiveTexture(GL_TEXTURE1);
  glesEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glesTexCoordPointer(2, GL_FLOAT, 0, texcoord);
  glesDrawArrays(GL_POINTS, 0, 1);
  glesDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glesClientActiveTexture(GL_TEXTURE0);
  glesDisableClientState(GL_VERTEX_ARRAY);
  glesUseProgramObject(0);
  glesActiveTexture(GL_TEXTURE0);
  // x = 0.75 of -1..1 is pixel 7 of 8.
  EXPECT_EQ(glesTestPixel(7, 4).r, 255);
  // (0.75 + 1) / 2 * 8 = 7, and a point of size 2 centred there covers columns 6 and 7. Had the
  // texture read as 0, the point would cover this pixel.
  EXPECT_EQ(glesTestPixel(4, 4).r, 0);
}

}  // namespace
