// Shader loading on a real context: compile and link reports, the prefix
// line, missing files, over-long sources, the retry loop under the
// override, and sampler binding.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <string>
#include <thread>   // the helper that corrects a source while the loop retries
#include "override.h"
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_shader.h"
#include "drux_state.h"
#include "gl_context.h"

namespace {

// The position is gl_Vertex with no matrix applied, so coordinates from -1 to 1 fill the viewport
// whatever camera is current.
const char *goodVertex = "void main() { gl_Position = gl_Vertex; }\n";
// Red with TUNKKI defined and blue without, so one pixel tells which variant was drawn.
const char *goodFragment =
    "void main() {\n"
    "#ifdef TUNKKI\n"
    "  gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n"
    "#else\n"
    "  gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0);\n"
    "#endif\n"
    "}\n";
// Fails to compile only in the XPLOSIVE variant.
const char *xplosiveVertex =
    "void main() {\n"
    "#ifdef XPLOSIVE\n"
    "  this is not glsl;\n"
    "#endif\n"
    "  gl_Position = gl_Vertex;\n"
    "}\n";
// The parenthesis left open is a syntax error, so this source fails at the compile step.
const char *badFragment = "void main() { gl_FragColor = vec4(1.0 }\n";
// Compiles on its own, because GLSL lets a shader object lack main; the missing entry point is an
// error at link time. That makes it the source for the link report.
const char *fragmentWithoutMain = "vec4 colour() { return vec4(1.0); }\n";

// The directory is made on the first call and kept in the static for the rest of the process. A
// child that re-executes the test binary starts with an empty static and so makes another one.
std::string tempDir(void)
{
  static std::string dir;
  if (dir.empty()) {
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/drux_shaders_XXXXXX";
    dir = mkdtemp(pattern);
  }
  return dir;
}

// Binary mode keeps the byte count exact, which the length test relies on. A second call with the
// same name replaces the earlier text.
std::string writeFile(const char *name, const std::string &text)
{
  std::string path = tempDir() + "/" + name;
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

class Shaders : public testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testOpenGL(16, 16)); }
  void SetUp() override
  {
    druxLoadingDone = 1;
    clearOverride();
  }
  // Runs even when a test stops at a failed ASSERT, so the override set by the retry test cannot
  // leak into the next one.
  void TearDown() override { clearOverride(); }
};

// The composed source of the program's shader of the given stage.
std::string attachedSource(GLhandleARB program, GLenum stage)
{
  GLhandleARB objects[4];
  GLsizei count = 0;
  glGetAttachedObjectsARB(program, 4, &count, objects);
  for (GLsizei i = 0; i < count; i++) {
    GLint type = 0;
    glGetObjectParameterivARB(objects[i], GL_OBJECT_SUBTYPE_ARB, &type);
    if ((GLenum)type != stage) continue;
    // Twice the 9,999 bytes that the longest accepted source fills, so the text comes back uncut.
    // The return copies it into a string, so reusing the static buffer on the next call does no
    // harm.
    static char text[20000];
    glGetShaderSourceARB(objects[i], sizeof(text), nullptr, text);
    return text;
  }
  return "";
}

TEST_F(Shaders, PrefixLineComesFirst)
{
  std::string vs = writeFile("basic.vs", goodVertex);
  std::string fs = writeFile("basic.fs", goodFragment);
  GLhandleARB plain = druxLoadProgram("basicmrt", vs.c_str(), fs.c_str(), "");
  GLhandleARB tunkki = druxLoadProgram("basicmrt", vs.c_str(), fs.c_str(), "#define TUNKKI");
  ASSERT_NE(plain, 0u);
  ASSERT_NE(tunkki, 0u);
  EXPECT_EQ(attachedSource(plain, GL_VERTEX_SHADER_ARB), std::string("\n") + goodVertex);
  EXPECT_EQ(attachedSource(plain, GL_FRAGMENT_SHADER_ARB), std::string("\n") + goodFragment);
  EXPECT_EQ(attachedSource(tunkki, GL_VERTEX_SHADER_ARB), std::string("#define TUNKKI\n") + goodVertex);
  EXPECT_EQ(attachedSource(tunkki, GL_FRAGMENT_SHADER_ARB), std::string("#define TUNKKI\n") + goodFragment);

  // The variant draws what its define selects.
  unsigned char p[4];
  druxReset(&druxBlack);
  druxState2D(0);
  glUseProgramObjectARB(tunkki);
  druxQuad();
  testReadPixels(8, 8, 1, 1, p);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[2], 0);
  // Blue drawn over the red of the first quad: red must fall to 0 as well, which also shows that
  // nothing was blended.
  glUseProgramObjectARB(plain);
  druxQuad();
  glUseProgramObjectARB(0);
  testReadPixels(8, 8, 1, 1, p);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[2], 255);
}

