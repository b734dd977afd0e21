// PNG frames: one, a list of demo times, or a sequence on the frame clock.
#pragma once
#include "render_options.h"

// Return the exit code.
int renderStills(const RenderOptions &o);
int renderSequence(const RenderOptions &o);
