// A TCP client connection (to the sync editor), non-blocking throughout:
// connecting, sending and receiving return at once, so a frame never waits
// on the other side.
#pragma once

struct PlatSocketRecord;
typedef PlatSocketRecord *PlatSocket;

enum { PLAT_SOCKET_CONNECTING, PLAT_SOCKET_OPEN, PLAT_SOCKET_CLOSED };

// Starts connecting to host (a name or an address) at port; null when no
// connection can even be started (the name does not resolve, no sockets).
PlatSocket platSocketConnect(const char *host, int port);
// Where the connection stands; a refused or lost one is CLOSED for good.
int platSocketState(PlatSocket s);
// Up to size bytes queued for sending: how many were taken (0 while the
// connection is busy or still connecting), -1 once it is closed.
int platSocketSend(PlatSocket s, const void *bytes, int size);
// Up to room bytes that have arrived: how many, 0 when none have, -1 once
// the other side has closed or the connection is lost.
int platSocketReceive(PlatSocket s, void *out, int room);
void platSocketClose(PlatSocket s);
