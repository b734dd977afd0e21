// A sync editor's byte stream: whatever arrives, in whatever pieces, the
// session either goes on or stops with a reason, and the tracks keep keys
// the player can use (rows rising strictly, real numbers, known types).
// The first byte chooses the piece size; the rest is the stream.
#include <math.h>
#include <stdlib.h>
#include "editor_session.h"
#include "fuzz_support.h"
#include "sync.h"

namespace {

int sink(void *, const unsigned char *, size_t) { return 1; }
void ignoreRow(void *, int) {}
void ignorePause(void *, int) {}
int saved(void *) { return 1; }

void checkTrack(const sync_track *t)
{
  if (t->num_keys < 0 || (t->num_keys > 0 && !t->keys)) fuzzFail("key count and keys disagree");
  for (int i = 0; i < t->num_keys; i++) {
    if (i > 0 && t->keys[i].row <= t->keys[i - 1].row) fuzzFail("rows do not rise strictly");
    if (t->keys[i].row < 0) fuzzFail("a negative row");
    if (!isfinite(t->keys[i].value)) fuzzFail("a key that is not a number");
    if (t->keys[i].type < KEY_STEP || t->keys[i].type > KEY_RAMP) fuzzFail("an unknown interpolation");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1) return 0;
  size_t piece = (size_t)data[0] % 16 + 1;
  data++;
  size--;
  sync_device *d = sync_open_device("/nonexistent/sync");
  sync_request_track(d, "partikle");
  sync_request_track(d, "partfx");
  const sync_editor_io io = {sink, ignoreRow, ignorePause, saved, nullptr};
  sync_editor_session s;
  sync_editor_begin(&s, &io);
  for (size_t at = 0; at < size; at += piece) {
    size_t n = size - at < piece ? size - at : piece;
    const char *why = nullptr;
    int ok = sync_editor_receive(&s, d, data + at, n, &io, &why);
    if (s.held > SYNC_EDITOR_INBOX) fuzzFail("more held than the inbox");
    if (!ok) {
      if (!why || !*why) fuzzFail("stopped without a reason");
      break;
    }
  }
  for (int i = 0; i < d->num_tracks; i++) checkTrack(d->tracks[i]);
  for (int i = 0; i < d->num_tracks; i++) {
    free(d->tracks[i]->keys);
    free(d->tracks[i]->name);
    free(d->tracks[i]);
  }
  free(d->tracks);
  free(d->prefix);
  free(d);
  return 0;
}
