// The GL layer over OpenGL ES 3.0 / WebGL 2: the compatibility GL that the
// engine and the demo call, carried by ES 3.0 calls and "#version 300 es"
// programs. The names are the GL names with the prefix gles (GLU's with it
// too); gles_route.h maps the GL names onto them. Parameter types are the
// plain types both gl.h and gl3.h agree on (double where GL has GLdouble).
#pragma once
// Include after gl.h or gl3.h, which give the GL types.
#include <stddef.h>

// --- The layer itself -------------------------------------------------------

// Once a GLES 3 context is current: reads its limits and extensions, makes
// the layer's buffers. 1 on success; 0 (with a line on stderr) when the
// context lacks what the engine needs (two draw buffers, EXT_color_buffer_float).
int glesInit(void);
// Frees the layer's objects; the context must still be current.
void glesShutdown(void);
// What framebuffer 0 means: the ES framebuffer that stands in for the
// screen (an FBO on a surfaceless context), or 0 for the real default
// framebuffer (a browser's canvas). Width and height are its size.
void glesSetScreenFramebuffer(GLuint framebuffer, int width, int height);
// The layer's function for a GL entry point name (ARB/EXT names included),
// or null.
void *glesGetProcAddress(const char *name);
// The first error recorded since the last call (GL_NO_ERROR when none).
GLenum glesGetError(void);

// --- Immediate mode (gles_immediate.cpp) --------------------------------------
void glesBegin(GLenum mode);
void glesEnd(void);
void glesVertex2f(GLfloat x, GLfloat y);
void glesColor3f(GLfloat r, GLfloat g, GLfloat b);
void glesColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glesTexCoord2f(GLfloat s, GLfloat t);
void glesMultiTexCoord2f(GLenum unit, GLfloat s, GLfloat t);
void glesMultiTexCoord3f(GLenum unit, GLfloat s, GLfloat t, GLfloat r);
void glesMultiTexCoord4f(GLenum unit, GLfloat s, GLfloat t, GLfloat r, GLfloat q);

// --- Matrices and GLU's matrix calls (gles_matrix.cpp) ----------------------
void glesMatrixMode(GLenum mode);
void glesLoadIdentity(void);
void glesPushMatrix(void);
void glesPopMatrix(void);
void glesTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glesRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void glesScalef(GLfloat x, GLfloat y, GLfloat z);
void glesOrtho(double left, double right, double bottom, double top, double zNear, double zFar);
void glesOrtho2D(double left, double right, double bottom, double top);
void glesPerspective(double fovy, double aspect, double zNear, double zFar);
void glesLookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ, double upX,
                double upY, double upZ);

// --- Fixed-function and per-fragment state (gles_state.cpp) -------------------
void glesEnable(GLenum cap);
void glesDisable(GLenum cap);
void glesCullFace(GLenum mode);
void glesFrontFace(GLenum mode);
void glesDepthFunc(GLenum func);
void glesDepthMask(GLboolean flag);
void glesBlendFunc(GLenum src, GLenum dst);
void glesAlphaFunc(GLenum func, GLfloat ref);
void glesShadeModel(GLenum mode);
void glesStencilFunc(GLenum func, GLint ref, GLuint mask);
void glesStencilOp(GLenum fail, GLenum zfail, GLenum zpass);
void glesHint(GLenum target, GLenum mode);
void glesColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
void glesClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glesClearDepth(double depth);
void glesClear(GLbitfield mask);
void glesViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glesScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void glesPolygonMode(GLenum face, GLenum mode);
void glesMaterialf(GLenum face, GLenum pname, GLfloat param);
void glesMaterialfv(GLenum face, GLenum pname, const GLfloat *params);
void glesTexEnvi(GLenum target, GLenum pname, GLint param);
void glesTexEnvfv(GLenum target, GLenum pname, const GLfloat *params);
void glesTexGeni(GLenum coord, GLenum pname, GLint param);
void glesTexGenfv(GLenum coord, GLenum pname, const GLfloat *params);
void glesActiveTexture(GLenum unit);
void glesFlush(void);
void glesFinish(void);

// --- Attribute stacks (gles_attrib.cpp) ---------------------------------------
void glesPushAttrib(GLbitfield mask);
void glesPopAttrib(void);
void glesPushClientAttrib(GLbitfield mask);
void glesPopClientAttrib(void);

// --- Client arrays, buffers and array draws (gles_arrays.cpp) -----------------
void glesClientActiveTexture(GLenum unit);
void glesEnableClientState(GLenum array);
void glesDisableClientState(GLenum array);
void glesVertexPointer(GLint size, GLenum type, GLsizei stride, const void *pointer);
void glesNormalPointer(GLenum type, GLsizei stride, const void *pointer);
void glesColorPointer(GLint size, GLenum type, GLsizei stride, const void *pointer);
void glesTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void *pointer);
void glesDrawArrays(GLenum mode, GLint first, GLsizei count);
void glesDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices);
void glesGenBuffers(GLsizei n, GLuint *buffers);
void glesBindBuffer(GLenum target, GLuint buffer);
void glesBufferData(GLenum target, GLsizeiptr size, const void *data, GLenum usage);
void glesDeleteBuffers(GLsizei n, const GLuint *buffers);

