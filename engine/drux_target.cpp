// Render targets (a frame-buffer object with a depth renderbuffer and one or
// two colour textures) and the 256-slot target stack whose bottom is the
// screen; below render scale 1 a pushed target is drawn in the part of it
// the scale gives (drux_scale.h). Under the developer override a refused
// push or pop returns, so the stack never reads or writes outside its
// slots and never binds a null target; a depth past the last slot is only
// counted.
#include "drux_core.h"
#include "drux_loadbar.h"
#include "drux_scale.h"
#include "drux_shader.h"   // druxBuildProgram: the drawn target's clamp
#include "drux_state.h"
#include "drux_target.h"
#include "drux_texture.h"
#include "drux_window.h"

druxTarget *druxTargetStack[DRUX_TARGET_STACK_SIZE];
int druxTargetTop = 0;

static struct {
  GLhandleARB partProgram;   // druxTargetDraw below scale 1; made at first use
  int partTried;
} state;

// The target that the top of the stack stands for (the last slot while a
// refused overflow is counted on top of it).
static druxTarget *topTarget(void)
{
  int i = druxTargetTop;
  if (i < 0) i = 0;
  if (i >= DRUX_TARGET_STACK_SIZE) i = DRUX_TARGET_STACK_SIZE - 1;
  return druxTargetStack[i];
}

// The frame-buffer entry points are null only when their check failed
// under the override; then the targets are records without GL objects.
static int fboReady(void)
{
  return glGenFramebuffersEXT && glBindFramebufferEXT && glGenRenderbuffersEXT && glBindRenderbufferEXT &&
         glRenderbufferStorageEXT && glFramebufferRenderbufferEXT && glFramebufferTexture2DEXT &&
         glCheckFramebufferStatusEXT;
}

static void bindFramebuffer(GLuint name)
{
  if (glBindFramebufferEXT) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
}

void druxInitScreenTarget(void)
{
  static druxTarget screen;
  screen = druxTarget{};
  screen.width = druxScreenWidth;
  screen.height = druxScreenHeight;
  druxTargetStack[0] = &screen;
  druxTargetTop = 0;
}

druxTarget *druxTargetCurrent(void) { return topTarget(); }

int druxTargetIsScreen(const druxTarget *target) { return target && target == druxTargetStack[0]; }

void druxTargetCheckStatus(void)
{
  if (!glCheckFramebufferStatusEXT) return;
  GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  switch (status) {
  case GL_FRAMEBUFFER_COMPLETE_EXT: return;
  case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT: druxFatal("GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT\n"); break;
  case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT: druxFatal("GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n"); break;
  case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT: druxFatal("GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT\n"); break;
  case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT: druxFatal("GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT\n"); break;
  case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT: druxFatal("GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT\n"); break;
  case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT: druxFatal("GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT\n"); break;
  case GL_FRAMEBUFFER_UNSUPPORTED_EXT: druxFatal("GL_FRAMEBUFFER_UNSUPPORTED_EXT\n"); break;
  default: druxFatal("UNKNWON\n"); break;
  }
}

// Record, frame buffer and depth renderbuffer; the frame buffer stays bound.
static druxTarget *targetBegin(int width, int height)
{
  druxTarget *t = (druxTarget *)druxMalloc(sizeof(druxTarget));
  if (!t) return nullptr;
  *t = druxTarget{};
  t->width = width;
  t->height = height;
  if (!fboReady()) return t;
  glGenFramebuffersEXT(1, &t->framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->framebuffer);
  glGenRenderbuffersEXT(1, &t->depthbuffer);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, t->depthbuffer);
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, t->depthbuffer);
  return t;
}

// A colour texture of the target's size without contents; it stays bound
// on the active unit so the creator can finish it before attaching.
static GLuint colourTexture(const druxTarget *t, GLenum internalFormat, GLenum format, GLenum type)
{
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, t->width, t->height, 0, format, type, nullptr);
  return name;
}

static void attach(GLenum attachment, GLuint texture)
{
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, GL_TEXTURE_2D, texture, 0);
}

// Completeness, back to the frame buffer the stack says is current (the
// screen during loading), one loading step.
static druxTarget *targetEnd(druxTarget *t)
{
  if (t && fboReady()) {
    druxTargetCheckStatus();
    const druxTarget *top = topTarget();
    bindFramebuffer(top ? top->framebuffer : 0);
  }
  druxLoadingStep();
  return t;
}

