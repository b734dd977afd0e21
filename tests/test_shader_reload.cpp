// Shader reload of the editing build on a real context: the program table
// built from a copy of data/, its files rewritten, broken, shared and
// deleted under the watch, and the report drawn over a picture. Times are
// passed to the poll and file stamps set explicitly, so nothing waits.
#include <gtest/gtest.h>
#include <fcntl.h>      // AT_FDCWD
#include <stdio.h>
#include <sys/stat.h>   // utimensat
#include <unistd.h>
#include <filesystem>   // the temporary copy of data/
#include <set>
#include <string>
#include <vector>
#include "drux_core.h"
#include "drux_font.h"
#include "drux_gl.h"
#include "drux_state.h"
#include "edit_report.h"
#include "font_map.h"
#include "gl_context.h"
#include "programs.h"
#include "resources.h"   // demoFont
#include "shader_watch.h"

namespace fs = std::filesystem;

namespace {

const int W = 640, H = 360;

const char *const colourA = "vec4(0.2, 0.6, 1.0, 1.0)";
const char *const colourB = "vec4(1.0, 0.4, 0.0, 1.0)";
const unsigned char rgbA[3] = {51, 153, 255};
const unsigned char rgbB[3] = {255, 102, 0};

std::string constantFragment(const char *colour)
{
  return std::string("varying vec2 uv;\nvoid main() { gl_FragColor = ") + colour + "; }\n";
}

struct Reload : testing::Test {
  static std::string home, copy;
  static double clock;

  static void SetUpTestSuite()
  {
    ASSERT_TRUE(testOpenGL(W, H));
    druxLoadingDone = 1;
    char pattern[] = "/tmp/quenzal_reload_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    copy = pattern;
    std::error_code e;
    home = fs::current_path(e).string();
    fs::create_directory(copy + "/data", e);
    ASSERT_FALSE(e);
    ASSERT_EQ(chdir(copy.c_str()), 0);
    copyData();
    demoFont = druxCreateFont("data/afont.jpg", "data/afont_a.jpg", fontCharMap);
  }

