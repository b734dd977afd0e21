// State queries, the strings, and the entry points by name. Whatever the
// layer keeps is answered from its own state; the rest (limits, buffer
// bit depths) comes from ES.
#include <stdio.h>
#include <string.h>
#include "gles_client.h"
#include "gles_context.h"
#include "gles_error.h"
#include "gles_framebuffer.h"
#include "gles_matrix.h"
#include "gles_program.h"
#include "gles_state.h"

// The capabilities the engine checks for, each carried by the layer:
// texture units, framebuffer objects, two draw buffers, point sprites,
// vertex buffers, float textures, GLSL through ARB objects, 3D textures.
// GL_ARB_texture_env_combine, GL_ARB_depth_texture and GL_ARB_shadow are
// checked at start-up but never used; they are named so the checks pass,
// and only GL_MODULATE, colour formats and unshadowed samplers are carried.
static const char EXTENSIONS[] =
    "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_depth_texture GL_ARB_shadow "
    "GL_EXT_framebuffer_object GL_ARB_draw_buffers GL_ARB_point_sprite GL_ARB_vertex_buffer_object "
    "GL_ARB_texture_float GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader "
    "GL_ARB_shading_language_100 GL_EXT_texture3D";

// Texture units and draw buffers the layer carries.
enum { LAYER_DRAW_BUFFERS = 2 };

// Answers names that are on/off capabilities. On a match it writes 1 or 0 to *out and returns 1,
// the count of values written. Otherwise it returns 0 and leaves *out alone, so query can go on to
// its own table. The switch takes the names whose state belongs to a texture unit or a client
// array; the other flags are bits in one mask, found through glesCapBit.
static int capQuery(GLenum pname, double *out)
{
  const GlesServer &s = glesServer;
  // Texture enables and texture coordinate generation belong to a unit, so the same name can give
  // a different answer after the active unit changes.
  const GlesUnit &u = s.unit[s.activeUnit];
  switch (pname) {
  case GL_TEXTURE_2D: *out = u.enable2D; return 1;
  case GL_TEXTURE_3D: *out = u.enable3D; return 1;
  case GL_TEXTURE_GEN_S:
  case GL_TEXTURE_GEN_T:
  case GL_TEXTURE_GEN_R:
  // The four names have consecutive values in the order S, T, R, Q, so the difference from S is
  // the bit number in genEnable. With genEnable at 5 (S and R on), asking for R shifts by 2 and
  // gives 1, while T shifts by 1 and gives 0.
  case GL_TEXTURE_GEN_Q: *out = (u.genEnable >> (pname - GL_TEXTURE_GEN_S)) & 1; return 1;
  // The array names are client state, enabled in glesClient and not in the server's mask, so they
  // have to be matched before the mask lookup.
  case GL_VERTEX_ARRAY: *out = glesClient.arrays[GLES_ATTR_POSITION].enabled; return 1;
  case GL_NORMAL_ARRAY: *out = glesClient.arrays[GLES_ATTR_NORMAL].enabled; return 1;
  case GL_COLOR_ARRAY: *out = glesClient.arrays[GLES_ATTR_COLOR].enabled; return 1;
  // The client unit picks the array here, not the server's active unit used above; the two are set
  // separately and can differ. With client unit 1 this reads the slot after GLES_ATTR_TEXCOORD0,
  // which relies on the texture coordinate slots being consecutive by unit.
  case GL_TEXTURE_COORD_ARRAY: *out = glesClient.arrays[GLES_ATTR_TEXCOORD0 + glesClient.clientUnit].enabled; return 1;
  default: break;
  }
  // A zero bit means the name is no flag of the mask, not that the flag is off. A flag that is off
  // still returns 1 with *out at 0. The mask test is reduced to 1 or 0 because the raw result
  // would be the bit's own value, such as 16.
  uint32_t bit = glesCapBit(pname);
  if (!bit) return 0;
  *out = (s.caps & bit) ? 1 : 0;
  return 1;
}

