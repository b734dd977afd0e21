// The SDL2 audio device under the shared stream (plat_audio_stream.cpp):
// SDL's audio thread calls the callback with the device lock held, and the
// callback pulls from the stream. SDL converts to the device's format, so
// the rate asked for is the rate obtained.
#include <stdio.h>
#include <SDL2/SDL.h>
#include "plat_audio_device.h"

enum { CHANNELS = 2, FRAME_BYTES = 4, DEVICE_FRAMES = 1024 };

static struct {
  SDL_AudioDeviceID device;
  int bufferFrames;   // frames SDL holds ahead of the block being taken
} sdl;

static void fill(void *, Uint8 *out, int len)
{
  // SDL plays the previous block while this one is filled.
  platAudioPull((int16_t *)out, len / FRAME_BYTES, sdl.bufferFrames);
}

int platAudioDeviceOpen(int rate, int *rateObtained, char *why, size_t whySize)
{
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    snprintf(why, whySize, "SDL audio: %s", SDL_GetError());
    return 0;
  }
  SDL_AudioSpec want = {}, have;
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = CHANNELS;
  want.samples = DEVICE_FRAMES;
  want.callback = fill;
  sdl.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!sdl.device) {
    snprintf(why, whySize, "SDL_OpenAudioDevice: %s", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  sdl.bufferFrames = have.samples;
  *rateObtained = have.freq;
  return 1;
}

void platAudioDeviceStart(void) { SDL_PauseAudioDevice(sdl.device, 0); }

void platAudioDeviceClose(void)
{
  SDL_CloseAudioDevice(sdl.device);
  sdl.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void platAudioDeviceLock(void) { SDL_LockAudioDevice(sdl.device); }

void platAudioDeviceUnlock(void) { SDL_UnlockAudioDevice(sdl.device); }
