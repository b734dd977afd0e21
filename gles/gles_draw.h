// The draw path shared by immediate mode, array draws and display lists:
// the compatibility state handed to ES, the program chosen (the engine's
// or a fixed-function one) and fed its built-in uniforms, and the vertex
// attributes that come from current values rather than arrays. Also the
// ES bindings the layer shadows so that it never repeats a call.
#pragma once
#include <stdint.h>
#include "gles_state.h"

// Built-in uniforms of the programs the layer builds or translates.
enum {
  GLES_U_MODELVIEW,
  GLES_U_PROJECTION,
  GLES_U_MVP,
  GLES_U_NORMAL,
  GLES_U_ALPHA_REF,
  GLES_U_TEXTURE0,                              // texture matrices, per unit
  GLES_U_OBJECT_PLANE0 = GLES_U_TEXTURE0 + GLES_UNITS,   // vec4[4] per unit
  GLES_U_EYE_PLANE0 = GLES_U_OBJECT_PLANE0 + GLES_UNITS,
  GLES_U_COUNT = GLES_U_EYE_PLANE0 + GLES_UNITS
};

// Uniform names, in that order ("gles_ModelViewMatrix", ...); the
// per-unit ones end with the unit's digit.
const char *glesBuiltinName(int which, char *buffer, size_t room);

// What the draw path feeds one linked ES program.
struct GlesFeed {
  GLuint program;
  uint32_t attributes;          // slot bits the program reads
  uint64_t present;             // built-ins it declares
  GLint location[GLES_U_COUNT];
  uint32_t sent[GLES_U_COUNT];  // the serial (or value bits) last sent
};

// Looks the built-ins up in a freshly linked program.
void glesFeedInit(GlesFeed *feed, GLuint program, uint32_t attributes);

// Readies a draw of the given primitive: ES state, program and uniforms.
// Returns the attribute slots the program reads, or 0 when nothing can be
// drawn (the reason recorded).
uint32_t glesDrawSetup(GLenum mode);
// Gives the slots without arrays their current values (colour, normal,
// texture coordinates); the slots in arrays drew from arrays.
void glesDrawConstants(uint32_t slots, uint32_t arrays);
// Readies a clear: masks, scissor and clear values.
void glesClearSetup(void);

// Shadowed ES bindings.
void glesBindArrayBuffer(GLuint buffer);
void glesForgetArrayBuffer(GLuint buffer);   // the buffer is being deleted
void glesBindVertexArray(GLuint vao);
void glesUseEsProgram(GLuint program);
GLuint glesEsProgram(void);                  // the ES program bound now
void glesForgetEsProgram(GLuint program);    // the program is being deleted
void glesEsActiveTexture(int unit);
// Enables exactly the given attribute arrays on the bound vertex array
// object (whose enabled set the caller passes in and out).
void glesEnableArrays(uint32_t *enabled, uint32_t wanted);

// Serial of the texture generation planes (changes with glTexGenfv).
extern uint32_t glesPlanesSerial;

// Draw-path objects and shadows, made with the context (glesInit) and
// dropped with it.
void glesDrawInit(void);
void glesDrawShutdown(void);