druxTarget *druxTargetCreate(int width, int height, unsigned flags)
{
  druxTarget *t = targetBegin(width, height);
  if (t && fboReady()) {
    t->colour0 = colourTexture(t, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
    if (!(flags & TEX_NOMIPMAP) && glGenerateMipmapEXT) glGenerateMipmapEXT(GL_TEXTURE_2D);
    attach(GL_COLOR_ATTACHMENT0_EXT, t->colour0);
  }
  return targetEnd(t);
}

druxTarget *druxTargetCreateFormat(int width, int height, GLenum internalFormat, GLenum format, GLenum type)
{
  druxTarget *t = targetBegin(width, height);
  if (t && fboReady()) {
    t->colour0 = colourTexture(t, internalFormat, format, type);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    attach(GL_COLOR_ATTACHMENT0_EXT, t->colour0);
  }
  return targetEnd(t);
}

druxTarget *druxTargetCreateFormatMRT(int width, int height,
                                      GLenum internalFormat0, GLenum format0, GLenum type0,
                                      GLenum internalFormat1, GLenum format1, GLenum type1)
{
  druxTarget *t = targetBegin(width, height);
  if (t && fboReady()) {
    t->colour0 = colourTexture(t, internalFormat0, format0, type0);
    attach(GL_COLOR_ATTACHMENT0_EXT, t->colour0);
    t->colour1 = colourTexture(t, internalFormat1, format1, type1);
    attach(GL_COLOR_ATTACHMENT1_EXT, t->colour1);
  }
  return targetEnd(t);
}

void druxTargetPush(druxTarget *target)
{
  if (!target) {
    druxFatal("ouch fuck shit fbo");
    // Under the override the current target is pushed again instead, so
    // the caller's pop stays balanced and nothing null is bound.
    target = topTarget();
  }
  druxTargetTop++;
  if (druxTargetTop > DRUX_TARGET_STACK_SIZE - 1) {
    druxFatal("fbo stack overflow");
    return;  // the depth is counted, the slots are not touched
  }
  druxTargetStack[druxTargetTop] = target;
  bindFramebuffer(target->framebuffer);
  GLenum buffers[2] = {GL_NONE, GL_NONE};
  if (target->colour0) {
    buffers[0] = GL_COLOR_ATTACHMENT0_EXT;
    if (target->colour1) buffers[1] = GL_COLOR_ATTACHMENT1_EXT;
  }
  if (glDrawBuffersARB) glDrawBuffersARB(2, buffers);
  druxViewport();
}

void druxTargetPop(void)
{
  if (druxTargetTop < 1) {
    druxFatal("fbo stack underflow");
    return;
  }
  druxTargetTop--;
  glFlush();
  const druxTarget *top = topTarget();
  bindFramebuffer(top ? top->framebuffer : 0);
  druxViewport();
}

void druxViewport(void)
{
  const druxTarget *t = topTarget();
  int scaled = druxScaleGet() < 1.0f;
  if (druxTargetTop >= 1 && t) {
    if (!scaled) {
      glViewport(0, 0, t->width, t->height);
      return;
    }
    // The part in use; clears are kept to it too, so what they cost
    // follows the scale like the rest of the frame.
    druxRect r = druxTargetArea(t);
    glViewport(0, 0, r.width, r.height);
    glScissor(0, 0, r.width, r.height);
    glEnable(GL_SCISSOR_TEST);
    return;
  }
  if (scaled) glDisable(GL_SCISSOR_TEST);
  druxRect v = druxScreenViewport(druxScreenWidth, druxScreenHeight, druxAspectFactor);
  glViewport(v.x, v.y, v.width, v.height);
}

// The part of a target as the post passes read it: scaled and clamped to
// its last texel centre, times the colour as GL_MODULATE. The texture
// matrix can scale but not clamp, and a part drawn magnified would then
// blend in the texels beyond its edge.
static const char *partVertex =
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_FrontColor = gl_Color; gl_Position = ftransform(); }\n";
static const char *partFragment =
    "uniform sampler2D source;\n"
    "uniform vec4 area;\n"
    "void main() { gl_FragColor = texture2D(source, min(gl_TexCoord[0].xy * area.xy, area.zw)) * gl_Color; }\n";

// Null without GLSL; then the texture matrix alone reads the part.
static GLhandleARB partProgram(void)
{
  if (!state.partTried) {
    state.partTried = 1;
    if (glCreateProgramObjectARB && glUseProgramObjectARB)
      state.partProgram = druxBuildProgram("targetpart", partVertex, partFragment, "");
  }
  return state.partProgram;
}

void druxTargetDraw(druxTarget *target, float brightness, unsigned flags)
{
  if (!target) return;
  druxPushAll();
  druxState2D(flags);
  druxDisableTextureUnits();
  druxBindTargetTexture(target, GL_TEXTURE0_ARB, flags | TEX_CLAMP | TEX_NOMIPMAP);
  float a = brightness;
  if (flags & DRUX_ALPHA)
    glColor4f(1, 1, 1, a);
  else
    glColor4f(a, a, a, a);
  // At 1 the whole texture is read as it always was, by fixed function.
  GLhandleARB part = druxScaleGet() < 1.0f ? partProgram() : 0;
  if (part) {
    glUseProgramObjectARB(part);
    glUniform1iARB(glGetUniformLocationARB(part, "source"), 0);
    druxUniformTargetArea(part, "area", target);
  }
  druxQuad();
  if (part) glUseProgramObjectARB(0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  druxPopAll();
}
