// The benchmark: the whole timeline at a fixed step, timed frame by frame
// against the reference pipeline of the same frame's passes.
#pragma once
#include "render_options.h"

// Prints the figures on standard output; returns the exit code.
int runBench(const RenderOptions &o);
