// The sync editor link: a socket, a session on it, the reconnect timer.
#include <stdio.h>
#include <string.h>
#include "editor_link.h"
#include "editor_session.h"
#include "plat_socket.h"

constexpr double RECONNECT_SECONDS = 1.0;
// Bytes taken from the editor a frame: a whole track's keys in a few
// frames, and never a frame spent on a flood.
constexpr int RECEIVE_PER_UPDATE = 64 * 1024;
// What waits to be sent while the socket is busy; an editor that stops
// reading for this long is given up.
constexpr size_t OUTBOX_SIZE = 64 * 1024;

static struct {
  sync_device *device;
  char host[256];
  int port;
  sync_link_hooks hooks;
  PlatSocket socket;
  int open;               // the connection was reported open
  sync_editor_session session;
  double nextAttempt;
  int started;            // nextAttempt is set
  int announcedAbsent;    // "no editor" said since the last connection
  unsigned char outbox[OUTBOX_SIZE];
  size_t queued;
} link;

static int queueBytes(void *, const unsigned char *bytes, size_t size)
{
  if (size > OUTBOX_SIZE - link.queued) return 0;
  memcpy(link.outbox + link.queued, bytes, size);
  link.queued += size;
  return 1;
}

static void setRow(void *, int row) { link.hooks.set_row(link.hooks.context, row); }
static void pauseMusic(void *, int pause) { link.hooks.pause(link.hooks.context, pause); }
static int saveTracks(void *) { return link.hooks.save(link.hooks.context); }

static const sync_editor_io io = {queueBytes, setRow, pauseMusic, saveTracks, nullptr};

// Said once until an editor has been connected again, not every second.
static void absent(void)
{
  if (link.announcedAbsent) return;
  link.announcedAbsent = 1;
  fprintf(stderr, "sync editor: none at %s:%d; playing from the track files, trying every second\n", link.host,
          link.port);
}

static void drop(const char *why, double now)
{
  if (link.socket) platSocketClose(link.socket);
  link.socket = nullptr;
  if (link.open) {
    fprintf(stderr, "sync editor: %s; the keys so far are kept, trying again every second\n", why);
    link.announcedAbsent = 1;
  }
  absent();
  link.open = 0;
  link.queued = 0;
  link.nextAttempt = now + RECONNECT_SECONDS;
}

static int flush(void)
{
  while (link.queued > 0) {
    int n = platSocketSend(link.socket, link.outbox, (int)link.queued);
    if (n < 0) return 0;
    if (n == 0) return 1;
    memmove(link.outbox, link.outbox + n, link.queued - (size_t)n);
    link.queued -= (size_t)n;
  }
  return 1;
}

void sync_link_start(sync_device *device, const char *host, int port, const sync_link_hooks *hooks)
{
  sync_link_stop();
  link.device = device;
  snprintf(link.host, sizeof(link.host), "%s", host);
  link.port = port;
  link.hooks = *hooks;
  link.started = 0;
  link.announcedAbsent = 0;
}

static void attempt(double now)
{
  link.nextAttempt = now + RECONNECT_SECONDS;
  link.socket = platSocketConnect(link.host, link.port);
  link.queued = 0;
  if (link.socket && sync_editor_begin(&link.session, &io)) return;
  if (link.socket) platSocketClose(link.socket);
  link.socket = nullptr;
}

void sync_link_update(double now, int playing, int row)
{
  if (!link.device) return;
  if (!link.started) {
    link.started = 1;
    link.nextAttempt = now;
  }
  if (!link.socket) {
    if (now < link.nextAttempt) return;
    attempt(now);
    if (!link.socket) {
      absent();
      return;
    }
  }
  int state = platSocketState(link.socket);
  if (state == PLAT_SOCKET_CLOSED) {
    drop("the connection was refused or lost", now);
    return;
  }
  if (state == PLAT_SOCKET_CONNECTING) return;
  if (!link.open) {
    link.open = 1;
    link.announcedAbsent = 0;
    fprintf(stderr, "sync editor: connected to %s:%d\n", link.host, link.port);
  }
  unsigned char buffer[4096];
  for (int taken = 0; taken < RECEIVE_PER_UPDATE;) {
    int n = platSocketReceive(link.socket, buffer, (int)sizeof(buffer));
    if (n < 0) {
      drop("the editor closed the connection", now);
      return;
    }
    if (n == 0) break;
    taken += n;
    const char *why = "";
    if (!sync_editor_receive(&link.session, link.device, buffer, (size_t)n, &io, &why)) {
      fprintf(stderr, "sync editor: %s; closing the connection\n", why);
      drop("the connection was closed", now);
      return;
    }
  }
  if (playing && !sync_editor_playing_at(&link.session, row, &io)) {
    drop("the editor stopped reading", now);
    return;
  }
  if (!flush()) drop("the connection was lost while sending", now);
}

int sync_link_connected(void) { return link.socket && link.open && link.session.greeted; }

void sync_link_stop(void)
{
  if (link.socket) platSocketClose(link.socket);
  link.socket = nullptr;
  link.open = 0;
  link.device = nullptr;
}
