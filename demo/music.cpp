// The music clock: stream position -> music row; pause and seek keys.
#include <math.h>
#include "drux_core.h"
#include "drux_window.h"
#include "data_paths.h"
#include "music.h"

PlatStream musicStream = 0;
sync_device *syncDevice = nullptr;
sync_track *syncPartikle = nullptr;
sync_track *syncPartfx = nullptr;

static int openTracks(void)
{
  syncDevice = sync_open_device(SYNC_PREFIX);
  if (!syncDevice) return 0;
  syncPartikle = sync_request_track(syncDevice, "partikle");
  syncPartfx = sync_request_track(syncDevice, "partfx");
  return 1;
}

int musicStartTracks(void)
{
  if (openTracks()) return 1;
  druxFatal("error initializing rocket");
  return 0;
}

void musicStart(void)
{
  // The audio system's own reason follows; without a device the README
  // tells how to run silently.
  if (!platAudioInit(-1, SAMPLE_RATE, druxWindow)) druxFatalf("failed to init bass: %s", platAudioError());
  musicStream = platStreamCreateFile(SOUNDTRACK_PATH);
  if (!musicStream) {
    druxFatalf("error opening tune %s: it %s", SOUNDTRACK_PATH, platAudioError());
    return;
  }
  // A tune that ends early would freeze the picture before the end time
  // (a cut-off download, say): refuse it instead of hanging at its end.
  double seconds = platChannelBytes2Seconds(musicStream, platChannelGetLength(musicStream));
  if (seconds * ROWS_PER_SECOND < musicTimeToRow(DEMO_END_TIME))
    druxFatalf("error opening tune %s: it lasts %.1f s, the show needs %.1f s", SOUNDTRACK_PATH, seconds,
               musicTimeToSeconds(DEMO_END_TIME));
  if (!musicStartTracks()) return;
  platAudioStart();
  platChannelPlay(musicStream, 0);
}

void musicStop(void)
{
  platStreamFree(musicStream);
  musicStream = 0;
  platAudioFree();
}

double musicRow(PlatStream stream)
{
  int64_t bytes = platChannelGetPosition(stream);
  double seconds = platChannelBytes2Seconds(stream, bytes);
  return musicRowAtSeconds(seconds);
}

void musicPause(PlatStream stream, int pause)
{
  if (pause)
    platChannelPause(stream);
  else
    platChannelPlay(stream, 0);
}

void musicSeekRow(PlatStream stream, int row)
{
  double seconds = musicRowsToSeconds(row);
  platChannelSetPosition(stream, platChannelSeconds2Bytes(stream, seconds));
}

int musicIsPlaying(PlatStream stream) { return platChannelIsActive(stream) == PLAT_ACTIVE_PLAYING; }

static void seekBy(int rows)
{
  double row = floor(musicRow(musicStream)) + rows;
  // Keep the row within int range; the audio layer clamps to the stream.
  if (row < -2147483647.0) row = -2147483647.0;
  if (row > 2147483647.0) row = 2147483647.0;
  musicSeekRow(musicStream, (int)row);
}

void musicKey(uint32_t message, uintptr_t wParam)
{
  if (message != WM_KEYDOWN) return;
  switch (wParam) {
  case VK_SPACE: musicPause(musicStream, musicIsPlaying(musicStream)); break;
  case VK_PRIOR: seekBy(-16); break;
  case VK_NEXT: seekBy(16); break;
  case VK_UP: seekBy(-1); break;
  case VK_DOWN: seekBy(1); break;
  default: break;
  }
}
