// The music analysis tables: a spectrum and four band levels of the
// soundtrack for every 40 ms, built into the program, and their lookups by
// demo time (64 music rows per unit, 25 table frames per second of music).
#pragma once
#include <stdint.h>
#include "table_sizes.h"

// Frame-major float tables, made by tools/analyze from data/soundtrack.mp3.
// The program carries them packed and expandMusicTables fills these once at
// start-up; nothing writes them after that.
extern float spectrumTable[]; // SPECTRUM_FRAMES x SPECTRUM_BINS, each bin's mean about 1
extern float bandTable[];     // BAND_FRAMES x BAND_CHANNELS: kick, bass, mids, highs
extern float binWeights[];    // BIN_WEIGHT_COUNT, follows the average spectrum

// Expands the built-in packed tables (tables_pack.h) into the three above;
// later calls return at once. A blob that does not expand is a fatal error
// (with the override the tables stay zero).
void expandMusicTables(void);
// The packed tables as built in, and their size in bytes.
extern const unsigned char musicTablesPacked[];
extern const uint32_t musicTablesPackedSize;

// One spectrum bin (0 to 510; 511 reads as 510) at demo time t, interpolated
// between frames; times outside the table read its first or last frame.
float spectrumAt(float t, int bin);
// One band channel (0 to 3) at demo time t, likewise.
float bandAt(float t, int channel);
// The weighted mean of bins [first, end) at demo time t.
float spectrumLevel(float t, float first, float end);

// The same lookups over any frame-major table, so they can be checked on
// small hand-made ones.
struct MusicTable {
  const float *data;
  int frames;
  int width; // values per frame
};
float musicTableAt(const MusicTable &table, float t, int column);
float musicTableLevel(const MusicTable &spectrum, const float *weights, int weightCount, float t, float first,
                      float end);
