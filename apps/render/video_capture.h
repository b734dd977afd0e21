// Video capture: every frame of a range at a fixed step, piped raw into
// ffmpeg for H.264, then muxed with the same stretch of the soundtrack.
#pragma once
#include "render_options.h"

// Exit code of a capture stopped by Ctrl+C; the file holds what was rendered.
constexpr int CAPTURE_INTERRUPTED_EXIT = 130;

// Returns the process exit code: 0 done, 1 failure, CAPTURE_INTERRUPTED_EXIT.
int captureVideo(const RenderOptions &o);
