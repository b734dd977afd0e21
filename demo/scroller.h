// The scroller's per-character wave, apart from drawing.
#pragma once

// Entries of the per-character arrays; the text must not be longer.
constexpr int SCROLLER_CHARS = 1000;
// Size of the text buffer the scroller copies its text into.
constexpr int SCROLLER_BUFFER = 1008;

// Vertical factor k for scroll time x: 0 while the line runs through the
// middle (demo time in [10.5, 16) or [25.75, 29.75)), else 1.
float scrollerLift(float x);
// Fills SCROLLER_CHARS colours (4 floats), offsets (3) and scales (3).
void scrollerWave(float x, float *colours, float *offsets, float *scales);
