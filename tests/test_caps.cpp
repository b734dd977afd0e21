// Capability checks: the extension word matcher, the full check chain on
// the real driver, and each refusal message (a child process sees a driver
// that lacks one thing).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <dlfcn.h>      // the real GL and SDL functions behind the test doubles
#include <sys/mman.h>   // guard page behind the extension string
#include <unistd.h>
#include <string>
#include "override.h"
#include "drux_core.h"
#include "drux_ext.h"
#include "drux_gl.h"
#include "drux_target.h"
#include "drux_window.h"
#include "gl_context.h"

namespace {

struct MatchCase {
  const char *list;
  const char *name;
  int expected;
};

TEST(HasExtension, MatchesWholeWordsOnly)
{
  const MatchCase cases[] = {
    {"GL_ARB_shadow_ambient GL_ARB_depth_texture", "GL_ARB_shadow", 0},   // longer word, same start
    {"GL_ARB_shadow_ambient GL_ARB_shadow", "GL_ARB_shadow", 1},
    {"GL_ARB_shadow", "GL_ARB_shadow", 1},                                 // no trailing space
    {"GL_ARB_shadow ", "GL_ARB_shadow", 1},
    {"GL_ARB_shad", "GL_ARB_shadow", 0},                                   // string ends inside the name
    {"XGL_ARB_shadow", "GL_ARB_shadow", 0},
    {"gl_arb_shadow", "GL_ARB_shadow", 0},                                 // case-sensitive
    {"GL_A GL_B  GL_C", "GL_C", 1},                                        // empty word between spaces
    {"GL_A  GL_B", "", 0},                                                 // an empty name is never present
    {"", "GL_ARB_shadow", 0},
    {nullptr, "GL_ARB_shadow", 0},
    {"GL_ARB_shadow", nullptr, 0},
  };
  for (const MatchCase &c : cases)
    EXPECT_EQ(druxHasExtensionIn(c.list, c.name), c.expected)
        << "list \"" << (c.list ? c.list : "(null)") << "\" name \"" << (c.name ? c.name : "(null)") << "\"";
}

TEST(HasExtension, NeverReadsPastTheEnd)
{
  // The string's terminator is the last byte before an inaccessible page.
  long page = sysconf(_SC_PAGESIZE);
  char *mem = (char *)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  ASSERT_EQ(mprotect(mem + page, page, PROT_NONE), 0);
  const char *lists[] = {"GL_ARB_multitexture GL_ARB_sha", "GL_ARB_shadow", "GL_ARB_shadow_ambient", "x", ""};
  for (const char *list : lists) {
    char *s = mem + page - (strlen(list) + 1);
    memcpy(s, list, strlen(list) + 1);
    EXPECT_EQ(druxHasExtensionIn(s, "GL_ARB_shadow"), strcmp(list, "GL_ARB_shadow") == 0) << list;
    EXPECT_EQ(druxHasExtensionIn(s, "GL_ARB_shadow_ambient_and_more"), 0) << list;
  }
  munmap(mem, 2 * page);
}

// Runs the start-up checks in their order, the final window between them
// as the set-up opens it.
void runAllChecks(void)
{
  druxInitExtensions();
  druxOpenFinalWindow();
  druxInitFBO();
  druxInitGLSL();
  druxCheckAlpha();
  druxInitPointSprites();
  druxInitVBO();
  druxInitFloatTextures();
}

TEST(Checks, AllPassOnTheDriverAndFetchEntryPoints)
{
  ASSERT_TRUE(testOpenGL(160, 90));
  EXPECT_TRUE(druxHasExtension("GL_ARB_multitexture"));
  EXPECT_FALSE(druxHasExtension("GL_ARB_multi"));
  PlatWindow *before = druxWindow;
  // Start from nothing fetched: the checks must fetch every pointer.
#define CLEAR_PROC(type, name) drux_##name = nullptr;
  DRUX_GL_PROCS_multitexture(CLEAR_PROC) DRUX_GL_PROCS_texture3d(CLEAR_PROC) DRUX_GL_PROCS_fbo(CLEAR_PROC)
  DRUX_GL_PROCS_drawbuffers(CLEAR_PROC) DRUX_GL_PROCS_glsl(CLEAR_PROC) DRUX_GL_PROCS_vbo(CLEAR_PROC)
#undef CLEAR_PROC
  druxTargetStack[0] = nullptr;
  testing::internal::CaptureStderr();
  runAllChecks();
  std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(messages.find("DRUX "), std::string::npos) << messages;
  EXPECT_NE(druxWindow, before);   // the final window replaced the first
  int missing = 0;
#define COUNT_NULL(type, name) missing += drux_##name == nullptr;
  DRUX_GL_PROCS_multitexture(COUNT_NULL) DRUX_GL_PROCS_texture3d(COUNT_NULL) DRUX_GL_PROCS_fbo(COUNT_NULL)
  DRUX_GL_PROCS_drawbuffers(COUNT_NULL) DRUX_GL_PROCS_glsl(COUNT_NULL) DRUX_GL_PROCS_vbo(COUNT_NULL)
#undef COUNT_NULL
  EXPECT_EQ(missing, 0);
  ASSERT_NE(druxTargetStack[0], nullptr);   // check 14 made the screen target
  EXPECT_EQ(druxTargetStack[0]->framebuffer, 0u);
  EXPECT_EQ(druxTargetTop, 0);
}

std::string escapeRegex(const std::string &text)
{
  std::string out;
  for (char c : text) {
    if (strchr("\\^$.|?*+()[]{}", c)) out += '\\';
    out += c;
  }
  return out;
}

// A driver that lacks something: the test executable interposes the GL
// queries and the proc-address lookup (below) and applies this.
struct Fault {
  const char *removed;    // extension dropped from the list
  const char *added;      // extension appended to the list
  const char *nullProc;   // entry point the lookup does not find
  int textureUnits;       // GL_MAX_TEXTURE_UNITS_ARB, -1: the driver's
  int vertexUnits;        // GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB, -1: the driver's
  int badDisplayMode;     // 1: the final window cannot be made
  const char *message;    // the refusal expected
  int drawBuffers = -1;   // GL_MAX_DRAW_BUFFERS_ARB, -1: the driver's
  int alphaBits = -1;     // GL_ALPHA_BITS, -1: the driver's
};

Fault fault = {nullptr, nullptr, nullptr, -1, -1, 0, nullptr};

}  // namespace

