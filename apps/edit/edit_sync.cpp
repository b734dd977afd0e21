// Sync editor link hooks onto the music clock and the track files.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>       // getenv, strtol
#include "edit_sync.h"
#include "editor_link.h"
#include "editor_protocol.h"  // SYNC_EDITOR_PORT
#include "music.h"
#include "plat_path.h"        // platReplaceFile

// The link's hooks: each takes a context pointer first, unused here since musicStream is a global.
static void seekTo(void *, int row) { musicSeekRow(musicStream, row); }
static void pauseMusic(void *, int pause) { musicPause(musicStream, pause); }

// Every track the demo uses goes to the file it was read from.
static int saveTracks(void *)
{
  // Stops at the first track that fails; those before it are already written.
  int saved = 0;
  for (int i = 0; i < syncDevice->num_tracks; i++) {
    const sync_track *t = syncDevice->tracks[i];
    const char *path = sync_track_file_name(syncDevice->prefix, t->name);
    if (!path || !sync_save_track(t, path, platReplaceFile)) {
      fprintf(stderr, "sync editor: could not save track %s to %s\n", t->name, path ? path : "(name too long)");
      return 0;
    }
    saved++;
  }
  fprintf(stderr, "sync editor: saved %d tracks\n", saved);
  return 1;
}

static int editorPort(void)
{
  const char *text = getenv("QUENZAL_EDITOR_PORT");
  if (!text || !*text) return SYNC_EDITOR_PORT;
  char *end = nullptr;
  long port = strtol(text, &end, 10);
  // Anything after the digits is refused, so 1338x falls back to the default, as do 0 and 70000;
  // an overflowing number comes back from strtol clamped and fails the range test too.
  if (*end || port < 1 || port > 65535) {
    fprintf(stderr, "sync editor: QUENZAL_EDITOR_PORT=%s is no port; using %d\n", text, SYNC_EDITOR_PORT);
    return SYNC_EDITOR_PORT;
  }
  return (int)port;
}

void editSyncStart(void)
{
  const char *host = getenv("QUENZAL_EDITOR_HOST");
  if (!host || !*host) host = "127.0.0.1";
  // Static, so the pointer passed on stays valid after this function returns.
  static const sync_link_hooks hooks = {seekTo, pauseMusic, saveTracks, nullptr};
  sync_link_start(syncDevice, host, editorPort(), &hooks);
}

void editSyncUpdate(double now)
{
  double row = floor(musicRow(musicStream));
  // Clamped before the cast, because converting a double outside int's range is undefined; row -1
  // becomes 0.
  int at = row < 0.0 ? 0 : row > 2147483647.0 ? 2147483647 : (int)row;
  sync_link_update(now, musicIsPlaying(musicStream), at);
}

void editSyncStop(void) { sync_link_stop(); }
