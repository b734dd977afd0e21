// POSIX sockets for plat_socket.h.
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>
#include "plat_socket.h"

// One connection, made by platSocketConnect and freed by platSocketClose. It starts as CONNECTING
// or OPEN and only moves forward, to OPEN or CLOSED. A CLOSED record still holds its descriptor
// until platSocketClose.
struct PlatSocketRecord {
  int fd;
  int state;
};

PlatSocket platSocketConnect(const char *host, int port)
{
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
  // Non-blocking from creation, so the connect below cannot stall; close-on-exec keeps the
  // descriptor out of programs this process executes.
  int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
  int state = PLAT_SOCKET_CLOSED;
  if (fd >= 0) {
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0)
      state = PLAT_SOCKET_OPEN;
    else if (errno == EINPROGRESS)
      state = PLAT_SOCKET_CONNECTING;
  }
  // The chosen address points into this list, so it is freed only after connect has read it.
  freeaddrinfo(found);
  if (state == PLAT_SOCKET_CLOSED) {
    if (fd >= 0) close(fd);
    return nullptr;
  }
  PlatSocket s = (PlatSocket)malloc(sizeof(PlatSocketRecord));
  if (!s) {
    close(fd);
    return nullptr;
  }
  s->fd = fd;
  s->state = state;
  return s;
}

int platSocketState(PlatSocket s)
{
  if (!s) return PLAT_SOCKET_CLOSED;
  if (s->state != PLAT_SOCKET_CONNECTING) return s->state;
  pollfd p = {s->fd, POLLOUT, 0};
  // The zero timeout makes this a mere look. A finished connect makes the socket ready whether it
  // worked or not, so SO_ERROR has to tell which.
  if (poll(&p, 1, 0) <= 0) return s->state;
  int error = 0;
  socklen_t size = sizeof(error);
  if (getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
    s->state = PLAT_SOCKET_CLOSED;
  else
    s->state = PLAT_SOCKET_OPEN;
  return s->state;
}

int platSocketSend(PlatSocket s, const void *bytes, int size)
{
  // This call also moves a finished connect on to OPEN, and turns a null s into CLOSED before
  // s->fd is touched.
  int state = platSocketState(s);
  if (state == PLAT_SOCKET_CLOSED) return -1;
  if (state == PLAT_SOCKET_CONNECTING || size <= 0) return 0;
  // MSG_NOSIGNAL: a closed peer is an error here, not SIGPIPE.
  ssize_t n = send(s->fd, bytes, (size_t)size, MSG_NOSIGNAL | MSG_DONTWAIT);
  // May be less than size: if 600 of 1000 bytes are taken, the caller has to offer the other 400
  // again.
  if (n >= 0) return (int)n;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  s->state = PLAT_SOCKET_CLOSED;
  return -1;
}

int platSocketReceive(PlatSocket s, void *out, int room)
{
  int state = platSocketState(s);
  if (state == PLAT_SOCKET_CLOSED) return -1;
  // A room of 0 must stop here: recv could return 0 for it, which below means that the other side
  // closed.
  if (state == PLAT_SOCKET_CONNECTING || room <= 0) return 0;
  ssize_t n = recv(s->fd, out, (size_t)room, MSG_DONTWAIT);
  if (n > 0) return (int)n;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  s->state = PLAT_SOCKET_CLOSED;   // 0: the other side closed
  return -1;
}

void platSocketClose(PlatSocket s)
{
  if (!s) return;
  close(s->fd);
  free(s);
}
