// The Winsock backend of the platform's TCP client (the sync editor link):
// connecting without waiting, both directions, the other side closing, a
// refused port, a name that does not resolve, "localhost" reaching an
// IPv4 listener. A console program; prints "ok <case>" or "FAIL <case>:
// why" per case and exits 1 on any failure.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <string.h>
#include <string>
#include "check.h"
#include "plat_socket.h"

// A listener on 127.0.0.1 at a port the system picks.
static SOCKET listenOnLoopback(int *port)
{
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (s == INVALID_SOCKET || bind(s, (sockaddr *)&a, sizeof(a)) != 0 || listen(s, 1) != 0) return INVALID_SOCKET;
  int size = sizeof(a);
  getsockname(s, (sockaddr *)&a, &size);
  *port = ntohs(a.sin_port);
  return s;
}

// Polls until the state leaves CONNECTING (about 5 s at most).
static int settle(PlatSocket s)
{
  int state = platSocketState(s);
  for (int i = 0; i < 500 && state == PLAT_SOCKET_CONNECTING; i++) {
    Sleep(10);
    state = platSocketState(s);
  }
  return state;
}

static std::string receive(PlatSocket s, size_t want)
{
  std::string got;
  char buffer[256];
  for (int i = 0; i < 500 && got.size() < want; i++) {
    int n = platSocketReceive(s, buffer, sizeof(buffer));
    if (n < 0) break;
    if (n == 0) Sleep(10);
    got.append(buffer, (size_t)(n > 0 ? n : 0));
  }
  return got;
}

static const char *talk(const char *host)
{
  int port = 0;
  SOCKET server = listenOnLoopback(&port);
  if (server == INVALID_SOCKET) return checkFail("no listener: %d", WSAGetLastError());
  PlatSocket s = platSocketConnect(host, port);
  if (!s) return checkFail("no connection started to %s:%d", host, port);
  int state = settle(s);
  SOCKET peer = state == PLAT_SOCKET_OPEN ? accept(server, nullptr, nullptr) : INVALID_SOCKET;
  const char *why = nullptr;
  char buffer[32];
  const char hello[] = "hello, synctracker!", answer[] = "hello, demo!";
  char got[64] = {};
  if (peer == INVALID_SOCKET) {
    why = checkFail("state %d, not open and accepted", state);
  } else if (platSocketReceive(s, buffer, sizeof(buffer)) != 0) {
    why = "bytes before any were sent";
  } else if (platSocketSend(s, hello, (int)strlen(hello)) != (int)strlen(hello)) {
    why = "the greeting was not taken whole";
  } else if (recv(peer, got, (int)strlen(hello), MSG_WAITALL) != (int)strlen(hello) || strcmp(got, hello) != 0) {
    why = checkFail("the listener got \"%s\"", got);
  } else if (send(peer, answer, (int)strlen(answer), 0) != (int)strlen(answer) ||
             receive(s, strlen(answer)) != answer) {
    why = "the answer did not arrive";
  } else {
    closesocket(peer);
    peer = INVALID_SOCKET;
    if (receive(s, 1) != "" || platSocketReceive(s, buffer, sizeof(buffer)) != -1 ||
        platSocketState(s) != PLAT_SOCKET_CLOSED || platSocketSend(s, hello, 4) != -1)
      why = "the other side's close was not seen";
  }
  if (peer != INVALID_SOCKET) closesocket(peer);
  platSocketClose(s);
  closesocket(server);
  return why;
}

static const char *byAddress(void) { return talk("127.0.0.1"); }
static const char *byLocalhost(void) { return talk("localhost"); }

static const char *refused(void)
{
  int port = 0;
  SOCKET server = listenOnLoopback(&port);
  if (server == INVALID_SOCKET) return "no listener";
  closesocket(server);
  PlatSocket s = platSocketConnect("127.0.0.1", port);
  if (!s) return nullptr;   // refused at once is fine too
  int state = settle(s);
  char buffer[4];
  int n = platSocketReceive(s, buffer, sizeof(buffer));
  platSocketClose(s);
  if (state != PLAT_SOCKET_CLOSED || n != -1) return checkFail("state %d, receive %d", state, n);
  return nullptr;
}

static const char *noSuchHost(void)
{
  PlatSocket s = platSocketConnect("no-such-host.invalid", 1338);
  if (s) {
    platSocketClose(s);
    return "a connection was started";
  }
  return platSocketState(nullptr) == PLAT_SOCKET_CLOSED ? nullptr : "no socket is not closed";
}

int main(void)
{
  // The platform starts Winsock on its first connect; the listeners here
  // need it before that.
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    printf("FAIL startup: no Winsock\n");
    return 1;
  }
  const CheckCase cases[] = {
      {"socket: both ways and the close, by address", byAddress},
      {"socket: localhost reaches an IPv4 listener", byLocalhost},
      {"socket: a refused port", refused},
      {"socket: a name that does not resolve", noSuchHost},
  };
  int code = runChecks(cases, (int)(sizeof(cases) / sizeof(cases[0])));
  WSACleanup();
  return code;
}
