// Inside the audio layer: the output device, the one part each backend
// implements (plat_audio_sdl.cpp, plat_audio_waveout.cpp). The stream, its
// clock and plat_audio.h are shared (plat_audio_stream.cpp); the device
// only moves 16-bit stereo samples to the speakers.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Opens the output for 16-bit stereo near `rate` Hz, not yet pulling.
// 1 on success with the rate it runs at in *rateObtained; 0 with the reason
// in `why`.
int platAudioDeviceOpen(int rate, int *rateObtained, char *why, size_t whySize);
// Starts pulling samples through platAudioPull.
void platAudioDeviceStart(void);
// Stops and closes; no pull runs once it returns.
void platAudioDeviceClose(void);
// Guards the stream's state against the pulling thread. Taken by the
// stream around every access to what a pull touches; usable between open
// and close.
void platAudioDeviceLock(void);
void platAudioDeviceUnlock(void);

// Implemented by the stream, called by the device with its lock held:
// fills `frames` frames (silence where there is nothing to play) and
// stamps the clock. `framesAhead` is how many frames taken earlier are
// still to be heard before the first of these.
void platAudioPull(int16_t *out, int frames, int framesAhead);
