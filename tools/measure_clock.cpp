// Measures the music clock against wall time: plays data/soundtrack.mp3
// (any audio device; on Linux SDL_AUDIODRIVER=dummy works) for N seconds,
// reading the row every ~16 ms as the frame loop would, and prints the
// drift between music time and wall time and the largest frame-to-frame
// step.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include "data_folder.h"
#include "data_paths.h"
#include "music.h"
#include "plat_audio.h"
#include "plat_clock.h"
#include "plat_window.h"   // platSleep

int main(int argc, char **argv)
{
  double seconds = argc > 1 ? atof(argv[1]) : 60.0;
  char searched[DATA_FOLDER_SEARCHED_SIZE];
  if (!findDataFolder(searched, sizeof(searched))) {
    fprintf(stderr, "measure-clock: no data folder: looked for %s\n", searched);
    return 1;
  }
  if (!platAudioInit(-1, SAMPLE_RATE, nullptr)) return 1;
  PlatStream s = platStreamCreateFile(SOUNDTRACK_PATH);
  if (!s) return 1;
  platAudioStart();
  platChannelPlay(s, 0);
  double t0 = platWallSeconds();
  double startRow = musicRow(s), last = startRow, maxStep = 0, maxDrift = 0, sumStep = 0, maxJitter = 0, lastWall = 0;
  long frames = 0;
  for (;;) {
    platSleep(16);
    double wall = platWallSeconds() - t0;
    double row = musicRow(s);
    double step = musicRowToTime(row - last);  // demo-time units
    // How far a frame's step in music time strays from its step in wall time.
    double jitter = fabs(musicRowsToSeconds(row - last) - (wall - lastWall));
    if (jitter > maxJitter) maxJitter = jitter;
    lastWall = wall;
    if (step > maxStep) maxStep = step;
    sumStep += step;
    frames++;
    last = row;
    double drift = musicRowsToSeconds(row - startRow) - wall;
    if (fabs(drift) > fabs(maxDrift)) maxDrift = drift;
    if (wall >= seconds) {
      printf("played %.1f s: final drift %+.2f ms, largest drift %+.2f ms\n", wall, drift * 1000, maxDrift * 1000);
      printf("frames %ld, mean step %.5f units, largest step %.5f units (%.1f ms of music)\n", frames,
             sumStep / frames, maxStep, musicTimeToSeconds(maxStep) * 1000);
      printf("largest difference between a frame's music step and its wall-time step: %.2f ms\n", maxJitter * 1000);
      break;
    }
  }
  platStreamFree(s);
  platAudioFree();
  return 0;
}
