// The music clock: the soundtrack stream drives demo time; transport keys.
#pragma once
#include "plat_audio.h"
#include "sync.h"
#include "tempo.h"   // rows, units and seconds

// The clock reads a row a little above where it is, so a frame at a seek
// target sees that row and not the one before it.
constexpr double ROW_READ_AHEAD = 0.001;
constexpr double musicRowToTime(double row) { return row / ROWS_PER_UNIT; }
constexpr double musicTimeToRow(double t) { return t * ROWS_PER_UNIT; }
constexpr double musicRowsToSeconds(double rows) { return rows / ROWS_PER_SECOND; }
constexpr double musicTimeToSeconds(double t) { return musicRowsToSeconds(musicTimeToRow(t)); }
// The row the clock reads at a position of the stream in seconds.
constexpr double musicRowAtSeconds(double seconds) { return seconds * ROWS_PER_SECOND + ROW_READ_AHEAD; }
constexpr float DEMO_END_TIME = 31.125f;

extern PlatStream musicStream;
extern sync_device *syncDevice;
extern sync_track *syncPartikle;
extern sync_track *syncPartfx;

// Opens the sync device and requests the two tracks: the tracks alone for
// a silent show, and the first part of musicStart. 0, after the fatal
// error, when the device cannot be opened.
int musicStartTracks(void);
// The audio, the soundtrack, the tracks, and the music playing.
void musicStart(void);
void musicStop(void);
double musicRow(PlatStream stream);
void musicPause(PlatStream stream, int pause);
void musicSeekRow(PlatStream stream, int row);
int musicIsPlaying(PlatStream stream);
// A message as the main loop received it: the transport keys (Space, Page
// Up / Down, Up / Down) act on the music; anything else is left alone.
void musicKey(uint32_t message, uintptr_t wParam);
