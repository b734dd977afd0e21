// Editing a track's keys in place, rows kept strictly rising (interpolation
// divides by the difference of two rows).
#include <stdlib.h>
#include <string.h>
#include "sync.h"

int sync_set_key(sync_track *t, int row, float value, int type)
{
  int at = sync_search_key(t, row);
  if (at >= 0) {
    t->keys[at].value = value;
    t->keys[at].type = type;
    return 1;
  }
  at = -at - 1;
  track_key *keys = (track_key *)realloc(t->keys, sizeof(track_key) * (size_t)(t->num_keys + 1));
  if (!keys) return 0;
  memmove(keys + at + 1, keys + at, sizeof(track_key) * (size_t)(t->num_keys - at));
  keys[at] = track_key{row, value, type};
  t->keys = keys;
  t->num_keys++;
  return 1;
}

int sync_delete_key(sync_track *t, int row)
{
  int at = sync_search_key(t, row);
  if (at < 0) return 0;
  memmove(t->keys + at, t->keys + at + 1, sizeof(track_key) * (size_t)(t->num_keys - at - 1));
  t->num_keys--;
  return 1;
}

void sync_clear_keys(sync_track *t)
{
  free(t->keys);
  t->keys = nullptr;
  t->num_keys = 0;
}
