// A record of the full-screen quads a frame draws and the target each went
// into, so a tool can replay the same pass sequence with a trivial shader
// and measure the floor under the post-processing.
#pragma once
#include "drux_types.h"

constexpr int DRUX_PASS_TRACE_SIZE = 128;

extern int druxPassTracing;   // non-zero: the full-screen quads are recorded
extern int druxPassCount;     // quads recorded since the last start; may pass the size
// The target current at each recorded quad (the screen target for the
// bottom of the stack); only the first DRUX_PASS_TRACE_SIZE are kept.
extern druxTarget *druxPassTrace[DRUX_PASS_TRACE_SIZE];

void druxPassTraceStart(void);
void druxPassTraceStop(void);
// Called by druxQuad and druxColorQuad; nothing unless tracing.
void druxPassNote(void);