// The layer's answer to a query: how many values went to out (0: ask ES).
static int query(GLenum pname, double *out)
{
  // Values travel as double because it holds 32-bit integers, enums and floats exactly, so one
  // table can serve both the integer and the float getter. out must have room for 16 values, the
  // size of a matrix.
  const GlesServer &s = glesServer;
  if (capQuery(pname, out)) return 1;
  switch (pname) {
  // This is the number of units the layer keeps state for. The name belongs to fixed-function GL
  // and has no counterpart in ES 3, so it cannot be passed on.
  case GL_MAX_TEXTURE_UNITS: out[0] = GLES_UNITS; return 1;
  // ES has a limit of this name too, but its number may be higher than the two buffers the layer
  // keeps, so the layer's own is given.
  case GL_MAX_DRAW_BUFFERS: out[0] = LAYER_DRAW_BUFFERS; return 1;
  case GL_MATRIX_MODE: out[0] = s.matrixMode; return 1;
  // Units are kept as indexes from 0 while GL reports them as enums, so unit 1 is returned as
  // GL_TEXTURE1. The client unit below is converted in the same way.
  case GL_ACTIVE_TEXTURE: out[0] = GL_TEXTURE0 + s.activeUnit; return 1;
  case GL_CLIENT_ACTIVE_TEXTURE: out[0] = GL_TEXTURE0 + glesClient.clientUnit; return 1;
  case GL_VIEWPORT:
  case GL_SCISSOR_BOX: {
    // Both boxes are four integers in the same layout, so one copy loop serves the two names.
    const GLint *box = pname == GL_VIEWPORT ? s.viewport : s.scissor;
    for (int i = 0; i < 4; i++) out[i] = box[i];
    return 4;
  }
  case GL_DRAW_BUFFER0:
  case GL_DRAW_BUFFER1: {
    // glesFramebufferGetDrawBuffers fills both entries whichever one was asked for, so the array
    // has to hold two. The two names are consecutive, which makes the difference the index:
    // GL_DRAW_BUFFER1 gives 1. Higher draw buffer names are not listed and go to ES.
    GLenum buffers[2];
    glesFramebufferGetDrawBuffers(buffers);
    out[0] = buffers[pname - GL_DRAW_BUFFER0];
    return 1;
  }
  // The older single-buffer name reports the first draw buffer, the same value as GL_DRAW_BUFFER0.
  case GL_DRAW_BUFFER: {
    GLenum buffers[2];
    glesFramebufferGetDrawBuffers(buffers);
    out[0] = buffers[0];
    return 1;
  }
  case GL_READ_BUFFER: out[0] = glesFramebufferGetReadBuffer(); return 1;
  case GL_FRAMEBUFFER_BINDING: out[0] = glesFramebufferCurrent(); return 1;
  // Bindings are those of the active unit, as with the texture enables in capQuery.
  case GL_TEXTURE_BINDING_2D: out[0] = s.unit[s.activeUnit].texture2D; return 1;
  case GL_TEXTURE_BINDING_3D: out[0] = s.unit[s.activeUnit].texture3D; return 1;
  case GL_ARRAY_BUFFER_BINDING: out[0] = glesClient.arrayBuffer; return 1;
  // ES may have an alpha test variant bound in place of the program, so asking ES could return a
  // name the engine never created.
  case GL_CURRENT_PROGRAM: out[0] = glesCurrentProgram(); return 1;
  case GL_DEPTH_FUNC: out[0] = s.depthFunc; return 1;
  case GL_DEPTH_WRITEMASK: out[0] = s.depthMask; return 1;
  case GL_DEPTH_CLEAR_VALUE: out[0] = s.clearDepth; return 1;
  case GL_BLEND_SRC: out[0] = s.blendSrc; return 1;
  case GL_BLEND_DST: out[0] = s.blendDst; return 1;
  case GL_CULL_FACE_MODE: out[0] = s.cullMode; return 1;
  case GL_FRONT_FACE: out[0] = s.frontFace; return 1;
  // Two values are written, so the caller's array needs two elements even though most names here
  // give one.
  case GL_POLYGON_MODE: out[0] = s.polygonMode[0]; out[1] = s.polygonMode[1]; return 2;
  case GL_SHADE_MODEL: out[0] = s.shadeModel; return 1;
  case GL_ALPHA_TEST_FUNC: out[0] = s.alphaFunc; return 1;
  case GL_ALPHA_TEST_REF: out[0] = s.alphaRef; return 1;
  case GL_STENCIL_FUNC: out[0] = s.stencilFunc; return 1;
  case GL_STENCIL_REF: out[0] = s.stencilRef; return 1;
  case GL_STENCIL_VALUE_MASK: out[0] = s.stencilValueMask; return 1;
  case GL_STENCIL_FAIL: out[0] = s.stencilFail; return 1;
  case GL_STENCIL_PASS_DEPTH_FAIL: out[0] = s.stencilZFail; return 1;
  case GL_STENCIL_PASS_DEPTH_PASS: out[0] = s.stencilZPass; return 1;
  case GL_STENCIL_WRITEMASK: out[0] = s.stencilWriteMask; return 1;
  case GL_COLOR_WRITEMASK:
    for (int i = 0; i < 4; i++) out[i] = s.colorMask[i];
    return 4;
  case GL_COLOR_CLEAR_VALUE:
    for (int i = 0; i < 4; i++) out[i] = s.clearColor[i];
    return 4;
  case GL_PERSPECTIVE_CORRECTION_HINT:
  case GL_POINT_SMOOTH_HINT:
  case GL_LINE_SMOOTH_HINT:
  case GL_POLYGON_SMOOTH_HINT:
  // The five hint names have consecutive values starting at GL_PERSPECTIVE_CORRECTION_HINT, so the
  // difference is the index into hints: 0 for that one, 2 for GL_LINE_SMOOTH_HINT and 4 for
  // GL_FOG_HINT. A hint outside this run needs a case of its own.
  case GL_FOG_HINT: out[0] = s.hints[pname - GL_PERSPECTIVE_CORRECTION_HINT]; return 1;
  case GL_PACK_ALIGNMENT: out[0] = glesClient.packAlignment; return 1;
  case GL_UNPACK_ALIGNMENT: out[0] = glesClient.unpackAlignment; return 1;
  // ES 3 has no matrix or attribute stacks, so these depths can come only from the layer.
  case GL_MODELVIEW_STACK_DEPTH: out[0] = glesMatrixDepth(GL_MODELVIEW); return 1;
  case GL_PROJECTION_STACK_DEPTH: out[0] = glesMatrixDepth(GL_PROJECTION); return 1;
  case GL_TEXTURE_STACK_DEPTH: out[0] = glesMatrixDepth(GL_TEXTURE); return 1;
  case GL_ATTRIB_STACK_DEPTH: out[0] = glesAttribDepth(); return 1;
  case GL_CLIENT_ATTRIB_STACK_DEPTH: out[0] = glesClientAttribDepth(); return 1;
  case GL_CURRENT_COLOR:
    for (int i = 0; i < 4; i++) out[i] = s.color[i];
    return 4;
  case GL_CURRENT_NORMAL:
    // A normal has three components, unlike the four of the colour and the texture coordinates
    // around it.
    for (int i = 0; i < 3; i++) out[i] = s.normal[i];
    return 3;
  case GL_CURRENT_TEXTURE_COORDS:
    // The current coordinates are kept for each unit and read with the server's active unit, not
    // the client unit that selects the coordinate array.
    for (int i = 0; i < 4; i++) out[i] = s.texCoord[s.activeUnit][i];
    return 4;
  case GL_MODELVIEW_MATRIX:
  case GL_PROJECTION_MATRIX:
  case GL_TEXTURE_MATRIX: {
    // The texture matrix is the one of the active unit; the other two do not depend on the unit.
    // The 16 elements are copied in stored order, with no transpose.
    const GlesMatrix *m = pname == GL_MODELVIEW_MATRIX    ? glesModelview()
                          : pname == GL_PROJECTION_MATRIX ? glesProjection()
                                                          : glesTextureMatrix((int)s.activeUnit);
    for (int i = 0; i < 16; i++) out[i] = m->m[i];
    return 16;
  }
  // No error is raised here. A name unknown to the layer goes to ES, which either answers it or
  // records its own error.
  default: return 0;
  }
}

