// The editor's key commands applied to the device's tracks, after the
// checks only the tracks make possible.
#include <limits.h>
#include <math.h>
#include "editor_apply.h"

int sync_apply_key_command(sync_device *d, const sync_command *c, const char **why)
{
  if (c->type != SYNC_SET_KEY && c->type != SYNC_DELETE_KEY) {
    *why = "not a key command";
    return 0;
  }
  if (c->track >= (uint32_t)d->num_tracks) {
    *why = "the editor named a track the demo never asked for";
    return 0;
  }
  if (c->row > (uint32_t)INT_MAX) {
    *why = "the editor sent a row beyond the tracks' range";
    return 0;
  }
  sync_track *t = d->tracks[c->track];
  if (c->type == SYNC_DELETE_KEY) {
    sync_delete_key(t, (int)c->row);   // a key already gone is no fault
    return 1;
  }
  if (c->interpolation < KEY_STEP || c->interpolation > KEY_RAMP) {
    *why = "the editor sent an unknown interpolation";
    return 0;
  }
  if (!isfinite(c->value)) {
    *why = "the editor sent a value that is not a number";
    return 0;
  }
  if (!sync_set_key(t, (int)c->row, c->value, c->interpolation)) {
    *why = "no memory for the key";
    return 0;
  }
  return 1;
}