// --- Display lists (gles_lists.cpp) -----------------------------------------
GLuint glesGenLists(GLsizei range);
void glesNewList(GLuint list, GLenum mode);
void glesEndList(void);
void glesCallList(GLuint list);

// --- Textures (gles_texture.cpp, gles_mipmaps.cpp) --------------------------
void glesGenTextures(GLsizei n, GLuint *textures);
void glesBindTexture(GLenum target, GLuint texture);
void glesTexParameteri(GLenum target, GLenum pname, GLint param);
void glesPixelStorei(GLenum pname, GLint param);
void glesTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, const void *pixels);
void glesTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                       GLenum type, const void *pixels);
void glesTexImage3D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLsizei depth,
                    GLint border, GLenum format, GLenum type, const void *pixels);
void glesCopyTexSubImage3D(GLenum target, GLint level, GLint x, GLint y, GLint z, GLint sx, GLint sy, GLsizei width,
                           GLsizei height);
void glesGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void *pixels);
GLint glesBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, const void *data);
void glesGenerateMipmap(GLenum target);

// --- Framebuffers (gles_framebuffer.cpp) ------------------------------------
GLboolean glesIsRenderbuffer(GLuint renderbuffer);
void glesBindRenderbuffer(GLenum target, GLuint renderbuffer);
void glesDeleteRenderbuffers(GLsizei n, const GLuint *renderbuffers);
void glesGenRenderbuffers(GLsizei n, GLuint *renderbuffers);
void glesRenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height);
void glesGetRenderbufferParameteriv(GLenum target, GLenum pname, GLint *params);
GLboolean glesIsFramebuffer(GLuint framebuffer);
void glesBindFramebuffer(GLenum target, GLuint framebuffer);
void glesDeleteFramebuffers(GLsizei n, const GLuint *framebuffers);
void glesGenFramebuffers(GLsizei n, GLuint *framebuffers);
GLenum glesCheckFramebufferStatus(GLenum target);
void glesFramebufferTexture1D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
void glesFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
void glesFramebufferTexture3D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level,
                              GLint layer);
void glesFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer);
void glesGetFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum pname, GLint *params);
void glesDrawBuffers(GLsizei n, const GLenum *buffers);
void glesReadBuffer(GLenum mode);
void glesReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels);

// --- GLSL objects (gles_program.cpp) ----------------------------------------
GLuint glesCreateShaderObject(GLenum type);
void glesShaderSource(GLuint shader, GLsizei count, const char **strings, const GLint *lengths);
void glesCompileShader(GLuint shader);
GLuint glesCreateProgramObject(void);
void glesAttachObject(GLuint program, GLuint shader);
void glesDetachObject(GLuint program, GLuint shader);
void glesDeleteObject(GLuint object);
void glesLinkProgram(GLuint program);
void glesValidateProgram(GLuint program);
void glesUseProgramObject(GLuint program);
GLuint glesGetHandle(GLenum pname);
void glesGetObjectParameteriv(GLuint object, GLenum pname, GLint *params);
void glesGetObjectParameterfv(GLuint object, GLenum pname, GLfloat *params);
void glesGetInfoLog(GLuint object, GLsizei maxLength, GLsizei *length, char *infoLog);
void glesGetAttachedObjects(GLuint program, GLsizei maxCount, GLsizei *count, GLuint *objects);
void glesGetShaderSource(GLuint shader, GLsizei maxLength, GLsizei *length, char *source);
GLint glesGetUniformLocation(GLuint program, const char *name);
void glesGetActiveUniform(GLuint program, GLuint index, GLsizei maxLength, GLsizei *length, GLint *size,
                          GLenum *type, char *name);
void glesGetUniformfv(GLuint program, GLint location, GLfloat *params);
void glesGetUniformiv(GLuint program, GLint location, GLint *params);
void glesGetProgramivARB(GLenum target, GLenum pname, GLint *params);
void glesUniform1f(GLint location, GLfloat v0);
void glesUniform2f(GLint location, GLfloat v0, GLfloat v1);
void glesUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2);
void glesUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
void glesUniform1i(GLint location, GLint v0);
void glesUniform2i(GLint location, GLint v0, GLint v1);
void glesUniform3i(GLint location, GLint v0, GLint v1, GLint v2);
void glesUniform4i(GLint location, GLint v0, GLint v1, GLint v2, GLint v3);
void glesUniform1fv(GLint location, GLsizei count, const GLfloat *v);
void glesUniform2fv(GLint location, GLsizei count, const GLfloat *v);
void glesUniform3fv(GLint location, GLsizei count, const GLfloat *v);
void glesUniform4fv(GLint location, GLsizei count, const GLfloat *v);
void glesUniform1iv(GLint location, GLsizei count, const GLint *v);
void glesUniform2iv(GLint location, GLsizei count, const GLint *v);
void glesUniform3iv(GLint location, GLsizei count, const GLint *v);
void glesUniform4iv(GLint location, GLsizei count, const GLint *v);
void glesUniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *v);
void glesUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *v);
void glesUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *v);

// --- State queries (gles_query.cpp) -----------------------------------------
void glesGetIntegerv(GLenum pname, GLint *params);
void glesGetFloatv(GLenum pname, GLfloat *params);
const GLubyte *glesGetString(GLenum name);
