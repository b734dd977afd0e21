// Platform layer: 16-bit stereo from one sample rate to another, for a
// soundtrack whose rate the audio device does not run at. Shared.
#pragma once
#include <stdint.h>

// A new buffer (to free()) of round(frames * to / from) frames at `to` Hz,
// in step with the input: output frame j sounds at input time j * from / to.
// Null when memory runs out.
int16_t *platResample(const int16_t *in, int64_t frames, int from, int to, int64_t *outFrames);
