// GLSL program loading (vertex + fragment file, optional prefix line) and
// sampler binding.
#pragma once
#include <stddef.h>   // size_t
#include "drux_gl.h"

GLhandleARB druxCompileShader(GLenum type, const char *programName, const char *source);
GLhandleARB druxBuildProgram(const char *name, const char *vertexText, const char *fragmentText, const char *prefix);
GLhandleARB druxLoadProgram(const char *name, const char *vertexPath, const char *fragmentPath, const char *prefix);
// druxLoadProgram once, without a box or an exit: 0 on any failure, with
// what druxLoadProgram would have shown in report (cut to room bytes) and
// nothing of the attempt left on the GL. A program it returns owns its
// shaders: deleting it frees them too.
GLhandleARB druxTryLoadProgram(const char *name, const char *vertexPath, const char *fragmentPath, const char *prefix,
                               char *report, size_t room);
void druxBindSampler(GLhandleARB program, const char *uniform, GLuint texture, int unit, GLenum target, unsigned flags);
