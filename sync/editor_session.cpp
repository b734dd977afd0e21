// The sync editor conversation.
#include <string.h>
#include "editor_apply.h"
#include "editor_session.h"

// Runs one connection's conversation over callbacks, starting with a greeting that also resets the
// session. Received bytes gather in the inbox until they spell the editor's greeting, which
// triggers the track requests, and then until they form whole commands, which are applied in
// order. Rows go out only after that greeting. A 0 from any step means the connection should be
// given up.
int sync_editor_begin(sync_editor_session *s, const sync_editor_io *io)
{
  *s = sync_editor_session{};
  s->rowSent = -1;
  return io->send(io->context, (const unsigned char *)SYNC_CLIENT_GREETING, strlen(SYNC_CLIENT_GREETING));
}

// The editor answers each request with the track's keys, which replace
// the file's (or the last connection's) whole.
static int requestTracks(sync_device *d, const sync_editor_io *io)
{
  unsigned char request[5 + SYNC_NAME_MAX];
  // The order of the requests matters: key commands later name a track by this index.
  for (int i = 0; i < d->num_tracks; i++) {
    sync_clear_keys(d->tracks[i]);
    size_t n = sync_encode_get_track(d->tracks[i]->name, request, sizeof(request));
    if (n == 0 || !io->send(io->context, request, n)) return 0;
  }
  return 1;
}

static int apply(const sync_command *c, sync_device *d, const sync_editor_io *io, const char **why)
{
  switch (c->type) {
  case SYNC_SET_KEY:
  case SYNC_DELETE_KEY: return sync_apply_key_command(d, c, why);
  case SYNC_SET_ROW:
    // Rows are ints on this side, so a larger value would not survive the cast below.
    if (c->row > 0x7fffffffu) {
      *why = "the editor sent a row beyond the tracks' range";
      return 0;
    }
    io->set_row(io->context, (int)c->row);
    return 1;
  case SYNC_PAUSE: io->pause(io->context, c->pause); return 1;
  case SYNC_SAVE_TRACKS:
    if (!io->save(io->context)) {
      *why = "a track could not be saved";
      return 0;
    }
    return 1;
  default: *why = "the editor sent an unknown command"; return 0;
  }
}

int sync_editor_receive(sync_editor_session *s, sync_device *d, const unsigned char *bytes, size_t size,
                        const sync_editor_io *io, const char **why)
{
  while (size > 0) {
    // At least one byte always fits, so the loop advances: a pass leaves at most 11 bytes of
    // greeting or 13 of a command.
    size_t take = SYNC_EDITOR_INBOX - s->held < size ? SYNC_EDITOR_INBOX - s->held : size;
    memcpy(s->inbox + s->held, bytes, take);
    s->held += take;
    bytes += take;
    size -= take;
    size_t at = 0;
    if (!s->greeted) {
      size_t n = strlen(SYNC_SERVER_GREETING);
      // Compares only what has come: "hel" passes and waits, while a wrong byte fails at once.
      size_t have = s->held < n ? s->held : n;
      if (memcmp(s->inbox, SYNC_SERVER_GREETING, have) != 0) {
        *why = "the other side did not greet as the sync editor";
        return 0;
      }
      if (s->held < n) continue;
      s->greeted = 1;
      // Commands that arrived together with the greeting are parsed from here.
      at = n;
      if (!requestTracks(d, io)) {
        *why = "the track requests could not be sent";
        return 0;
      }
    }
    for (;;) {
      sync_command c;
      int used = sync_parse_command(s->inbox + at, s->held - at, &c, why);
      if (used == SYNC_PARSE_BAD) return 0;
      if (used == SYNC_PARSE_MORE) break;
      // A refused command ends the conversation, but those before it stay applied.
      if (!apply(&c, d, io, why)) return 0;
      at += (size_t)used;
    }
    // What is left is the start of one command, far shorter than the inbox.
    memmove(s->inbox, s->inbox + at, s->held - at);
    s->held -= at;
  }
  return 1;
}

int sync_editor_playing_at(sync_editor_session *s, int row, const sync_editor_io *io)
{
  // Nothing to send counts as success, since 0 would make the caller drop the connection.
  if (!s->greeted || row == s->rowSent || row < 0) return 1;
  unsigned char message[5];
  size_t n = sync_encode_set_row((uint32_t)row, message, sizeof(message));
  if (!io->send(io->context, message, n)) return 0;
  s->rowSent = row;
  return 1;
}
