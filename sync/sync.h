// Sync tracks: named key lists on music rows, read once from track files
// (prefix + "_" + name + ".track") and interpolated at fractional rows.
#pragma once
#include <stdio.h>  // FILE

enum sync_key_type { KEY_STEP = 0, KEY_LINEAR = 1, KEY_SMOOTH = 2, KEY_RAMP = 3 };

struct track_key {
  int row;
  float value;
  int type;
};

struct sync_track {
  char *name;
  track_key *keys;
  int num_keys;
};

struct sync_device {
  char *prefix;
  sync_track **tracks;
  int num_tracks;
};

// Longest track file name accepted, as the platform's path length.
#define SYNC_PATH_MAX 260

sync_device *sync_open_device(const char *prefix);
sync_track *sync_request_track(sync_device *device, const char *name);
int sync_find_track(const sync_device *device, const char *name);
// The file name in a static buffer, or null when it does not fit.
const char *sync_track_file_name(const char *prefix, const char *name);
// 1 when the file was read, 0 when it cannot be opened (the track keeps its
// keys); damaged files keep their whole, well-ordered leading keys.
int sync_load_track(sync_track *track, const char *path);
// The track in the file format sync_load_track reads: a little-endian key
// count, then per key its row, its value's bits and its type byte.
// 1 when every byte was written.
int sync_write_track(const sync_track *track, FILE *f);
// Writes path + ".new" whole, then has `replace` put it in the place of
// path in one step (platReplaceFile), so a crash never leaves half a file.
// 1 on success; on failure the old file is untouched and ".new" removed.
int sync_save_track(const sync_track *track, const char *path, int (*replace)(const char *from, const char *to));
int sync_search_key(const sync_track *track, int row);
float sync_get_value(const sync_track *track, double row);
// The key at row set (replacing one there) or deleted, rows kept in order.
// 0 when memory runs out, or when there is no key to delete.
int sync_set_key(sync_track *track, int row, float value, int type);
int sync_delete_key(sync_track *track, int row);
// Every key gone (a sync editor's keys replace the file's).
void sync_clear_keys(sync_track *track);
int sync_get_int(const sync_track *track, double row);
