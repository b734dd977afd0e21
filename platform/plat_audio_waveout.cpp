// The waveOut audio device under the shared stream (plat_audio_stream.cpp):
// a few short buffers stay queued; waveOut sets an event as each one is
// played (CALLBACK_EVENT) and a feeder thread refills it through
// platAudioPull. waveOut functions are never called from a waveOut
// callback, only from this thread and the caller's.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <mmsystem.h>   // waveOut*
#include <stdio.h>
#include <stdlib.h>
#include "plat_audio_device.h"

enum {
  CHANNELS = 2,
  FRAME_BYTES = 4,
  // Six buffers of 25 ms. Wine's waveOut copies ours into a 100 ms mixer
  // buffer and stops the device whenever none is left queued, so with
  // fewer its sound breaks up; the sound follows a pause or seek within
  // about 150 ms.
  BUFFERS = 6,
  BUFFER_MS = 25,
};

static struct {
  CRITICAL_SECTION lock;
  HWAVEOUT out;
  HANDLE played;             // set by waveOut as a buffer comes back
  HANDLE thread;
  volatile LONG stop;
  WAVEHDR headers[BUFFERS];
  int16_t *memory;           // the buffers' samples, one after another
  int bufferFrames;
  int started;
} wo;

// Buffers handed to waveOut and not yet given back. A buffer comes back
// once it has been played, so these are what is still to be heard ahead
// of a refill. (waveOutGetPosition would be finer, but Wine reports the
// frames handed to its mixer there, not the frames heard.)
static int buffersQueued(void)
{
  int n = 0;
  for (int i = 0; i < BUFFERS; i++) n += !(wo.headers[i].dwFlags & WHDR_DONE);
  return n;
}

static void refill(int index)
{
  WAVEHDR *h = &wo.headers[index];
  int ahead = buffersQueued() * wo.bufferFrames;
  EnterCriticalSection(&wo.lock);
  platAudioPull((int16_t *)h->lpData, wo.bufferFrames, ahead);
  LeaveCriticalSection(&wo.lock);
  if (waveOutWrite(wo.out, h, sizeof(*h)) != MMSYSERR_NOERROR)
    h->dwFlags |= WHDR_DONE;   // not taken: tried again at the next wake
}

static DWORD WINAPI feed(LPVOID)
{
  // Prepared headers are marked done, as if given back, to start them off.
  for (int i = 0; i < BUFFERS; i++) wo.headers[i].dwFlags |= WHDR_DONE;
  int next = 0;   // the oldest buffer; waveOut gives them back in order
  while (!InterlockedCompareExchange(&wo.stop, 0, 0)) {
    for (int n = 0; n < BUFFERS && (wo.headers[next].dwFlags & WHDR_DONE); n++) {
      refill(next);
      next = (next + 1) % BUFFERS;
    }
    // The timeout only bounds a missed event.
    WaitForSingleObject(wo.played, 100);
  }
  return 0;
}

static void describe(MMRESULT r, char *why, size_t whySize)
{
  char text[MAXERRORLENGTH] = "";
  if (waveOutGetErrorTextA(r, text, sizeof(text)) != MMSYSERR_NOERROR) snprintf(text, sizeof(text), "error %u", r);
  snprintf(why, whySize, "waveOutOpen: %s", text);
}

int platAudioDeviceOpen(int rate, int *rateObtained, char *why, size_t whySize)
{
  wo.played = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!wo.played) {
    snprintf(why, whySize, "waveOutOpen: no event (error %lu)", GetLastError());
    return 0;
  }
  // The rate asked for, else a rate every device takes; the stream is
  // decoded at whichever opens.
  const int rates[] = {rate, 48000, 44100};
  MMRESULT r = MMSYSERR_ERROR;
  int obtained = 0;
  for (int candidate : rates) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = CHANNELS;
    format.nSamplesPerSec = (DWORD)candidate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = FRAME_BYTES;
    format.nAvgBytesPerSec = (DWORD)candidate * FRAME_BYTES;
    r = waveOutOpen(&wo.out, WAVE_MAPPER, &format, (DWORD_PTR)wo.played, 0, CALLBACK_EVENT);
    if (r == MMSYSERR_NOERROR) {
      obtained = candidate;
      break;
    }
    if (r != WAVERR_BADFORMAT) break;
  }
  if (r != MMSYSERR_NOERROR) {
    describe(r, why, whySize);
    CloseHandle(wo.played);
    return 0;
  }
  wo.bufferFrames = obtained * BUFFER_MS / 1000;
  wo.memory = (int16_t *)calloc((size_t)BUFFERS * wo.bufferFrames, FRAME_BYTES);
  if (!wo.memory) {
    snprintf(why, whySize, "waveOutOpen: no memory for the buffers");
    waveOutClose(wo.out);
    CloseHandle(wo.played);
    return 0;
  }
  for (int i = 0; i < BUFFERS; i++) {
    WAVEHDR *h = &wo.headers[i];
    *h = WAVEHDR();
    h->lpData = (LPSTR)(wo.memory + (size_t)i * wo.bufferFrames * CHANNELS);
    h->dwBufferLength = (DWORD)(wo.bufferFrames * FRAME_BYTES);
    waveOutPrepareHeader(wo.out, h, sizeof(*h));
  }
  InitializeCriticalSection(&wo.lock);
  wo.stop = 0;
  wo.started = 0;
  *rateObtained = obtained;
  return 1;
}

void platAudioDeviceStart(void)
{
  if (wo.started) return;
  wo.thread = CreateThread(nullptr, 0, feed, nullptr, 0, nullptr);
  if (!wo.thread) return;
  // A late refill is a gap in the sound.
  SetThreadPriority(wo.thread, THREAD_PRIORITY_HIGHEST);
  wo.started = 1;
}

void platAudioDeviceClose(void)
{
  if (wo.started) {
    InterlockedExchange(&wo.stop, 1);
    SetEvent(wo.played);
    WaitForSingleObject(wo.thread, INFINITE);
    CloseHandle(wo.thread);
    wo.started = 0;
  }
  // Gives every queued buffer back, so each can be unprepared.
  waveOutReset(wo.out);
  for (int i = 0; i < BUFFERS; i++) waveOutUnprepareHeader(wo.out, &wo.headers[i], sizeof(wo.headers[i]));
  waveOutClose(wo.out);
  CloseHandle(wo.played);
  free(wo.memory);
  wo.memory = nullptr;
  DeleteCriticalSection(&wo.lock);
}

void platAudioDeviceLock(void) { EnterCriticalSection(&wo.lock); }

void platAudioDeviceUnlock(void) { LeaveCriticalSection(&wo.lock); }
