// OpenGL for the engine: the system headers for types and enums, plus the
// extension entry points as process-wide pointers fetched at start-up.
// The pointers are named drux_<gl name> so they never collide with symbols
// that libGL exports; the macros below let the code call them by GL names.
#pragma once
#include "plat_gl.h"  // the system's gl.h, glu.h and glext.h

// Hands X just the group suffixes, which X can paste onto DRUX_GL_PROCS_ to reach a group's list.
// The declarations below and the definitions and fetches in the .cpp files name the groups one by
// one, so a new group needs a line in each of those places as well as here. The closing backslash
// joins the empty line after it, and that empty line ends the macro; deleting it would pull the
// next #define into the body.
#define DRUX_GL_PROC_GROUPS(X) \
  X(multitexture) \
  X(texture3d) \
  X(fbo) \
  X(drawbuffers) \
  X(glsl) \
  X(vbo) \

// An entry is a pointer type and a GL name with no separator, so the macro passed as X must bring
// its own semicolon. X has to apply # or ## to the name directly: these take it as spelled here,
// while one more macro layer would expand the alias first and produce
// drux_drux_glActiveTextureARB. druxInitExtensions tests each pointer of this group for null after
// fetching, so a new entry belongs in that test too.
#define DRUX_GL_PROCS_multitexture(X) \
  X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB) \
  X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB) \
  X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB) \
  X(PFNGLMULTITEXCOORD3FARBPROC, glMultiTexCoord3fARB) \
  X(PFNGLMULTITEXCOORD4FARBPROC, glMultiTexCoord4fARB) \

// druxInitExtensions does not expand this list: it fetches the two pointers by hand, each with its
// own message. An entry added here is declared, defined and picked up by druxFetchAllProcs, but
// the normal start-up needs a separate fetch for it.
#define DRUX_GL_PROCS_texture3d(X) \
  X(PFNGLTEXIMAGE3DPROC, glTexImage3D) \
  X(PFNGLCOPYTEXSUBIMAGE3DPROC, glCopyTexSubImage3D) \

// druxInitFBO fetches this group and then tests glGenRenderbuffersEXT alone. Under the developer
// override the fetch runs even when the extension is not listed, and it comes before
// druxInitScreenTarget.
#define DRUX_GL_PROCS_fbo(X) \
  X(PFNGLISRENDERBUFFEREXTPROC, glIsRenderbufferEXT) \
  X(PFNGLBINDRENDERBUFFEREXTPROC, glBindRenderbufferEXT) \
  X(PFNGLDELETERENDERBUFFERSEXTPROC, glDeleteRenderbuffersEXT) \
  X(PFNGLGENRENDERBUFFERSEXTPROC, glGenRenderbuffersEXT) \
  X(PFNGLRENDERBUFFERSTORAGEEXTPROC, glRenderbufferStorageEXT) \
  X(PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC, glGetRenderbufferParameterivEXT) \
  X(PFNGLISFRAMEBUFFEREXTPROC, glIsFramebufferEXT) \
  X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT) \
  X(PFNGLDELETEFRAMEBUFFERSEXTPROC, glDeleteFramebuffersEXT) \
  X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT) \
  X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, glCheckFramebufferStatusEXT) \
  X(PFNGLFRAMEBUFFERTEXTURE1DEXTPROC, glFramebufferTexture1DEXT) \
  X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT) \
  X(PFNGLFRAMEBUFFERTEXTURE3DEXTPROC, glFramebufferTexture3DEXT) \
  X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, glFramebufferRenderbufferEXT) \
  X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC, glGetFramebufferAttachmentParameterivEXT) \
  X(PFNGLGENERATEMIPMAPEXTPROC, glGenerateMipmapEXT) \

// With DRUX_FETCH as X this becomes drux_glDrawBuffersARB =
// (PFNGLDRAWBUFFERSARBPROC)druxGetProc("glDrawBuffersARB"); and druxInitFBO runs it after the fbo
// group. The checks around it look at the extension string and the number of draw buffers, not at
// the pointer.
#define DRUX_GL_PROCS_drawbuffers(X) \
  X(PFNGLDRAWBUFFERSARBPROC, glDrawBuffersARB) \