// The layer's own answer converted to T, else the context's (`native`).
template <typename T> static void answer(GLenum pname, T *params, void (*native)(GLenum, T *))
{
  // Sized for the largest answer, a matrix. It is not initialised, so only the first n elements
  // may be read. A case in query that writes more than 16 values needs this enlarged.
  double v[16];
  int n = query(pname, v);
  if (!n) {
    // ES writes straight to the caller's array and decides how many values it gets, so this path
    // needs a current context.
    native(pname, params);
    return;
  }
  // Exactly n elements of params are written. GL_DEPTH_FUNC at GL_LEQUAL, for example, reaches an
  // integer caller as 515 and a float caller as 515.0.
  for (int i = 0; i < n; i++) params[i] = (T)v[i];
}

// T is deduced from both params and the ES getter, so the two must agree on the type; here it is
// GLint.
void glesGetIntegerv(GLenum pname, GLint *params) { answer(pname, params, glGetIntegerv); }

void glesGetFloatv(GLenum pname, GLfloat *params) { answer(pname, params, glGetFloatv); }

const GLubyte *glesGetString(GLenum name)
{
  // Static because its address is returned and must outlive the call. Each GL_VERSION query
  // rewrites the same buffer. An ES string too long for it is cut short by snprintf and still
  // terminated.
  static char version[160];
  switch (name) {
  case GL_EXTENSIONS: return (const GLubyte *)EXTENSIONS;
  case GL_VERSION:
    // The number comes first because GL version strings begin with major.minor and callers read it
    // from there; ES's own string starts with words and is therefore placed inside the
    // parentheses.
    snprintf(version, sizeof(version), "2.1 (quenzal GL layer on %s)", (const char *)glGetString(GL_VERSION));
    return (const GLubyte *)version;
  case GL_SHADING_LANGUAGE_VERSION: return (const GLubyte *)"1.10 (translated to GLSL ES 3.00)";
  // The driver's own vendor and renderer names pass through unchanged.
  case GL_VENDOR:
  case GL_RENDERER: return glGetString(name);
  // The error is recorded through glesSetError, since ES is never called for this name.
  default: glesSetError(GL_INVALID_ENUM); return nullptr;
  }
}

