// GLSL program loading (vertex + fragment file, optional prefix line) and
// sampler binding.
#pragma once
#include "drux_gl.h"

GLhandleARB druxCompileShader(GLenum type, const char *programName, const char *source);
GLhandleARB druxBuildProgram(const char *name, const char *vertexText, const char *fragmentText, const char *prefix);
GLhandleARB druxLoadProgram(const char *name, const char *vertexPath, const char *fragmentPath, const char *prefix);
void druxBindSampler(GLhandleARB program, const char *uniform, GLuint texture, int unit, GLenum target, unsigned flags);
