// GLSL programs from a vertex and a fragment file, each optionally preceded
// by one prefix line (a #define choosing a variant), and sampler binding.
// One build path for both callers: failures go to a druxReport, and a null
// report is the fatal box at once (drux_report.h), so the start-up loader
// and the editing build's reload say the same words.
#include <stdio.h>    // snprintf
#include <stdlib.h>
#include <string.h>
#include "drux_report.h"   // the failures of a build that must not end the process
#include "drux_shader.h"
#include "drux_texture.h"

// Composed text of each stage, and the two info-log buffers; reused by
// every build.
enum { COMPOSE_SIZE = 10000, LOG_SIZE = 1024 };
static struct {
  char composedVertex[COMPOSE_SIZE];
  char composedFragment[COMPOSE_SIZE];
  char compileLog[LOG_SIZE];
  char linkLog[LOG_SIZE];
  // The files of the program being loaded (null otherwise), so a report
  // names the file to fix and not only the program.
  const char *vertexPath, *fragmentPath;
} state;

// The entry points exist unless the GLSL check failed under the override;
// nothing can be built then.
static int glslReady(void)
{
  return glCreateShaderObjectARB && glShaderSourceARB && glCompileShaderARB && glGetObjectParameterivARB &&
         glGetInfoLogARB && glCreateProgramObjectARB && glAttachObjectARB && glLinkProgramARB;
}

// A build with a report stops at its first failure; the fatal path goes on
// as it always has (only the override gets past a box).
static int stopped(const druxReport *report) { return report && report->fatals > 0; }

static GLhandleARB compileStage(druxReport *report, GLenum type, const char *programName, const char *source)
{
  GLhandleARB shader = glCreateShaderObjectARB(type);
  glShaderSourceARB(shader, 1, &source, nullptr);
  glCompileShaderARB(shader);
  GLint compiled = 0;
  glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
  if (!compiled) {
    state.compileLog[0] = 0;
    glGetInfoLogARB(shader, LOG_SIZE, nullptr, state.compileLog);
    int vertex = type == GL_VERTEX_SHADER_ARB;
    const char *path = vertex ? state.vertexPath : state.fragmentPath;
    if (path)
      druxReportFatalf(report, "Error compiling shader %s [%s]: %s: %s", programName, vertex ? "VS" : "FS", path,
                       state.compileLog);
    else
      druxReportFatalf(report, "Error compiling shader %s [%s]: %s", programName, vertex ? "VS" : "FS",
                       state.compileLog);
  }
  return shader;
}

GLhandleARB druxCompileShader(GLenum type, const char *programName, const char *source)
{
  if (!glslReady()) return 0;
  return compileStage(nullptr, type, programName, source);
}

// prefix, newline, text into a composition buffer; 0 when it would not fit.
static int compose(char *buffer, const char *prefix, const char *text)
{
  int n = snprintf(buffer, COMPOSE_SIZE, "%s\n%s", prefix ? prefix : "", text ? text : "");
  return n >= 0 && n < COMPOSE_SIZE;
}

// Compiles a stage into the program. With a report the shader is only
// flagged for deletion once attached, so it goes with the program.
static void attachStage(druxReport *report, GLhandleARB program, GLenum type, const char *name, const char *source)
{
  GLhandleARB shader = compileStage(report, type, name, source);
  glAttachObjectARB(program, shader);
  if (report) glDeleteObjectARB(shader);
}

static GLhandleARB buildProgram(druxReport *report, const char *name, const char *vertexText,
                                const char *fragmentText, const char *prefix)
{
  // A stage that does not fit its buffer is refused before anything is
  // created, rather than cut short.
  if (!compose(state.composedVertex, prefix, vertexText)) {
    druxReportFatalf(report, "Shader source too long: %s [VS] (at most %d bytes)", name, COMPOSE_SIZE - 1);
    return 0;
  }
  if (!compose(state.composedFragment, prefix, fragmentText)) {
    druxReportFatalf(report, "Shader source too long: %s [FS] (at most %d bytes)", name, COMPOSE_SIZE - 1);
    return 0;
  }
  GLhandleARB program = glCreateProgramObjectARB();
  attachStage(report, program, GL_VERTEX_SHADER_ARB, name, state.composedVertex);
  if (!stopped(report)) attachStage(report, program, GL_FRAGMENT_SHADER_ARB, name, state.composedFragment);
  GLint linked = 0;
  if (!stopped(report)) {
    glLinkProgramARB(program);
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
  }
  if (linked) return program;
  if (!stopped(report)) {
    state.linkLog[0] = 0;
    glGetInfoLogARB(program, LOG_SIZE, nullptr, state.linkLog);
    if (state.vertexPath && state.fragmentPath)
      druxReportFatalf(report, "Error linking shader %s\n%s, %s: %s", name, state.vertexPath, state.fragmentPath,
                       state.linkLog);
    else
      druxReportFatalf(report, "Error linking shader %s\n%s", name, state.linkLog);
  }
  // The fatal path has never freed a refused program (only the override
  // gets here); a reload makes many and must not keep them.
  if (report) glDeleteObjectARB(program);
  return 0;
}

