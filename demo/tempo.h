// The soundtrack's tempo and the clocks made from it. The synthesizer
// writes the music to it, the analyzer cuts its tables by it, and the
// demo and every harness turn music time into rows and seconds with it.
#pragma once

constexpr int SAMPLE_RATE = 44100;
constexpr double BEATS_PER_MINUTE = 140.0;
constexpr int ROWS_PER_BEAT = 4;
constexpr int BEATS_PER_UNIT = 16;   // beats in a unit of demo time
// One frame of the music tables.
constexpr int TABLE_FRAME_MS = 40;
constexpr int TABLE_FRAME_SAMPLES = SAMPLE_RATE * TABLE_FRAME_MS / 1000;

// Rows at 28/3 a second, 64 to a unit of demo time.
constexpr double ROWS_PER_SECOND = BEATS_PER_MINUTE * ROWS_PER_BEAT / 60.0;
constexpr double ROWS_PER_UNIT = ROWS_PER_BEAT * BEATS_PER_UNIT;
// A beat is a whole number of samples, so beat 0 and every bar start on one.
constexpr long BEAT_SAMPLES = (long)(SAMPLE_RATE * 60 / BEATS_PER_MINUTE);
static_assert(BEAT_SAMPLES * BEATS_PER_MINUTE == SAMPLE_RATE * 60.0, "a beat is a whole number of samples");
static_assert(TABLE_FRAME_SAMPLES * 1000 == SAMPLE_RATE * TABLE_FRAME_MS, "a table frame is whole samples");

// Demo time -> table frames: beats, minutes, milliseconds, frames, in this
// order (the tables were made and are read with this arithmetic).
inline double tableFrameAt(double t) { return t * BEATS_PER_UNIT / BEATS_PER_MINUTE * 60000 / TABLE_FRAME_MS; }
