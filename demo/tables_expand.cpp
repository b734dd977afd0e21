// The built-in music tables: packed in the program (tables_pack.h), expanded
// into the float tables the lookups read once at start-up.
#include <string.h>
#include "drux_core.h"  // druxFatalf
#include "tables.h"
#include "tables_pack.h"

float spectrumTable[SPECTRUM_FRAMES * SPECTRUM_BINS];
float bandTable[BAND_FRAMES * BAND_CHANNELS];
float binWeights[BIN_WEIGHT_COUNT];

void expandMusicTables(void)
{
  static bool expanded;
  if (expanded) return;
  expanded = true;
  const char *why = unpackMusicTables(musicTablesPacked, musicTablesPackedSize,
                                      {spectrumTable, SPECTRUM_FRAMES, SPECTRUM_BINS},
                                      {bandTable, BAND_FRAMES, BAND_CHANNELS}, binWeights, BIN_WEIGHT_COUNT);
  if (!why) return;
  // A refused blob leaves the tables half written: silence instead.
  memset(spectrumTable, 0, sizeof spectrumTable);
  memset(bandTable, 0, sizeof bandTable);
  memset(binWeights, 0, sizeof binWeights);
  druxFatalf("the built-in music tables do not expand: %s", why);
}
