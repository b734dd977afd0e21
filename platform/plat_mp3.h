// Platform layer: a whole MP3 file decoded with libmpg123 into 16-bit
// stereo at a given rate (gapless, exact length from a full scan). Shared
// by every audio backend; the stream in plat_audio_stream.cpp plays it.
#pragma once
#include <stddef.h>
#include <stdint.h>

// libmpg123's global set-up; 1 on success.
int platMp3Start(void);
void platMp3Stop(void);

// Decodes the file at `rate` Hz. 1 on success: *samples (frames * 2 values,
// left and right, to free()) and *frames. 0 on failure with the reason in
// `why`, worded to follow "it" ("cannot be opened (...)", "holds no MP3
// audio", "is longer than 30 minutes", ...).
int platMp3Decode(const char *path, int rate, int16_t **samples, int64_t *frames, char *why, size_t whySize);
