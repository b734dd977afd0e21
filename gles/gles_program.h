// GLSL objects with the ARB object calls the engine makes: shaders
// translated to "#version 300 es" when compiled, programs linked in ES.
// The alpha test is part of the fragment stage in ES, so a program drawn
// with the test on is drawn through a variant linked for that test, made
// at its first such draw; the program's uniform values are kept by the
// layer so a variant gets them too.
#pragma once
#include <string>
#include "gles_draw.h"

// The program glUseProgramObjectARB made current (0: fixed function).
GLuint glesCurrentProgram(void);
// The ES program (the program itself, or its variant for the alpha test)
// to draw the program with, bound and given its uniform values; null
// when the program cannot draw (not linked).
GlesFeed *glesProgramFeed(GLuint program, GLenum alphaFunc);
// 1 when a texture one of the program's samplers reads (by the unit the
// engine gave it) is attached to the bound framebuffer.
int glesProgramSamplesTarget(GLuint program);
void glesProgramShutdown(void);
// Compiles text into an ES shader, or links an ES program with what is
// attached to it; 1 on success. log, when given, gets ES's info log (empty
// when ES has none), whether or not it succeeded.
int glesEsCompile(GLuint shader, const char *text, std::string *log);
int glesEsLink(GLuint program, std::string *log);