// druxInitGLSL fetches this group without looking at the extension string and judges support by
// glLinkProgramARB being non-null. Note that glGetProgramivARB comes from the assembly program
// extensions and takes a program target; the status of a shader or program object is read with
// glGetObjectParameterivARB.
#define DRUX_GL_PROCS_glsl(X) \
  X(PFNGLDELETEOBJECTARBPROC, glDeleteObjectARB) \
  X(PFNGLGETHANDLEARBPROC, glGetHandleARB) \
  X(PFNGLDETACHOBJECTARBPROC, glDetachObjectARB) \
  X(PFNGLCREATESHADEROBJECTARBPROC, glCreateShaderObjectARB) \
  X(PFNGLSHADERSOURCEARBPROC, glShaderSourceARB) \
  X(PFNGLCOMPILESHADERARBPROC, glCompileShaderARB) \
  X(PFNGLCREATEPROGRAMOBJECTARBPROC, glCreateProgramObjectARB) \
  X(PFNGLATTACHOBJECTARBPROC, glAttachObjectARB) \
  X(PFNGLLINKPROGRAMARBPROC, glLinkProgramARB) \
  X(PFNGLUSEPROGRAMOBJECTARBPROC, glUseProgramObjectARB) \
  X(PFNGLVALIDATEPROGRAMARBPROC, glValidateProgramARB) \
  X(PFNGLUNIFORM1FARBPROC, glUniform1fARB) \
  X(PFNGLUNIFORM2FARBPROC, glUniform2fARB) \
  X(PFNGLUNIFORM3FARBPROC, glUniform3fARB) \
  X(PFNGLUNIFORM4FARBPROC, glUniform4fARB) \
  X(PFNGLUNIFORM1IARBPROC, glUniform1iARB) \
  X(PFNGLUNIFORM2IARBPROC, glUniform2iARB) \
  X(PFNGLUNIFORM3IARBPROC, glUniform3iARB) \
  X(PFNGLUNIFORM4IARBPROC, glUniform4iARB) \
  X(PFNGLUNIFORM1FVARBPROC, glUniform1fvARB) \
  X(PFNGLUNIFORM2FVARBPROC, glUniform2fvARB) \
  X(PFNGLUNIFORM3FVARBPROC, glUniform3fvARB) \
  X(PFNGLUNIFORM4FVARBPROC, glUniform4fvARB) \
  X(PFNGLUNIFORM1IVARBPROC, glUniform1ivARB) \
  X(PFNGLUNIFORM2IVARBPROC, glUniform2ivARB) \
  X(PFNGLUNIFORM3IVARBPROC, glUniform3ivARB) \
  X(PFNGLUNIFORM4IVARBPROC, glUniform4ivARB) \
  X(PFNGLUNIFORMMATRIX2FVARBPROC, glUniformMatrix2fvARB) \
  X(PFNGLUNIFORMMATRIX3FVARBPROC, glUniformMatrix3fvARB) \
  X(PFNGLUNIFORMMATRIX4FVARBPROC, glUniformMatrix4fvARB) \
  X(PFNGLGETOBJECTPARAMETERFVARBPROC, glGetObjectParameterfvARB) \
  X(PFNGLGETOBJECTPARAMETERIVARBPROC, glGetObjectParameterivARB) \
  X(PFNGLGETINFOLOGARBPROC, glGetInfoLogARB) \
  X(PFNGLGETATTACHEDOBJECTSARBPROC, glGetAttachedObjectsARB) \
  X(PFNGLGETUNIFORMLOCATIONARBPROC, glGetUniformLocationARB) \
  X(PFNGLGETACTIVEUNIFORMARBPROC, glGetActiveUniformARB) \
  X(PFNGLGETUNIFORMFVARBPROC, glGetUniformfvARB) \
  X(PFNGLGETUNIFORMIVARBPROC, glGetUniformivARB) \
  X(PFNGLGETSHADERSOURCEARBPROC, glGetShaderSourceARB) \
  X(PFNGLGETPROGRAMIVARBPROC, glGetProgramivARB) \

// This group is fetched only if the extension is listed: under the override druxInitVBO returns
// early and the pointers stay null. After a fetch it tests all four, so a new entry should join
// that test.
#define DRUX_GL_PROCS_vbo(X) \
  X(PFNGLGENBUFFERSARBPROC, glGenBuffersARB) \
  X(PFNGLBINDBUFFERARBPROC, glBindBufferARB) \
  X(PFNGLBUFFERDATAARBPROC, glBufferDataARB) \
  X(PFNGLDELETEBUFFERSARBPROC, glDeleteBuffersARB) \

// The extern keeps this a declaration, so any number of files can include the header while
// drux_gl.cpp holds the single definition; without it each including file would define the
// pointers and the link would fail on duplicates.
#define DRUX_GL_DECLARE_PROC(type, name) extern type drux_##name;
// The first entry expands to extern PFNGLMULTITEXCOORD2FARBPROC drux_glMultiTexCoord2fARB; and the
// alias further down turns a call to glMultiTexCoord2fARB into a call through that pointer. The
// lists do not generate the aliases, so a new entry needs its own #define below, or code using the
// GL name would bypass the fetched pointer.
DRUX_GL_PROCS_multitexture(DRUX_GL_DECLARE_PROC)
DRUX_GL_PROCS_texture3d(DRUX_GL_DECLARE_PROC)
DRUX_GL_PROCS_fbo(DRUX_GL_DECLARE_PROC)
DRUX_GL_PROCS_drawbuffers(DRUX_GL_DECLARE_PROC)
DRUX_GL_PROCS_glsl(DRUX_GL_DECLARE_PROC)
DRUX_GL_PROCS_vbo(DRUX_GL_DECLARE_PROC)
#undef DRUX_GL_DECLARE_PROC