extern "C" const GLubyte *glGetString(GLenum name)
{
  static auto real = (const GLubyte *(*)(GLenum))dlsym(RTLD_NEXT, "glGetString");
  const GLubyte *s = real(name);
  if (name != GL_EXTENSIONS || !s || (!fault.removed && !fault.added)) return s;
  static std::string list;
  list.clear();
  std::string all = (const char *)s;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find(' ', pos);
    if (end == std::string::npos) end = all.size();
    std::string word = all.substr(pos, end - pos);
    if (!word.empty() && !(fault.removed && word == fault.removed)) list += (list.empty() ? "" : " ") + word;
    pos = end + 1;
  }
  if (fault.added) list += std::string(" ") + fault.added;   // and no trailing space
  return (const GLubyte *)list.c_str();
}

extern "C" void glGetIntegerv(GLenum name, GLint *value)
{
  static auto real = (void (*)(GLenum, GLint *))dlsym(RTLD_NEXT, "glGetIntegerv");
  real(name, value);
  if (name == GL_MAX_TEXTURE_UNITS_ARB && fault.textureUnits >= 0) *value = fault.textureUnits;
  if (name == GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB && fault.vertexUnits >= 0) *value = fault.vertexUnits;
  if (name == GL_MAX_DRAW_BUFFERS_ARB && fault.drawBuffers >= 0) *value = fault.drawBuffers;
  if (name == GL_ALPHA_BITS && fault.alphaBits >= 0) *value = fault.alphaBits;
}

extern "C" void *SDL_GL_GetProcAddress(const char *name)
{
  static auto real = (void *(*)(const char *))dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress");
  if (fault.nullProc && strcmp(name, fault.nullProc) == 0) return nullptr;
  return real(name);
}