struct FailureCase {
  const char *name;
  const char *prefix;
  const char *vertex;     // source text, or null for a missing file
  const char *fragment;
  std::string expected;   // stderr pattern
};

// Runs in the death test's child, which needs a context of its own. Exit code 3 means there was no
// context and 2 means the load returned; the callers expect DRUX_FATAL_EXIT_CODE instead.
void loadInChild(const FailureCase &c)
{
  if (!testOpenGL(16, 16)) exit(3);
  std::string vs = c.vertex ? writeFile("child.vs", c.vertex) : tempDir() + "/missing.vs";
  std::string fs = c.fragment ? writeFile("child.fs", c.fragment) : tempDir() + "/missing.fs";
  druxLoadProgram(c.name, vs.c_str(), fs.c_str(), c.prefix);
  exit(2);
}

TEST(ShaderReports, EndStartUpWithTheirMessage)
{
  // This style runs the test binary afresh for each child. A plain fork would copy a process in
  // which an earlier test may already have opened an OpenGL context.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  clearOverride();
  const FailureCase cases[] = {
    // Reports of a loaded program name its file as well.
    {"vtfssao2", "#define XPLOSIVE", xplosiveVertex, goodFragment,
     "^DRUX error: Error compiling shader vtfssao2 \\[VS\\]: /tmp/drux_shaders_[^/]*/child\\.vs: .+"},
    {"blur", "", goodVertex, badFragment,
     "^DRUX error: Error compiling shader blur \\[FS\\]: /tmp/drux_shaders_[^/]*/child\\.fs: .+"},
    {"down", "", goodVertex, fragmentWithoutMain,
     "^DRUX error: Error linking shader down\n/tmp/drux_shaders_[^/]*/child\\.vs, /tmp/drux_shaders_[^/]*/child\\.fs: "
     ".+"},
    // The file error comes before anything is compiled.
    // (The child has a temporary directory of its own.)
    {"ssao", "", badFragment, nullptr, "^DRUX error: error opening file: /tmp/drux_shaders_[^/]*/missing\\.fs\n$"},
    {"ssao", "", nullptr, goodFragment, "^DRUX error: error opening file: /tmp/drux_shaders_[^/]*/missing\\.vs\n$"},
  };
  for (const FailureCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(loadInChild(c), testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE), c.expected);
  }
}

TEST(ShaderReports, OverlongSourceIsRefusedNotCut)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  clearOverride();
  // Prefix, newline and text fill exactly 9,999 bytes: fits with its zero.
  std::string fits = std::string("void main() { gl_Position = gl_Vertex; }\n");
  // The first line is 41 bytes, so 9999 - 1 - 41 - 3 = 9954 x's are added. The 1 is the newline
  // after the empty prefix, the 3 are the two slashes and the final newline: 41 + 2 + 9954 + 1 =
  // 9998 bytes in the file.
  fits += "//" + std::string(9999 - 1 - fits.size() - 3, 'x') + "\n";
  FailureCase ok = {"fits", "", fits.c_str(), goodFragment, "built\n"};
  // The child exits with 0 whether or not a program came back, so the word on stderr is what
  // proves the build.
  EXPECT_EXIT(
      {
        if (!testOpenGL(16, 16)) exit(3);
        std::string vs = writeFile("fits.vs", ok.vertex);
        std::string fs = writeFile("fits.fs", ok.fragment);
        if (druxLoadProgram(ok.name, vs.c_str(), fs.c_str(), ok.prefix)) fprintf(stderr, "built\n");
        exit(0);
      },
      testing::ExitedWithCode(0), "^built\n$");
  // One byte more: 9,999 in the file and the prefix's newline make 10,000, which leaves no room
  // for the closing zero in 10,000 bytes.
  std::string tooLong = fits + " ";
  FailureCase over = {"vtfssao", "", goodVertex, tooLong.c_str(), "^DRUX error: Shader source too long: vtfssao \\[FS\\]"};
  EXPECT_EXIT(loadInChild(over), testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE), over.expected);
}

