// Winsock for plat_socket.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <stdio.h>
#include <stdlib.h>
#include "plat_socket.h"

// The socket handle and how far the connection has got. Failed calls only set state to CLOSED; the
// handle stays open until platSocketClose.
struct PlatSocketRecord {
  SOCKET socket;
  int state;
};

// Runs WSAStartup on the first call and keeps the outcome in ready: -1 untried, 1 started, 0
// failed. A failure is kept too, so later connects give up at once.
static int started(void)
{
  static int ready = -1;
  if (ready < 0) {
    WSADATA data;
    ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  return ready;
}

PlatSocket platSocketConnect(const char *host, int port)
{
  if (!started()) return nullptr;
  char service[16];
  snprintf(service, sizeof(service), "%d", port);
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(host, service, &hints, &found) != 0 || !found) return nullptr;
  // "localhost" often lists ::1 first while editors listen on IPv4 only.
  const addrinfo *a = found;
  for (const addrinfo *i = found; i; i = i->ai_next)
    if (i->ai_family == AF_INET) {
      a = i;
      break;
    }
  SOCKET sock = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
  int state = PLAT_SOCKET_CLOSED;
  if (sock != INVALID_SOCKET) {
    u_long nonBlocking = 1;
    // Has to come before connect, which would otherwise wait. The mode stays with the socket, so
    // send and recv need no flag for it.
    ioctlsocket(sock, FIONBIO, &nonBlocking);
    // Winsock reports a connect still under way as WSAEWOULDBLOCK; any other error leaves state
    // CLOSED.
    if (connect(sock, a->ai_addr, (int)a->ai_addrlen) == 0)
      state = PLAT_SOCKET_OPEN;
    else if (WSAGetLastError() == WSAEWOULDBLOCK)
      state = PLAT_SOCKET_CONNECTING;
  }
  freeaddrinfo(found);
  if (state == PLAT_SOCKET_CLOSED) {
    if (sock != INVALID_SOCKET) closesocket(sock);
    return nullptr;
  }
  PlatSocket s = (PlatSocket)malloc(sizeof(PlatSocketRecord));
  if (!s) {
    closesocket(sock);
    return nullptr;
  }
  s->socket = sock;
  s->state = state;
  return s;
}

int platSocketState(PlatSocket s)
{
  if (!s) return PLAT_SOCKET_CLOSED;
  if (s->state != PLAT_SOCKET_CONNECTING) return s->state;
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s->socket, &writable);
  FD_SET(s->socket, &failed);
  timeval now = {0, 0};
  // Winsock ignores the first argument. A successful connect shows in the writable set and a
  // failed one in the exception set, so both are watched; 0 means still pending.
  if (select(0, nullptr, &writable, &failed, &now) <= 0) return s->state;
  s->state = FD_ISSET(s->socket, &failed) ? PLAT_SOCKET_CLOSED : PLAT_SOCKET_OPEN;
  return s->state;
}

int platSocketSend(PlatSocket s, const void *bytes, int size)
{
  // Polls a pending connect first, so a caller that only sends still sees it open.
  int state = platSocketState(s);
  if (state == PLAT_SOCKET_CLOSED) return -1;
  if (state == PLAT_SOCKET_CONNECTING || size <= 0) return 0;
  int n = send(s->socket, (const char *)bytes, size, 0);
  if (n >= 0) return n;
  if (WSAGetLastError() == WSAEWOULDBLOCK) return 0;
  s->state = PLAT_SOCKET_CLOSED;
  return -1;
}

int platSocketReceive(PlatSocket s, void *out, int room)
{
  int state = platSocketState(s);
  if (state == PLAT_SOCKET_CLOSED) return -1;
  if (state == PLAT_SOCKET_CONNECTING || room <= 0) return 0;
  int n = recv(s->socket, (char *)out, room, 0);
  if (n > 0) return n;
  if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
  // Reached when recv gives 0, an orderly close by the other side, or an error other than
  // WSAEWOULDBLOCK.
  s->state = PLAT_SOCKET_CLOSED;
  return -1;
}

void platSocketClose(PlatSocket s)
{
  if (!s) return;
  closesocket(s->socket);
  free(s);
}