namespace {

const Fault faults[] = {
  {"GL_ARB_multitexture", nullptr, nullptr, -1, -1, 0,
   "Your display adapter does not support the required extension GL_ARB_multitexture!"},
  {"GL_ARB_texture_env_combine", nullptr, nullptr, -1, -1, 0,
   "Your display adapter does not support the required extension  GL_ARB_texture_env_combine!"},
  {nullptr, nullptr, nullptr, 2, -1, 0, "Your display adapter has only 2 multitexturing units, and 4 is needed"},
  {nullptr, nullptr, nullptr, 3, -1, 0, "Your display adapter has only 3 multitexturing units, and 4 is needed"},
  {nullptr, nullptr, nullptr, 0, -1, 0, "Your display adapter has only 0 multitexturing units, and 4 is needed"},
  {nullptr, nullptr, "glMultiTexCoord2fARB", -1, -1, 0, "wglGetProcAddress error on multitexture!"},
  {nullptr, nullptr, "glActiveTextureARB", -1, -1, 0, "wglGetProcAddress error on multitexture!"},
  {nullptr, nullptr, "glClientActiveTextureARB", -1, -1, 0, "wglGetProcAddress error on multitexture!"},
  {nullptr, nullptr, "glMultiTexCoord3fARB", -1, -1, 0, "wglGetProcAddress error on multitexture!"},
  {nullptr, nullptr, "glMultiTexCoord4fARB", -1, -1, 0, "wglGetProcAddress error on multitexture!"},
  {"GL_ARB_depth_texture", nullptr, nullptr, -1, -1, 0, "Your display adapter does not support GL_ARB_depth_texture"},
  {"GL_ARB_shadow", "GL_ARB_shadow_ambient", nullptr, -1, -1, 0,
   "Your display adapter does not support GL_ARB_shadow"},
  {nullptr, nullptr, "glTexImage3D", -1, -1, 0,
   "wglGetProcAddress error on basic opengl 1.2 functions - what the fuck is wrong with your drivers? I need 3d "
   "textures!"},
  {nullptr, nullptr, "glCopyTexSubImage3D", -1, -1, 0,
   "wglGetProcAddress error on basic opengl 3.5 functions - what the fuck is wrong with your drivers? I need 3d "
   "textures!"},
  {nullptr, nullptr, nullptr, -1, -1, 1, "window init failed"},
  {"GL_EXT_framebuffer_object", nullptr, nullptr, -1, -1, 0, "GL_EXT_framebuffer_object not supported, KTHXBYE!"},
  {nullptr, nullptr, "glGenRenderbuffersEXT", -1, -1, 0, "Error procaddessing something related to FBO"},
  {"GL_ARB_draw_buffers", nullptr, nullptr, -1, -1, 0, "GL_ARB_draw_buffers not supported, go fuck yourself"},
  {nullptr, nullptr, nullptr, -1, -1, 0, "Your display adapter has only 1 draw buffers, and 2 is needed", 1},
  {nullptr, nullptr, nullptr, -1, -1, 0, "Failed to initialize 32bpp mode (framebuffer alpha channel is required)",
   -1, 0},
  {nullptr, nullptr, "glLinkProgramARB", -1, -1, 0, "Your hardware doesn't support GLSL, gtfo"},
  {"GL_ARB_point_sprite", nullptr, nullptr, -1, -1, 0,
   "Your GFX card must be from the 90s or made by Intel, since ARB_point_sprite is not supported"},
  {"GL_ARB_vertex_buffer_object", nullptr, nullptr, -1, -1, 0, "VBO not supported, go fuck yourself"},
  {nullptr, nullptr, "glGenBuffersARB", -1, -1, 0, "error getting VBO procaddresses"},
  {nullptr, nullptr, "glBindBufferARB", -1, -1, 0, "error getting VBO procaddresses"},
  {nullptr, nullptr, "glBufferDataARB", -1, -1, 0, "error getting VBO procaddresses"},
  {nullptr, nullptr, "glDeleteBuffersARB", -1, -1, 0, "error getting VBO procaddresses"},
  {"GL_ARB_texture_float", nullptr, nullptr, -1, -1, 0,
   "Seems your gpu is not supporting GL_ARB_texture_float, piss off"},
  {nullptr, nullptr, nullptr, -1, 0, 0, "Your POS card does not support vertex texture fetch, go to hell!"},
};

class MissingCapability : public testing::TestWithParam<Fault> {};

// In the child: the faulty driver, then the checks in order.
void runWith(const Fault &f)
{
  clearOverride();
  if (!testOpenGL(160, 90)) exit(3);
  fault = f;
  if (f.badDisplayMode) druxDisplayMode = 1 << 20;
  runAllChecks();
  exit(2);   // no check refused
}

TEST_P(MissingCapability, RefusesWithItsMessage)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Fault &f = GetParam();
  EXPECT_EXIT(runWith(f), testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE),
              "DRUX error: " + escapeRegex(f.message) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Each, MissingCapability, testing::ValuesIn(faults));

TEST(Checks, ExactMinimumsPass)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Four texture units, two draw buffers, one vertex texture unit and one
  // alpha bit are enough: the child gets through every check (code 2).
  Fault least = {nullptr, nullptr, nullptr, 4, 1, 0, nullptr, 2, 1};
  EXPECT_EXIT(runWith(least), testing::ExitedWithCode(2), "");
}

void runOverriddenWith(const Fault &f)
{
  setOverride("");
  if (!testOpenGL(160, 90)) exit(3);
  fault = f;
  runAllChecks();
  fprintf(stderr, "start-up went on\n");
  exit(0);
}

TEST(Checks, OverrideReportsTheMissingCapabilityAndGoesOn)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Fault f = {"GL_ARB_shadow", nullptr, "glDrawBuffersARB", 3, -1, 0, nullptr};
  EXPECT_EXIT(runOverriddenWith(f), testing::ExitedWithCode(0),
              "has only 3 multitexturing units, and 4 is needed\n.*does not support GL_ARB_shadow\n"
              ".*start-up went on");
}

void checkAlphaOnTargetWithout(void)
{
  clearOverride();
  if (!testOpenGL(64, 64)) exit(3);
  druxLoadingDone = 1;
  druxTargetPush(druxTargetCreateFormat(32, 32, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE));
  druxCheckAlpha();
  exit(2);
}

TEST(Checks, FrameBufferWithoutAlphaIsRefused)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The screen has alpha bits; a target without alpha stands in for a
  // 24-bit frame buffer.
  ASSERT_TRUE(testOpenGL(64, 64));
  testing::internal::CaptureStderr();
  druxCheckAlpha();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EXIT(checkAlphaOnTargetWithout(), testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE),
              escapeRegex("DRUX error: Failed to initialize 32bpp mode (framebuffer alpha channel is required)"));
}

}  // namespace