#define glMultiTexCoord2fARB drux_glMultiTexCoord2fARB
#define glActiveTextureARB drux_glActiveTextureARB
#define glClientActiveTextureARB drux_glClientActiveTextureARB
#define glMultiTexCoord3fARB drux_glMultiTexCoord3fARB
#define glMultiTexCoord4fARB drux_glMultiTexCoord4fARB
#define glTexImage3D drux_glTexImage3D
#define glCopyTexSubImage3D drux_glCopyTexSubImage3D
#define glIsRenderbufferEXT drux_glIsRenderbufferEXT
#define glBindRenderbufferEXT drux_glBindRenderbufferEXT
#define glDeleteRenderbuffersEXT drux_glDeleteRenderbuffersEXT
#define glGenRenderbuffersEXT drux_glGenRenderbuffersEXT
#define glRenderbufferStorageEXT drux_glRenderbufferStorageEXT
#define glGetRenderbufferParameterivEXT drux_glGetRenderbufferParameterivEXT
#define glIsFramebufferEXT drux_glIsFramebufferEXT
#define glBindFramebufferEXT drux_glBindFramebufferEXT
#define glDeleteFramebuffersEXT drux_glDeleteFramebuffersEXT
#define glGenFramebuffersEXT drux_glGenFramebuffersEXT
#define glCheckFramebufferStatusEXT drux_glCheckFramebufferStatusEXT
#define glFramebufferTexture1DEXT drux_glFramebufferTexture1DEXT
#define glFramebufferTexture2DEXT drux_glFramebufferTexture2DEXT
#define glFramebufferTexture3DEXT drux_glFramebufferTexture3DEXT
#define glFramebufferRenderbufferEXT drux_glFramebufferRenderbufferEXT
#define glGetFramebufferAttachmentParameterivEXT drux_glGetFramebufferAttachmentParameterivEXT
#define glGenerateMipmapEXT drux_glGenerateMipmapEXT
#define glDrawBuffersARB drux_glDrawBuffersARB
#define glDeleteObjectARB drux_glDeleteObjectARB
#define glGetHandleARB drux_glGetHandleARB
#define glDetachObjectARB drux_glDetachObjectARB
#define glCreateShaderObjectARB drux_glCreateShaderObjectARB
#define glShaderSourceARB drux_glShaderSourceARB
#define glCompileShaderARB drux_glCompileShaderARB
#define glCreateProgramObjectARB drux_glCreateProgramObjectARB
#define glAttachObjectARB drux_glAttachObjectARB
#define glLinkProgramARB drux_glLinkProgramARB
#define glUseProgramObjectARB drux_glUseProgramObjectARB
#define glValidateProgramARB drux_glValidateProgramARB
#define glUniform1fARB drux_glUniform1fARB
#define glUniform2fARB drux_glUniform2fARB
#define glUniform3fARB drux_glUniform3fARB
#define glUniform4fARB drux_glUniform4fARB
#define glUniform1iARB drux_glUniform1iARB
#define glUniform2iARB drux_glUniform2iARB
#define glUniform3iARB drux_glUniform3iARB
#define glUniform4iARB drux_glUniform4iARB
#define glUniform1fvARB drux_glUniform1fvARB
#define glUniform2fvARB drux_glUniform2fvARB
#define glUniform3fvARB drux_glUniform3fvARB
#define glUniform4fvARB drux_glUniform4fvARB
#define glUniform1ivARB drux_glUniform1ivARB
#define glUniform2ivARB drux_glUniform2ivARB
#define glUniform3ivARB drux_glUniform3ivARB
#define glUniform4ivARB drux_glUniform4ivARB
#define glUniformMatrix2fvARB drux_glUniformMatrix2fvARB
#define glUniformMatrix3fvARB drux_glUniformMatrix3fvARB
#define glUniformMatrix4fvARB drux_glUniformMatrix4fvARB
#define glGetObjectParameterfvARB drux_glGetObjectParameterfvARB
#define glGetObjectParameterivARB drux_glGetObjectParameterivARB
#define glGetInfoLogARB drux_glGetInfoLogARB
#define glGetAttachedObjectsARB drux_glGetAttachedObjectsARB
#define glGetUniformLocationARB drux_glGetUniformLocationARB
#define glGetActiveUniformARB drux_glGetActiveUniformARB
#define glGetUniformfvARB drux_glGetUniformfvARB
#define glGetUniformivARB drux_glGetUniformivARB
#define glGetShaderSourceARB drux_glGetShaderSourceARB
#define glGetProgramivARB drux_glGetProgramivARB
#define glGenBuffersARB drux_glGenBuffersARB
#define glBindBufferARB drux_glBindBufferARB
#define glBufferDataARB drux_glBufferDataARB
#define glDeleteBuffersARB drux_glDeleteBuffersARB

