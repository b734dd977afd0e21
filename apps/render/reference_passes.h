// The floor under a frame's post-processing: the full-screen passes the
// frame drew (recorded by the engine's pass trace), drawn again into the
// same targets in the same order through a one-tap shader.
#pragma once
#include "drux_types.h"

// Builds the one-tap program. Call once after start-up.
void referenceSetup(void);
// Draws `count` passes into trace[i]'s target, each reading the colour of
// the target drawn before it, and finishes. Returns the seconds it took.
double referenceReplay(druxTarget *const *trace, int count);
