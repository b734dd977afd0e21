// How finely the built-in music tables keep their values: the analyzer
// packs with these steps and the tests hold the expansion to the bounds
// they give.
#pragma once

// The spectrum in steps of 1/8, each frame's rounding errors carried along
// its bins: every value within one step of the analysis, and the sum over
// any run of a frame's bins within one step too (so a mean over the 16 or
// 32 bins the scenes read is within 1/128 or 1/256).
constexpr float SPECTRUM_STEP = 0.125f;
// The bands, read one at a time, in steps of 1/1024 rounded each on its own:
// every value within half a step.
constexpr float BAND_STEP = 1.0f / 1024.0f;
// Columns of the spectrum sharing one predictor in the packed form.
constexpr int SPECTRUM_GROUP = 32;
