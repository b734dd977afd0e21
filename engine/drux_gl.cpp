// Storage of the extension entry points (see drux_gl.h).
#include "drux_gl.h"

// Each list entry becomes one definition with its own semicolon, for example
// PFNGLGENBUFFERSARBPROC drux_glGenBuffersARB = nullptr; so a pointer that has not been fetched
// reads as null.
#define DRUX_GL_DEFINE_PROC(type, name) type drux_##name = nullptr;
DRUX_GL_PROCS_multitexture(DRUX_GL_DEFINE_PROC)
DRUX_GL_PROCS_texture3d(DRUX_GL_DEFINE_PROC)
DRUX_GL_PROCS_fbo(DRUX_GL_DEFINE_PROC)
DRUX_GL_PROCS_drawbuffers(DRUX_GL_DEFINE_PROC)
DRUX_GL_PROCS_glsl(DRUX_GL_DEFINE_PROC)
DRUX_GL_PROCS_vbo(DRUX_GL_DEFINE_PROC)

#include "drux_ext.h"
#include "plat_window.h"

void druxFetchAllProcs(void)
{
// Stringizing ignores the aliases from drux_gl.h, so the lookup gets the plain GL name.
#define DRUX_GL_FETCH_PROC(type, name) drux_##name = (type)platGetProcAddress(#name);
  DRUX_GL_PROCS_multitexture(DRUX_GL_FETCH_PROC)
  DRUX_GL_PROCS_texture3d(DRUX_GL_FETCH_PROC)
  DRUX_GL_PROCS_fbo(DRUX_GL_FETCH_PROC)
  DRUX_GL_PROCS_drawbuffers(DRUX_GL_FETCH_PROC)
  DRUX_GL_PROCS_glsl(DRUX_GL_FETCH_PROC)
  DRUX_GL_PROCS_vbo(DRUX_GL_FETCH_PROC)
#undef DRUX_GL_FETCH_PROC
}
