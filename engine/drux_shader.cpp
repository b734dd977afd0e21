// GLSL programs from a vertex and a fragment file, each optionally preceded
// by one prefix line (a #define choosing a variant), and sampler binding.
#include <stdio.h>    // snprintf
#include <stdlib.h>
#include <string.h>
#include "drux_core.h"
#include "drux_file.h"
#include "drux_shader.h"
#include "drux_texture.h"

// Composed text of each stage, and the two info-log buffers; reused by
// every build.
enum { COMPOSE_SIZE = 10000, LOG_SIZE = 1024 };
static char composedVertex[COMPOSE_SIZE];
static char composedFragment[COMPOSE_SIZE];
static char compileLog[LOG_SIZE];
static char linkLog[LOG_SIZE];
// The files of the program druxLoadProgram is building (null otherwise), so
// a report names the file to fix and not only the program.
static const char *vertexPath, *fragmentPath;

// The entry points exist unless the GLSL check failed under the override;
// nothing can be built then.
static int glslReady(void)
{
  return glCreateShaderObjectARB && glShaderSourceARB && glCompileShaderARB && glGetObjectParameterivARB &&
         glGetInfoLogARB && glCreateProgramObjectARB && glAttachObjectARB && glLinkProgramARB;
}

GLhandleARB druxCompileShader(GLenum type, const char *programName, const char *source)
{
  if (!glslReady()) return 0;
  GLhandleARB shader = glCreateShaderObjectARB(type);
  glShaderSourceARB(shader, 1, &source, nullptr);
  glCompileShaderARB(shader);
  GLint compiled = 0;
  glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
  if (!compiled) {
    compileLog[0] = 0;
    glGetInfoLogARB(shader, LOG_SIZE, nullptr, compileLog);
    int vertex = type == GL_VERTEX_SHADER_ARB;
    const char *path = vertex ? vertexPath : fragmentPath;
    if (path)
      druxFatalf("Error compiling shader %s [%s]: %s: %s", programName, vertex ? "VS" : "FS", path, compileLog);
    else
      druxFatalf("Error compiling shader %s [%s]: %s", programName, vertex ? "VS" : "FS", compileLog);
  }
  return shader;
}

// prefix, newline, text into a composition buffer; 0 when it would not fit.
static int compose(char *buffer, const char *prefix, const char *text)
{
  int n = snprintf(buffer, COMPOSE_SIZE, "%s\n%s", prefix ? prefix : "", text ? text : "");
  return n >= 0 && n < COMPOSE_SIZE;
}

GLhandleARB druxBuildProgram(const char *name, const char *vertexText, const char *fragmentText, const char *prefix)
{
  if (!glslReady()) return 0;
  // A stage that does not fit its buffer is refused before anything is
  // created, rather than cut short.
  if (!compose(composedVertex, prefix, vertexText)) {
    druxFatalf("Shader source too long: %s [VS] (at most %d bytes)", name, COMPOSE_SIZE - 1);
    return 0;
  }
  if (!compose(composedFragment, prefix, fragmentText)) {
    druxFatalf("Shader source too long: %s [FS] (at most %d bytes)", name, COMPOSE_SIZE - 1);
    return 0;
  }
  GLhandleARB program = glCreateProgramObjectARB();
  glAttachObjectARB(program, druxCompileShader(GL_VERTEX_SHADER_ARB, name, composedVertex));
  glAttachObjectARB(program, druxCompileShader(GL_FRAGMENT_SHADER_ARB, name, composedFragment));
  glLinkProgramARB(program);
  GLint linked = 0;
  glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
  if (linked) return program;
  linkLog[0] = 0;
  glGetInfoLogARB(program, LOG_SIZE, nullptr, linkLog);
  if (vertexPath && fragmentPath)
    druxFatalf("Error linking shader %s\n%s, %s: %s", name, vertexPath, fragmentPath, linkLog);
  else
    druxFatalf("Error linking shader %s\n%s", name, linkLog);
  return 0;
}

// The file as text with a terminating zero. The copy is sized by what was
// actually read, so a file that changes between size and read cannot
// overrun it.
static char *readSource(const char *path)
{
  int size = 0;
  unsigned char *contents = druxReadFile(path, &size);
  if (!contents) return nullptr;
  char *text = (char *)druxMalloc((size_t)size + 1);
  if (text) {
    memcpy(text, contents, (size_t)size);
    text[size] = 0;
  }
  free(contents);
  return text;
}

GLhandleARB druxLoadProgram(const char *name, const char *vertexFile, const char *fragmentFile, const char *prefix)
{
  // Every attempt reads both files again, so a source corrected on disk is
  // picked up; without the override the first report has already ended
  // the process.
  for (;;) {
    char *vertexText = readSource(vertexFile);
    char *fragmentText = readSource(fragmentFile);
    GLhandleARB program = 0;
    vertexPath = vertexFile;
    fragmentPath = fragmentFile;
    if (vertexText && fragmentText) program = druxBuildProgram(name, vertexText, fragmentText, prefix);
    vertexPath = fragmentPath = nullptr;
    free(vertexText);
    free(fragmentText);
    if (program || !glslReady()) return program;
  }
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
