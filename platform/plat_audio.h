// Platform layer: MP3 stream playback with the operations the music clock
// needs (init, open a file stream with exact positions, play, pause, state,
// position in bytes, bytes <-> seconds, seek, update, free). Positions are
// bytes of the decoded 16-bit stereo stream at the rate the output device
// runs at (the rate asked of platAudioInit where the device takes it). The
// stream and its clock are plat_audio_stream.cpp over libmpg123
// (plat_mp3.cpp); the devices are plat_audio_sdl.cpp and
// plat_audio_waveout.cpp.
#pragma once
#include <stdint.h>

typedef uint32_t PlatStream;   // 0 = none

enum { PLAT_ACTIVE_STOPPED = 0, PLAT_ACTIVE_PLAYING = 1, PLAT_ACTIVE_STALLED = 2, PLAT_ACTIVE_PAUSED = 3 };

int platAudioInit(int device, int frequency, void *window);  // 1 on success
int platAudioStart(void);
void platAudioFree(void);
PlatStream platStreamCreateFile(const char *path);   // whole file decoded up front; 0 on failure
void platStreamFree(PlatStream stream);
int platChannelPlay(PlatStream stream, int restart);
int platChannelPause(PlatStream stream);
int platChannelIsActive(PlatStream stream);
int64_t platChannelGetPosition(PlatStream stream);     // bytes, the sample being heard now
int platChannelSetPosition(PlatStream stream, int64_t bytes);
int64_t platChannelGetLength(PlatStream stream);       // bytes
double platChannelBytes2Seconds(PlatStream stream, int64_t bytes);
int64_t platChannelSeconds2Bytes(PlatStream stream, double seconds);
int platUpdate(int length);
// Why the last platAudioInit or platStreamCreateFile failed, for messages
// ("cannot be opened (...)", "holds no MP3 audio", ...).
const char *platAudioError(void);
