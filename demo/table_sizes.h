// The shapes of the music tables: the analyzer writes them, the build
// embeds them and the demo reads them.
#pragma once

constexpr int SPECTRUM_FRAMES = 5348;
constexpr int SPECTRUM_BINS = 511;
constexpr int BAND_FRAMES = 5445;
constexpr int BAND_CHANNELS = 4;
constexpr int BIN_WEIGHT_COUNT = 512;