  static void TearDownTestSuite()
  {
    if (!home.empty() && chdir(home.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << home;
    std::error_code e;
    if (!copy.empty()) fs::remove_all(copy, e);
  }

  // The repository's shaders and font, each with a new stamp.
  static void copyData(void)
  {
    std::error_code e;
    for (const auto &entry : fs::directory_iterator(std::string(QZ_SOURCE_DIR) + "/data", e)) {
      std::string ext = entry.path().extension().string();
      std::string name = entry.path().filename().string();
      if (ext != ".vs" && ext != ".fs" && name.rfind("afont", 0) != 0) continue;
      fs::copy_file(entry.path(), "data/" + name, fs::copy_options::overwrite_existing, e);
      ASSERT_FALSE(e) << name;
      stampNext(("data/" + name).c_str());
    }
    ASSERT_FALSE(e);
  }

  // Every test starts from the repository's files, a freshly loaded table
  // and a watch that has looked once.
  void SetUp() override
  {
    copyData();
    loadPrograms();
    shaderWatchStart();
    shaderWatchPoll(clock);
    ASSERT_EQ(shaderWatchReport(), nullptr);
  }

  // A modification time of its own for every write: a coarse file-system
  // clock could give two quick writes the same one.
  static void stampNext(const char *path)
  {
    static long long tick = 1700000000;
    tick += 3;
    struct timespec times[2] = {{(time_t)tick, 0}, {(time_t)tick, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0) << path;
  }

  // Writes the file in place or, as many editors save, beside it and
  // renamed over it.
  static void write(const char *path, const std::string &text, bool byRename = false)
  {
    std::string target = byRename ? std::string(path) + ".new" : path;
    FILE *f = fopen(target.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    stampNext(target.c_str());
    if (byRename) {
      ASSERT_EQ(rename(target.c_str(), path), 0);
    }
  }

  static std::string read(const char *path)
  {
    std::string text;
    FILE *f = fopen(path, "rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
    fclose(f);
    return text;
  }

  // The next poll a second after the last one.
  static void poll(void)
  {
    clock += 1.0;
    shaderWatchPoll(clock);
  }

  static std::string report(void)
  {
    const char *r = shaderWatchReport();
    return r ? r : "(null)";
  }
};

std::string Reload::home, Reload::copy;
double Reload::clock = 100.0;

// The centre pixel of a full-screen quad drawn with the program.
void drawnColour(GLhandleARB program, unsigned char rgb[3])
{
  druxReset(&druxBlack);
  druxState2D(0);
  glUseProgramObjectARB(program);
  druxQuad();
  glUseProgramObjectARB(0);
  unsigned char p[4];
  testReadPixels(W / 2, H / 2, 1, 1, p);
  for (int i = 0; i < 3; i++) rgb[i] = p[i];
}

void expectColour(GLhandleARB program, const unsigned char want[3])
{
  unsigned char got[3];
  drawnColour(program, got);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(got[i], want[i], 1) << "channel " << i;
}

// A report as printed: ending with a newline.
std::string lined(const std::string &text) { return text.empty() || text.back() != '\n' ? text + "\n" : text; }

int exists(GLhandleARB handle)
{
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint type = 0;
  glGetObjectParameterivARB(handle, GL_OBJECT_TYPE_ARB, &type);
  return glGetError() == GL_NO_ERROR;
}

// Every shader and program object alive, up to well past the newest name.
std::set<GLhandleARB> liveObjects(void)
{
  GLhandleARB probe = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
  glDeleteObjectARB(probe);
  std::set<GLhandleARB> live;
  for (GLhandleARB h = 1; h < probe + 64; h++)
    if (exists(h)) live.insert(h);
  return live;
}

std::vector<GLhandleARB> slots(void)
{
  int count = 0;
  const ProgramRow *rows = programRows(&count);
  std::vector<GLhandleARB> handles;
  for (int i = 0; i < count; i++) handles.push_back(*rows[i].slot);
  return handles;
}

std::string longFragment(void) { return constantFragment(colourA) + "//" + std::string(10000, 'x') + "\n"; }

struct Damage {
  const char *what;
  const char *file;     // rewritten, or deleted when text is null
  std::string text;
  const char *report;   // the whole report, as an extended regular expression
  bool fixByRename;     // how the good save after it is made
};

// A failed build keeps the running program, reports once, leaves no object
// behind; the next good save replaces the program and clears the report.
TEST_F(Reload, FailedBuildKeepsTheProgramUntilAGoodSave)
{
  const Damage damages[] = {
    {"syntax error in the fragment file", "data/blur.fs", "void main() { gl_FragColor = vec4(1.0 }\n",
     "Error compiling shader blur \\[FS\\]: data/blur\\.fs: [0-9]+:[0-9]+\\([0-9]+\\): .*error.*", false},
    {"syntax error in the vertex file", "data/blur.vs", "void main() { gl_Position = ftransform() }\n",
     "Error compiling shader blur \\[VS\\]: data/blur\\.vs: [0-9]+:[0-9]+\\([0-9]+\\): .*error.*", true},
    {"no main in the fragment file", "data/blur.fs", "vec4 colour() { return vec4(1.0); }\n",
     "Error linking shader blur\ndata/blur\\.vs, data/blur\\.fs: .+", false},
    {"fragment file too long", "data/blur.fs", longFragment(),
     "Shader source too long: blur \\[FS\\] \\(at most 9999 bytes\\)", false},
    {"fragment file deleted (a save by rename, caught between)", "data/blur.fs", std::string(),
     "error opening file: data/blur\\.fs", true},
  };
  for (const Damage &d : damages) {
    SCOPED_TRACE(d.what);
    std::string goodVertex = read("data/blur.vs");
    write("data/blur.fs", constantFragment(colourA));
    poll();
    ASSERT_EQ(report(), "(null)");
    GLhandleARB running = blurProgram;
    expectColour(running, rgbA);
    std::vector<GLhandleARB> before = slots();
    std::set<GLhandleARB> live = liveObjects();

    testing::internal::CaptureStderr();
    if (d.text.empty())
      ASSERT_EQ(unlink(d.file), 0);
    else
      write(d.file, d.text);
    poll();
    std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(blurProgram, running);
    EXPECT_EQ(slots(), before);
    expectColour(blurProgram, rgbA);
    EXPECT_TRUE(testing::internal::RE::FullMatch(report(), testing::internal::RE(d.report))) << report();
    EXPECT_EQ(printed, lined(report()));
    EXPECT_EQ(liveObjects(), live) << "the failed build left objects behind";

    // Unchanged files: no second build, no second message, same report.
    std::string kept = report();
    testing::internal::CaptureStderr();
    poll();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(report(), kept);

    if (std::string(d.file) == "data/blur.vs") write("data/blur.vs", goodVertex, d.fixByRename);
    write("data/blur.fs", constantFragment(colourB), d.fixByRename);
    poll();
    EXPECT_EQ(report(), "(null)");
    EXPECT_NE(blurProgram, running);
    expectColour(blurProgram, rgbB);
    EXPECT_FALSE(exists(running)) << "the replaced program was not deleted";
  }
}

TEST_F(Reload, ReplacedProgramTakesItsShadersAlong)
{
  GLhandleARB old = ssaoProgram;
  GLhandleARB shaders[4];
  GLsizei count = 0;
  glGetAttachedObjectsARB(old, 4, &count, shaders);
  ASSERT_EQ(count, 2);
  write("data/ssao.fs", read("data/ssao.fs"));
  poll();
  ASSERT_NE(ssaoProgram, old);
  EXPECT_FALSE(exists(old));
  for (GLsizei i = 0; i < count; i++) EXPECT_FALSE(exists(shaders[i])) << "shader " << i;
}

// A file rebuilds exactly the programs made from it, every variant too.
TEST_F(Reload, FileRebuildsEveryProgramMadeFromItAndNoOther)
{
  struct Uses {
    const char *file;
    std::vector<GLhandleARB *> programs;
  };
  const Uses table[] = {
    {"data/logoshader.fs", {&logoProgram, &logoSolidProgram}},
    {"data/logoshader.vs", {&logoProgram, &logoSolidProgram}},
    {"data/basicmrt.vs", {&basicProgram, &basicTunkkiProgram}},
    {"data/vtfssao.fs", {&vtfProgram, &vtfXplosiveProgram}},
    {"data/ssaocombine2.fs", {&ssaoCombineProgram}},
    {"data/ssaocombine.vs", {&ssaoCombineProgram}},
    {"data/glow.vs", {&glowProgram}},
  };
  int count = 0;
  const ProgramRow *rows = programRows(&count);
  ASSERT_EQ(count, 12);
  for (const Uses &u : table) {
    SCOPED_TRACE(u.file);
    std::vector<GLhandleARB> before = slots();
    write(u.file, read(u.file));   // the same text, saved again
    poll();
    EXPECT_EQ(report(), "(null)");
    for (int i = 0; i < count; i++) {
      bool uses = false;
      for (GLhandleARB *p : u.programs) uses = uses || p == rows[i].slot;
      if (uses)
        EXPECT_NE(*rows[i].slot, before[(size_t)i]) << rows[i].name << " was not rebuilt";
      else
        EXPECT_EQ(*rows[i].slot, before[(size_t)i]) << rows[i].name << " was rebuilt";
    }
  }
}

TEST_F(Reload, SharedFileKeepsItsVariantsApart)
{
  write("data/logoshader.fs",
        "void main() {\n#ifdef SOLID\n  gl_FragColor = " + std::string(colourB) + ";\n#else\n  gl_FragColor = " +
            colourA + ";\n#endif\n}\n");
  poll();
  ASSERT_EQ(report(), "(null)");
  expectColour(logoProgram, rgbA);
  expectColour(logoSolidProgram, rgbB);

  GLhandleARB plain = logoProgram, solid = logoSolidProgram;
  testing::internal::CaptureStderr();
  write("data/logoshader.fs", "void main() { gl_FragColor = vec4(1.0 }\n");
  poll();
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(logoProgram, plain);
  EXPECT_EQ(logoSolidProgram, solid);
  // Both builds failed: both reports, in table order, each printed once.
  std::string r = report();
  size_t first = r.find("Error compiling shader logoshader [FS]: data/logoshader.fs: ");
  size_t second = r.find("Error compiling shader logoshader2 [FS]: data/logoshader.fs: ");
  ASSERT_NE(first, std::string::npos) << r;
  ASSERT_NE(second, std::string::npos) << r;
  EXPECT_LT(first, second);
  EXPECT_EQ(printed, lined(r));
  expectColour(logoProgram, rgbA);
  expectColour(logoSolidProgram, rgbB);
}

// The files are looked at once a second of the caller's clock at most.
TEST_F(Reload, PollsLessThanASecondApartDoNotLook)
{
  struct Gap {
    double after;
    bool looks;
  };
  const Gap gaps[] = {{0.5, false}, {0.999, false}, {1.0, true}, {-3.0, true}};
  for (const Gap &g : gaps) {
    SCOPED_TRACE(g.after);
    GLhandleARB running = blurProgram;
    write("data/blur.fs", "not glsl\n");
    testing::internal::CaptureStderr();
    shaderWatchPoll(clock + g.after);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(blurProgram, running);
    EXPECT_EQ(shaderWatchReport() != nullptr, g.looks) << report();
    EXPECT_EQ(!printed.empty(), g.looks);
    // Back to a good file, seen by a poll well after both.
    clock += 10.0;
    write("data/blur.fs", constantFragment(colourA));
    shaderWatchPoll(clock);
    EXPECT_EQ(report(), "(null)");
  }
}

// The report over a grey picture, read back whole.
struct Picture {
  std::vector<unsigned char> rgba = std::vector<unsigned char>((size_t)W * H * 4);
  const unsigned char *at(int x, int y) const { return &rgba[((size_t)y * W + (size_t)x) * 4]; }
  bool grey(int x, int y) const { return at(x, y)[0] == 128 && at(x, y)[1] == 128 && at(x, y)[2] == 128; }
  // Rows from the top whose rightmost pixel the band darkened.
  int bandRows(void) const
  {
    int rows = 0;
    for (int y = H - 1; y >= 0 && at(W - 1, y)[0] < 64; y--) rows++;
    return rows;
  }
};

Picture drawReport(const char *text)
{
  druxReset(nullptr);
  glClearColor(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  editReportDraw(text);
  Picture p;
  testReadPixels(0, 0, W, H, p.rgba.data());
  return p;
}

std::string lines(int n)
{
  std::string text;
  for (int i = 0; i < n; i++) text += "line\n";
  return text;
}

TEST_F(Reload, ReportDrawsInABandAtTheTopOnly)
{
  const char *text = "Error compiling shader blur [FS]: data/blur.fs: 0:1(32): error: syntax error, unexpected '}'";
  Picture p = drawReport(text);
  int band = p.bandRows();
  EXPECT_GT(band, 10);
  EXPECT_LT(band, H / 3);
  int ink = 0;
  for (int y = H - band; y < H; y++)
    for (int x = 0; x < W; x++) ink += p.at(x, y)[0] > 100;
  EXPECT_GT(ink, 200) << "no text in the band";
  for (int y = 0; y < H - band; y++)
    for (int x = 0; x < W; x++) ASSERT_TRUE(p.grey(x, y)) << "changed below the band at " << x << "," << y;

  // Nothing to report, nothing drawn.
  for (const char *none : {(const char *)nullptr, ""}) {
    Picture q = drawReport(none);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) ASSERT_TRUE(q.grey(x, y)) << (none ? "empty" : "null") << " drew at " << x << "," << y;
  }
}

TEST_F(Reload, ReportTextIsLowerCasedAndWrappedToAFixedNumberOfLines)
{
  // Upper case as the font's lower case; a missing mark as a similar one.
  EXPECT_EQ(drawReport("ERROR Linking `x'").rgba, drawReport("error linking 'x'").rgba);
  // A word that does not fit goes whole onto the next line.
  std::string word(35, 'w');
  EXPECT_EQ(drawReport((word + " " + word).c_str()).rgba, drawReport((word + "\n" + word).c_str()).rgba);

  struct Height {
    std::string text;
    int lines;
  };
  const Height heights[] = {
    {lines(40), EDIT_REPORT_LINES},
    {"an empty line\n\nstill counts", 3},
    // Words wrap whole: one of 35 w fits the 640 pixels, two do not.
    {std::string(35, 'w') + " " + std::string(35, 'w') + " " + std::string(35, 'w'), 3},
    {std::string(2000, 'm'), EDIT_REPORT_LINES},
  };
  // The band grows by a line's height a line.
  int one = drawReport(lines(1).c_str()).bandRows(), three = drawReport(lines(3).c_str()).bandRows();
  EXPECT_GT(three - one, 2 * 8);
  EXPECT_GT(drawReport(lines(EDIT_REPORT_LINES).c_str()).bandRows() - three, (EDIT_REPORT_LINES - 3) * 8);
  for (const Height &h : heights) {
    SCOPED_TRACE(h.text.substr(0, 20));
    Picture p = drawReport(h.text.c_str());
    EXPECT_EQ(p.bandRows(), drawReport(lines(h.lines).c_str()).bandRows());
    // No ink reaches the right edge: the lines were cut to fit.
    for (int y = H - p.bandRows(); y < H; y++)
      for (int x = W - 4; x < W; x++) ASSERT_LT(p.at(x, y)[0], 64) << x << "," << y;
  }
}

// The GL state the frame left is the state after the report.
struct StateSnapshot {
  std::vector<int> ints;
  std::vector<float> floats;
  bool operator==(const StateSnapshot &o) const { return ints == o.ints && floats == o.floats; }
};

StateSnapshot snapshot(void)
{
  static const GLenum enables[] = {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_CULL_FACE,
                                   GL_TEXTURE_2D, GL_STENCIL_TEST, GL_LIGHTING, GL_FOG};
  static const GLenum ints[] = {GL_BLEND_SRC, GL_BLEND_DST, GL_ACTIVE_TEXTURE_ARB, GL_CLIENT_ACTIVE_TEXTURE_ARB,
                                GL_CURRENT_PROGRAM, GL_MATRIX_MODE, GL_TEXTURE_BINDING_2D, GL_DEPTH_WRITEMASK,
                                GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH, GL_TEXTURE_STACK_DEPTH,
                                GL_ATTRIB_STACK_DEPTH, GL_ALPHA_TEST_FUNC, GL_DEPTH_FUNC};
  StateSnapshot s;
  for (GLenum e : enables) s.ints.push_back(glIsEnabled(e));
  for (GLenum e : ints) s.ints.push_back(testGetInt(e));
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  s.ints.insert(s.ints.end(), v, v + 4);
  glGetIntegerv(GL_SCISSOR_BOX, v);
  s.ints.insert(s.ints.end(), v, v + 4);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  s.ints.insert(s.ints.end(), mask, mask + 4);
  static const GLenum matrices[] = {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX, GL_CURRENT_COLOR};
  for (GLenum e : matrices) {
    GLfloat m[16] = {};
    glGetFloatv(e, m);
    s.floats.insert(s.floats.end(), m, m + 16);
  }
  // Unit 0's texture matrix too: the font is drawn there.
  GLint unit = testGetInt(GL_ACTIVE_TEXTURE_ARB);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  GLfloat m[16];
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  s.floats.insert(s.floats.end(), m, m + 16);
  s.ints.push_back(glIsEnabled(GL_TEXTURE_2D));
  glActiveTextureARB((GLenum)unit);
  return s;
}

TEST_F(Reload, ReportLeavesTheFramesStateAsItWas)
{
  // As the last pass leaves it, and then some: a program in use, a second
  // unit active with its own texture matrix, blending and a scissor on.
  druxReset(nullptr);
  druxState2D(DRUX_ADD);
  glUseProgramObjectARB(dstruktProgram);
  glActiveTextureARB(GL_TEXTURE1_ARB);
  glClientActiveTextureARB(GL_TEXTURE1_ARB);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, demoFont->texture->name);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glScalef(2.0f, 3.0f, 1.0f);
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(0.25f, 0.0f, 0.0f);
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 2, 300, 200);
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  StateSnapshot before = snapshot();
  editReportDraw("Error linking shader blur\ndata/blur.vs, data/blur.fs: error: no main");
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  StateSnapshot after = snapshot();
  EXPECT_EQ(after.ints, before.ints);
  EXPECT_EQ(after.floats, before.floats);
  glUseProgramObjectARB(0);
  druxReset(nullptr);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

}  // namespace