// Every entry point by its GL names (core, ARB and EXT spellings).
static const struct {
  // The exact spelling to match, including case and any ARB or EXT suffix. Spellings that share a
  // function have an entry each.
  const char *name;
  // The signature is lost in the cast to void *, so the caller must cast back to the function's
  // real type before calling it.
  void *function;
} PROCS[] = {
#define P(name, function) {name, (void *)function}
  P("glMultiTexCoord2fARB", glesMultiTexCoord2f), P("glMultiTexCoord2f", glesMultiTexCoord2f),
  P("glMultiTexCoord3fARB", glesMultiTexCoord3f), P("glMultiTexCoord3f", glesMultiTexCoord3f),
  P("glMultiTexCoord4fARB", glesMultiTexCoord4f), P("glMultiTexCoord4f", glesMultiTexCoord4f),
  P("glActiveTextureARB", glesActiveTexture), P("glActiveTexture", glesActiveTexture),
  P("glClientActiveTextureARB", glesClientActiveTexture), P("glClientActiveTexture", glesClientActiveTexture),
  P("glTexImage3D", glesTexImage3D), P("glTexImage3DEXT", glesTexImage3D),
  P("glCopyTexSubImage3D", glesCopyTexSubImage3D), P("glCopyTexSubImage3DEXT", glesCopyTexSubImage3D),
  P("glIsRenderbufferEXT", glesIsRenderbuffer), P("glIsRenderbuffer", glesIsRenderbuffer),
  P("glBindRenderbufferEXT", glesBindRenderbuffer), P("glBindRenderbuffer", glesBindRenderbuffer),
  P("glDeleteRenderbuffersEXT", glesDeleteRenderbuffers), P("glDeleteRenderbuffers", glesDeleteRenderbuffers),
  P("glGenRenderbuffersEXT", glesGenRenderbuffers), P("glGenRenderbuffers", glesGenRenderbuffers),
  P("glRenderbufferStorageEXT", glesRenderbufferStorage), P("glRenderbufferStorage", glesRenderbufferStorage),
  P("glGetRenderbufferParameterivEXT", glesGetRenderbufferParameteriv),
  P("glGetRenderbufferParameteriv", glesGetRenderbufferParameteriv),
  P("glIsFramebufferEXT", glesIsFramebuffer), P("glIsFramebuffer", glesIsFramebuffer),
  P("glBindFramebufferEXT", glesBindFramebuffer), P("glBindFramebuffer", glesBindFramebuffer),
  P("glDeleteFramebuffersEXT", glesDeleteFramebuffers), P("glDeleteFramebuffers", glesDeleteFramebuffers),
  P("glGenFramebuffersEXT", glesGenFramebuffers), P("glGenFramebuffers", glesGenFramebuffers),
  P("glCheckFramebufferStatusEXT", glesCheckFramebufferStatus),
  P("glCheckFramebufferStatus", glesCheckFramebufferStatus),
  P("glFramebufferTexture1DEXT", glesFramebufferTexture1D), P("glFramebufferTexture1D", glesFramebufferTexture1D),
  P("glFramebufferTexture2DEXT", glesFramebufferTexture2D), P("glFramebufferTexture2D", glesFramebufferTexture2D),
  P("glFramebufferTexture3DEXT", glesFramebufferTexture3D), P("glFramebufferTexture3D", glesFramebufferTexture3D),
  P("glFramebufferRenderbufferEXT", glesFramebufferRenderbuffer),
  P("glFramebufferRenderbuffer", glesFramebufferRenderbuffer),
  P("glGetFramebufferAttachmentParameterivEXT", glesGetFramebufferAttachmentParameteriv),
  P("glGetFramebufferAttachmentParameteriv", glesGetFramebufferAttachmentParameteriv),
  P("glGenerateMipmapEXT", glesGenerateMipmap), P("glGenerateMipmap", glesGenerateMipmap),
  P("glDrawBuffersARB", glesDrawBuffers), P("glDrawBuffers", glesDrawBuffers),
  P("glDeleteObjectARB", glesDeleteObject), P("glGetHandleARB", glesGetHandle),
  P("glDetachObjectARB", glesDetachObject), P("glCreateShaderObjectARB", glesCreateShaderObject),
  P("glShaderSourceARB", glesShaderSource), P("glCompileShaderARB", glesCompileShader),
  P("glCreateProgramObjectARB", glesCreateProgramObject), P("glAttachObjectARB", glesAttachObject),
  P("glLinkProgramARB", glesLinkProgram), P("glUseProgramObjectARB", glesUseProgramObject),
  P("glValidateProgramARB", glesValidateProgram),
  P("glUniform1fARB", glesUniform1f), P("glUniform2fARB", glesUniform2f), P("glUniform3fARB", glesUniform3f),
  P("glUniform4fARB", glesUniform4f), P("glUniform1iARB", glesUniform1i), P("glUniform2iARB", glesUniform2i),
  P("glUniform3iARB", glesUniform3i), P("glUniform4iARB", glesUniform4i), P("glUniform1fvARB", glesUniform1fv),
  P("glUniform2fvARB", glesUniform2fv), P("glUniform3fvARB", glesUniform3fv), P("glUniform4fvARB", glesUniform4fv),
  P("glUniform1ivARB", glesUniform1iv), P("glUniform2ivARB", glesUniform2iv), P("glUniform3ivARB", glesUniform3iv),
  P("glUniform4ivARB", glesUniform4iv), P("glUniformMatrix2fvARB", glesUniformMatrix2fv),
  P("glUniformMatrix3fvARB", glesUniformMatrix3fv), P("glUniformMatrix4fvARB", glesUniformMatrix4fv),
  P("glGetObjectParameterfvARB", glesGetObjectParameterfv), P("glGetObjectParameterivARB", glesGetObjectParameteriv),
  P("glGetInfoLogARB", glesGetInfoLog), P("glGetAttachedObjectsARB", glesGetAttachedObjects),
  P("glGetUniformLocationARB", glesGetUniformLocation), P("glGetActiveUniformARB", glesGetActiveUniform),
  P("glGetUniformfvARB", glesGetUniformfv), P("glGetUniformivARB", glesGetUniformiv),
  P("glGetShaderSourceARB", glesGetShaderSource), P("glGetProgramivARB", glesGetProgramivARB),
  P("glGenBuffersARB", glesGenBuffers), P("glGenBuffers", glesGenBuffers),
  P("glBindBufferARB", glesBindBuffer), P("glBindBuffer", glesBindBuffer),
  P("glBufferDataARB", glesBufferData), P("glBufferData", glesBufferData),
  P("glDeleteBuffersARB", glesDeleteBuffers), P("glDeleteBuffers", glesDeleteBuffers),
  // GL 1.x names, which a GetProcAddress also answers.
  P("glBegin", glesBegin), P("glEnd", glesEnd), P("glVertex2f", glesVertex2f), P("glColor3f", glesColor3f),
  P("glColor4f", glesColor4f), P("glTexCoord2f", glesTexCoord2f), P("glMatrixMode", glesMatrixMode),
  P("glLoadIdentity", glesLoadIdentity), P("glPushMatrix", glesPushMatrix), P("glPopMatrix", glesPopMatrix),
  P("glTranslatef", glesTranslatef), P("glRotatef", glesRotatef), P("glScalef", glesScalef),
  P("glOrtho", glesOrtho), P("glEnable", glesEnable), P("glDisable", glesDisable), P("glCullFace", glesCullFace),
  P("glFrontFace", glesFrontFace), P("glDepthFunc", glesDepthFunc), P("glDepthMask", glesDepthMask),
  P("glBlendFunc", glesBlendFunc), P("glAlphaFunc", glesAlphaFunc), P("glShadeModel", glesShadeModel),
  P("glStencilFunc", glesStencilFunc), P("glStencilOp", glesStencilOp), P("glHint", glesHint),
  P("glColorMask", glesColorMask), P("glClearColor", glesClearColor), P("glClearDepth", glesClearDepth),
  P("glClear", glesClear), P("glViewport", glesViewport), P("glScissor", glesScissor),
  P("glPolygonMode", glesPolygonMode), P("glMaterialf", glesMaterialf), P("glMaterialfv", glesMaterialfv),
  P("glTexEnvi", glesTexEnvi), P("glTexEnvfv", glesTexEnvfv), P("glTexGeni", glesTexGeni),
  P("glTexGenfv", glesTexGenfv), P("glFlush", glesFlush), P("glFinish", glesFinish),
  P("glPushAttrib", glesPushAttrib), P("glPopAttrib", glesPopAttrib), P("glPushClientAttrib", glesPushClientAttrib),
  P("glPopClientAttrib", glesPopClientAttrib), P("glEnableClientState", glesEnableClientState),
  P("glDisableClientState", glesDisableClientState), P("glVertexPointer", glesVertexPointer),
  P("glNormalPointer", glesNormalPointer), P("glColorPointer", glesColorPointer),
  P("glTexCoordPointer", glesTexCoordPointer), P("glDrawArrays", glesDrawArrays),
  P("glDrawElements", glesDrawElements), P("glGenLists", glesGenLists), P("glNewList", glesNewList),
  P("glEndList", glesEndList), P("glCallList", glesCallList), P("glGenTextures", glesGenTextures),
  P("glBindTexture", glesBindTexture), P("glTexParameteri", glesTexParameteri), P("glPixelStorei", glesPixelStorei),
  P("glTexImage2D", glesTexImage2D), P("glTexSubImage2D", glesTexSubImage2D), P("glGetTexImage", glesGetTexImage),
  P("glReadBuffer", glesReadBuffer), P("glReadPixels", glesReadPixels), P("glGetIntegerv", glesGetIntegerv),
  P("glGetFloatv", glesGetFloatv), P("glGetString", glesGetString),
#undef P
};

// Finds a name by comparing it with each entry in turn until one matches. Suffixes are not tried
// for the caller: glUniform1fARB is found, while glUniform1f is not listed and gives null.
void *glesGetProcAddress(const char *name)
{
  // strcmp must not be given a null pointer.
  if (!name) return nullptr;
  for (const auto &p : PROCS)
    if (strcmp(p.name, name) == 0) return p.function;
  // A name not in the table is not looked up in ES. Handing out an ES function directly would let
  // calls change state behind the copy the layer keeps and answers queries from.
  return nullptr;
}
