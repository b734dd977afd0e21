// Sync device and its track list; reading track files.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "sync.h"

// Keeps named tracks of keys for a device and moves them between memory and files.
// sync_request_track finds a track by name or creates it and loads its file, whose path is built
// from the device's prefix. A file is a 4-byte count followed by 9-byte keys (row, value, type),
// low byte first. Saving goes through a temporary file.
static char *copy_string(const char *s)
{
  size_t n = strlen(s) + 1;
  char *c = (char *)malloc(n);
  if (c) memcpy(c, s, n);
  return c;
}

sync_device *sync_open_device(const char *prefix)
{
  sync_device *d = (sync_device *)malloc(sizeof(sync_device));
  if (!d) return nullptr;
  d->prefix = copy_string(prefix);
  if (!d->prefix) {
    free(d);
    return nullptr;
  }
  d->tracks = nullptr;
  d->num_tracks = 0;
  return d;
}

int sync_find_track(const sync_device *d, const char *name)
{
  for (int i = 0; i < d->num_tracks; i++)
    if (strcmp(d->tracks[i]->name, name) == 0) return i;
  return -1;
}

// The result lies in a static buffer that the next call overwrites. Prefix "a" and name "b" give
// "a_b.track".
const char *sync_track_file_name(const char *prefix, const char *name)
{
  static char path[SYNC_PATH_MAX + 1];
  int n = snprintf(path, sizeof(path), "%s_%s.track", prefix, name);
  // snprintf returns the length it needed, so a value of the buffer's size or more means the path
  // was cut. sync_load_track takes the null as no file.
  if (n < 0 || n >= (int)sizeof(path)) return nullptr;
  return path;
}

static int read_bytes(FILE *f, void *dst, size_t n) { return fread(dst, 1, n, f) == n; }

// Returns 0 only when the file cannot be opened. One too short for a count returns 1 and leaves
// the track's keys as they were.
int sync_load_track(sync_track *t, const char *path)
{
  FILE *f = path ? fopen(path, "rb") : nullptr;
  if (!f) return 0;
  unsigned char head[4];
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  fseek(f, 0, SEEK_SET);
  if (size < 4 || !read_bytes(f, head, 4)) {
    fclose(f);
    return 1;
  }
  int32_t count = (int32_t)((uint32_t)head[0] | (uint32_t)head[1] << 8 | (uint32_t)head[2] << 16 |
                            (uint32_t)head[3] << 24);
  // Never trust the count: only as many keys as the file holds.
  long room = (size - 4) / 9;
  if (count < 0) count = 0;
  // A 25-byte file has room for (25 - 4) / 9 = 2 keys, so a count of 5 becomes 2.
  if (count > room) count = (int32_t)room;
  // With no keys or no memory this is null, the loop is skipped and the track ends up empty.
  track_key *keys = count ? (track_key *)malloc(sizeof(track_key) * (size_t)count) : nullptr;
  int n = 0;
  for (int i = 0; keys && i < count; i++) {
    unsigned char k[9];
    if (!read_bytes(f, k, 9)) break;
    int32_t row = (int32_t)((uint32_t)k[0] | (uint32_t)k[1] << 8 | (uint32_t)k[2] << 16 | (uint32_t)k[3] << 24);
    uint32_t bits = (uint32_t)k[4] | (uint32_t)k[5] << 8 | (uint32_t)k[6] << 16 | (uint32_t)k[7] << 24;
    float value;
    memcpy(&value, &bits, 4);
    // Rows must rise strictly (interpolation divides by their difference);
    // the track ends at the first key that breaks the order.
    if (n > 0 && row <= keys[n - 1].row) break;
    keys[n].row = row;
    keys[n].value = value;
    keys[n].type = (signed char)k[8];
    n++;
  }
  fclose(f);
  // The old keys go only once reading is over; the track owns the new array.
  free(t->keys);
  t->keys = keys;
  t->num_keys = n;
  return 1;
}

// Low byte first on any machine: 0x01020304 is stored as 04 03 02 01.
static void put32(unsigned char *b, uint32_t v)
{
  b[0] = (unsigned char)v;
  b[1] = (unsigned char)(v >> 8);
  b[2] = (unsigned char)(v >> 16);
  b[3] = (unsigned char)(v >> 24);
}

int sync_write_track(const sync_track *t, FILE *f)
{
  unsigned char head[4];
  put32(head, (uint32_t)t->num_keys);
  if (fwrite(head, 1, 4, f) != 4) return 0;
  for (int i = 0; i < t->num_keys; i++) {
    unsigned char k[9];
    uint32_t bits;
    // Copies the float's bit pattern, so a value comes back exactly as saved.
    memcpy(&bits, &t->keys[i].value, 4);
    put32(k, (uint32_t)t->keys[i].row);
    put32(k + 4, bits);
    k[8] = (unsigned char)(signed char)t->keys[i].type;
    if (fwrite(k, 1, 9, f) != 9) return 0;
  }
  return 1;
}

// replace must put the first path in place of the second and return non-zero on success.
int sync_save_track(const sync_track *t, const char *path, int (*replace)(const char *from, const char *to))
{
  char temporary[SYNC_PATH_MAX + 8];
  int n = snprintf(temporary, sizeof(temporary), "%s.new", path ? path : "");
  if (!path || n < 0 || n >= (int)sizeof(temporary)) return 0;
  FILE *f = fopen(temporary, "wb");
  if (!f) return 0;
  int ok = sync_write_track(t, f);
  // The call stands before ok so that it runs even after a failed write; the same order below
  // makes sure the file is closed.
  ok = fflush(f) == 0 && ok;
  ok = fclose(f) == 0 && ok;
  // Only a whole file takes the track file's place; a failed one goes.
  if (ok) ok = replace(temporary, path);
  if (!ok) remove(temporary);
  return ok;
}

sync_track *sync_request_track(sync_device *d, const char *name)
{
  int i = sync_find_track(d, name);
  // Tracks are allocated one by one, so this pointer stays valid when the array of pointers grows.
  if (i >= 0) return d->tracks[i];
  sync_track *t = (sync_track *)malloc(sizeof(sync_track));
  sync_track **grown = (sync_track **)realloc(d->tracks, sizeof(sync_track *) * (size_t)(d->num_tracks + 1));
  char *copy = copy_string(name);
  // realloc may already have moved the array, so a grown one must be kept even when another
  // allocation failed.
  if (!t || !grown || !copy) {
    // Out of memory: a keyless track that is not kept.
    if (grown) d->tracks = grown;
    free(copy);
    static sync_track empty = {nullptr, nullptr, 0};
    free(t);
    return &empty;
  }
  t->name = copy;
  t->keys = nullptr;
  t->num_keys = 0;
  d->tracks = grown;
  d->tracks[d->num_tracks++] = t;
  // The result is not needed: without a file the track stays listed with no keys, and later
  // requests return it without trying the file again.
  sync_load_track(t, sync_track_file_name(d->prefix, name));
  return t;
}