TEST_F(Shaders, OverrideRetriesUntilTheCorrectedSourceBuilds)
{
  std::string vs = writeFile("retry.vs", xplosiveVertex);
  std::string fs = writeFile("retry.fs", goodFragment);
  setOverride();
  // The reports go to stderr; a helper reads them and, after the first
  // link report, replaces the vertex file with a correct one.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fflush(stderr);
  int savedStderr = dup(2);
  dup2(fds[1], 2);
  // Descriptor 2 is now the pipe's one write end. With this copy left open, read would not report
  // the end of the stream and the join below would hang.
  close(fds[1]);
  std::string seen;
  // Reading has to go on while the main thread loads: a full pipe would block the writer. The main
  // thread looks at the collected text after the join, so it needs no lock.
  std::thread reader([&] {
    char buf[4096];
    bool fixed = false;
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0) {
      seen.append(buf, (size_t)n);
      // Waiting for the link report, which follows the compile report, means both are in the text
      // before the source is corrected. The flag keeps later reads from replacing the file again.
      if (!fixed && seen.find("Error linking shader vtfssao2") != std::string::npos) {
        std::string tmp = tempDir() + "/retry.vs.new";
        FILE *f = fopen(tmp.c_str(), "wb");
        fputs(goodVertex, f);
        fclose(f);
        rename(tmp.c_str(), vs.c_str());   // whole file at once
        fixed = true;
      }
    }
  });
  GLhandleARB program = druxLoadProgram("vtfssao2", vs.c_str(), fs.c_str(), "#define XPLOSIVE");
  fflush(stderr);
  dup2(savedStderr, 2);   // closes the pipe's last write end: the reader ends
  close(savedStderr);
  reader.join();
  close(fds[0]);
  EXPECT_NE(program, 0u);
  size_t compile = seen.find("DRUX error: Error compiling shader vtfssao2 [VS]: ");
  size_t link = seen.find("DRUX error: Error linking shader vtfssao2\n");
  ASSERT_NE(compile, std::string::npos) << seen.substr(0, 500);
  ASSERT_NE(link, std::string::npos);
  EXPECT_LT(compile, link);
  // The program handed back must hold the corrected text, read from the file again, with the same
  // prefix line in front.
  EXPECT_EQ(attachedSource(program, GL_VERTEX_SHADER_ARB), std::string("#define XPLOSIVE\n") + goodVertex);
}

TEST_F(Shaders, BindSamplerPointsTheUniformAtTheUnit)
{
  // Both samplers contribute to the colour. A uniform that does not affect the output may be
  // dropped by the linker, and its location would then read as -1.
  const char *fragment =
      "uniform sampler2D coltex;\n"
      "uniform sampler3D noise3d;\n"
      "void main() { gl_FragColor = texture2D(coltex, vec2(0.5)) + texture3D(noise3d, vec3(0.5)); }\n";
  GLhandleARB program = druxBuildProgram("sampler", goodVertex, fragment, "");
  ASSERT_NE(program, 0u);
  GLuint tex[2];
  glGenTextures(2, tex);
  glUseProgramObjectARB(program);
  GLint value = -1, active = 0, client = 0, bound = 0, mode = 0;

  // Sets up what the bind has to change: the texture matrix is the current mode, unit 2 has a
  // shifted texture matrix, and unit 0 is active instead of unit 2.
  glMatrixMode(GL_TEXTURE);
  glActiveTextureARB(GL_TEXTURE2_ARB);
  glTranslatef(1, 0, 0);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  druxBindSampler(program, "coltex", tex[0], 2, GL_TEXTURE_2D, TEX_NEAREST);
  glGetUniformivARB(program, glGetUniformLocationARB(program, "coltex"), &value);
  EXPECT_EQ(value, 2);
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &client);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(active, GL_TEXTURE2_ARB);
  EXPECT_EQ(client, GL_TEXTURE2_ARB);
  EXPECT_EQ(bound, (GLint)tex[0]);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  EXPECT_EQ(filter, GL_NEAREST);
  GLfloat m[16];
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  // Element 12 is the x translation of a column-major matrix: the 1 set on unit 2 above must be
  // gone.
  EXPECT_EQ(m[12], 0.0f);

  // Unit 8 is not a unit: bound on unit 0, the sampler still says 8.
  druxBindSampler(program, "noise3d", tex[1], 8, GL_TEXTURE_3D, 0);
  glGetUniformivARB(program, glGetUniformLocationARB(program, "noise3d"), &value);
  EXPECT_EQ(value, 8);
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  glGetIntegerv(GL_TEXTURE_BINDING_3D, &bound);
  EXPECT_EQ(active, GL_TEXTURE0_ARB);
  EXPECT_EQ(bound, (GLint)tex[1]);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_3D));
  glUseProgramObjectARB(0);
  glDeleteTextures(2, tex);
}

}  // namespace
