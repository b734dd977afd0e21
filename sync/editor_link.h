// The demo's live link to a sync editor over TCP: connects, keeps the
// conversation going once a frame, and reconnects once a second after a
// refusal or a loss, never waiting on the network. Without an editor the
// tracks keep the keys they have (the files', or the last connection's).
#pragma once
#include "sync.h"

struct sync_link_hooks {
  void (*set_row)(void *context, int row);   // the editor moved the cursor
  void (*pause)(void *context, int pause);   // 1 paused, 0 playing
  int (*save)(void *context);                // every track to its file; 0 on failure
  void *context;
};

// Starts linking device's tracks to the editor at host:port; the first
// attempt is made by the first sync_link_update.
void sync_link_start(sync_device *device, const char *host, int port, const sync_link_hooks *hooks);
// Once a frame, with a clock in seconds: connects when due, takes what the
// editor sent (a bounded amount a call), and, while playing, sends the
// demo's row when it changed. Messages go to stderr.
void sync_link_update(double now, int playing, int row);
// 1 while an editor is connected and has greeted.
int sync_link_connected(void);
void sync_link_stop(void);
