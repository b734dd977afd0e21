// Render targets (frame-buffer objects) and the 256-slot target stack whose
// bottom is the screen; the letter-box viewport rule.
#pragma once
#include "drux_gl.h"
#include "drux_types.h"

constexpr int DRUX_TARGET_STACK_SIZE = 256;
extern druxTarget *druxTargetStack[DRUX_TARGET_STACK_SIZE];
extern int druxTargetTop;

druxTarget *druxTargetCreate(int width, int height, unsigned flags);
druxTarget *druxTargetCreateFormat(int width, int height, GLenum internalFormat, GLenum format, GLenum type);
druxTarget *druxTargetCreateFormatMRT(int width, int height,
                                      GLenum internalFormat0, GLenum format0, GLenum type0,
                                      GLenum internalFormat1, GLenum format1, GLenum type1);
void druxTargetCheckStatus(void);
// Creates the screen target (slot 0) from druxScreenWidth/Height.
void druxInitScreenTarget(void);
void druxTargetPush(druxTarget *target);
void druxTargetPop(void);
// The top of the stack, clamped to its slots as the stack reads it (null
// only before the screen target exists); the screen is slot 0.
druxTarget *druxTargetCurrent(void);
int druxTargetIsScreen(const druxTarget *target);
// The viewport of the top of the stack: a target's part in use at the
// render scale (with the scissor on it below scale 1), or the screen's
// letter-box (scissor off below scale 1).
void druxViewport(void);
// A full-screen quad of the target's part in use, times brightness; below
// scale 1 read as the post passes read it (drux_scale.h).
void druxTargetDraw(druxTarget *target, float brightness, unsigned flags);
