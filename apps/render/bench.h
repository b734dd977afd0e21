// The benchmark: the whole timeline at a fixed step, timed frame by frame
// against the reference pipeline of the same frame's passes.
#pragma once
#include "render_options.h"

// Prints the figures on standard output; returns the exit code. With
// `stages`, a second pass over the same frames finishes GL after each stage
// of the timeline and prints the mean time of every stage.
int runBench(const RenderOptions &o, int stages = 0);
// Takes "--stages" off the command line (it goes with --bench); 1 when it
// was there.
int takeStagesFlag(int *argc, char **argv);
