// One connection's conversation with the sync editor, on bytes: the
// greeting, the track requests, the editor's commands applied, the rows
// sent back. The socket, the reconnecting and the music clock stay with
// the caller (through sync_editor_io), so this runs in tests on byte
// strings alone.
#pragma once
#include <stddef.h>
#include "editor_protocol.h"
#include "sync.h"

struct sync_editor_io {
  // Sends all of bytes or returns 0 (the connection is then given up).
  int (*send)(void *context, const unsigned char *bytes, size_t size);
  void (*set_row)(void *context, int row);
  void (*pause)(void *context, int pause);
  // Every track to its file; 0 when one could not be saved.
  int (*save)(void *context);
  void *context;
};

constexpr size_t SYNC_EDITOR_INBOX = 4096;

struct sync_editor_session {
  int greeted;           // the editor's greeting has come
  unsigned char inbox[SYNC_EDITOR_INBOX];
  size_t held;           // bytes of an unfinished command or greeting
  int rowSent;           // the last row sent; -1: none yet
};

// A new connection: sends the demo's greeting. 0 when it cannot be sent.
int sync_editor_begin(sync_editor_session *s, const sync_editor_io *io);
// Bytes from the editor. Before its greeting they must spell it; then come
// whole or partial commands, kept until complete. After the greeting every
// track of the device is requested by name, in the order the demo first
// asked for them. 0 with the reason when the conversation cannot go on (a
// wrong greeting, a command the editor never sends, a key command the
// tracks refuse, a send that failed).
int sync_editor_receive(sync_editor_session *s, sync_device *device, const unsigned char *bytes, size_t size,
                        const sync_editor_io *io, const char **why);
// While playing: the row the demo is at, sent when it changed.
int sync_editor_playing_at(sync_editor_session *s, int row, const sync_editor_io *io);