GLhandleARB druxBuildProgram(const char *name, const char *vertexText, const char *fragmentText, const char *prefix)
{
  if (!glslReady()) return 0;
  return buildProgram(nullptr, name, vertexText, fragmentText, prefix);
}

// The file as text with a terminating zero. The copy is sized by what was
// actually read, so a file that changes between size and read cannot
// overrun it.
static char *readSource(druxReport *report, const char *path)
{
  int size = 0;
  unsigned char *contents = druxReportReadFile(report, path, &size);
  if (!contents) return nullptr;
  char *text = (char *)druxReportMalloc(report, (size_t)size + 1);
  if (text) {
    memcpy(text, contents, (size_t)size);
    text[size] = 0;
  }
  free(contents);
  return text;
}

// Both files read and built once.
static GLhandleARB loadOnce(druxReport *report, const char *name, const char *vertexFile, const char *fragmentFile,
                            const char *prefix)
{
  char *vertexText = readSource(report, vertexFile);
  char *fragmentText = readSource(report, fragmentFile);
  GLhandleARB program = 0;
  state.vertexPath = vertexFile;
  state.fragmentPath = fragmentFile;
  if (vertexText && fragmentText && glslReady() && !stopped(report))
    program = buildProgram(report, name, vertexText, fragmentText, prefix);
  state.vertexPath = state.fragmentPath = nullptr;
  free(vertexText);
  free(fragmentText);
  return program;
}

GLhandleARB druxLoadProgram(const char *name, const char *vertexFile, const char *fragmentFile, const char *prefix)
{
  // Every attempt reads both files again, so a source corrected on disk is
  // picked up; without the override the first report has already ended
  // the process.
  for (;;) {
    GLhandleARB program = loadOnce(nullptr, name, vertexFile, fragmentFile, prefix);
    if (program || !glslReady()) return program;
  }
}

// The report's fatal texts, one a line, into out (cut to room bytes).
static void reportText(const druxReport *report, char *out, size_t room)
{
  size_t used = 0;
  for (size_t at = 0; at < report->used;) {
    char kind = report->entries[at];
    const char *text = report->entries + at + 1;
    at += strlen(text) + 2;
    if (kind != 'F' || used + 1 >= room) continue;
    int n = snprintf(out + used, room - used, "%s%s", used ? "\n" : "", text);
    if (n < 0) break;
    used += (size_t)n < room - used ? (size_t)n : room - used - 1;
  }
  if (report->lost && used + 1 < room) snprintf(out + used, room - used, "%smalloc fail", used ? "\n" : "");
}

GLhandleARB druxTryLoadProgram(const char *name, const char *vertexPath, const char *fragmentPath, const char *prefix,
                               char *report, size_t room)
{
  if (report && room) report[0] = 0;
  if (!glslReady()) {
    if (report && room) snprintf(report, room, "Shader %s not built: no GLSL on this driver", name);
    return 0;
  }
  druxReport failures = {};
  GLhandleARB program = loadOnce(&failures, name, vertexPath, fragmentPath, prefix);
  if (report && room) reportText(&failures, report, room);
  druxReportFree(&failures);
  return program;
}

void druxBindSampler(GLhandleARB program, const char *uniform, GLuint texture, int unit, GLenum target, unsigned flags)
{
  if (glGetUniformLocationARB && glUniform1iARB) glUniform1iARB(glGetUniformLocationARB(program, uniform), unit);
  GLenum unitEnum = (unit >= 1 && unit <= 7) ? GL_TEXTURE0_ARB + unit : GL_TEXTURE0_ARB;
  if (glClientActiveTextureARB) glClientActiveTextureARB(unitEnum);
  if (glActiveTextureARB) glActiveTextureARB(unitEnum);
  glEnable(target);
  glBindTexture(target, texture);
  druxTexParameters(flags);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}
