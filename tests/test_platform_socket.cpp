// The non-blocking TCP client against a listener of the test's own on the
// loopback: connecting, both directions, the other side closing, a refused
// connection and a name that does not resolve. Waits are bounded by a
// number of polls, never by a time measured.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include "plat_socket.h"

namespace {

// A listener on 127.0.0.1 at a port the system picks.
int listenOnLoopback(int *port)
{
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (fd < 0 || bind(fd, (sockaddr *)&a, sizeof(a)) != 0 || listen(fd, 1) != 0) return -1;
  socklen_t size = sizeof(a);
  getsockname(fd, (sockaddr *)&a, &size);
  *port = ntohs(a.sin_port);
  return fd;
}

// Polls until the state leaves CONNECTING (at most about 5 s of polls).
int settle(PlatSocket s)
{
  int state = platSocketState(s);
  for (int i = 0; i < 5000 && state == PLAT_SOCKET_CONNECTING; i++) {
    usleep(1000);
    state = platSocketState(s);
  }
  return state;
}

// Receives until `want` bytes came or the polls run out.
std::string receive(PlatSocket s, size_t want)
{
  std::string got;
  char buffer[256];
  for (int i = 0; i < 5000 && got.size() < want; i++) {
    int n = platSocketReceive(s, buffer, sizeof(buffer));
    if (n < 0) break;
    if (n == 0) usleep(1000);
    got.append(buffer, (size_t)(n > 0 ? n : 0));
  }
  return got;
}

}  // namespace

TEST(PlatformSocket, TalksBothWaysAndSeesTheOtherSideClose)
{
  int port = 0;
  int server = listenOnLoopback(&port);
  ASSERT_GE(server, 0);
  PlatSocket s = platSocketConnect("127.0.0.1", port);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(settle(s), PLAT_SOCKET_OPEN);
  int peer = accept(server, nullptr, nullptr);
  ASSERT_GE(peer, 0);

  // Nothing has arrived yet: 0, at once.
  char buffer[32];
  EXPECT_EQ(platSocketReceive(s, buffer, sizeof(buffer)), 0);
  const char hello[] = "hello, synctracker!";
  ASSERT_EQ(platSocketSend(s, hello, (int)strlen(hello)), (int)strlen(hello));
  char got[64] = {};
  ASSERT_EQ(recv(peer, got, strlen(hello), MSG_WAITALL), (ssize_t)strlen(hello));
  EXPECT_STREQ(got, hello);
  const char answer[] = "hello, demo!";
  ASSERT_EQ(send(peer, answer, strlen(answer), 0), (ssize_t)strlen(answer));
  EXPECT_EQ(receive(s, strlen(answer)), answer);

  // The other side goes: receiving says so, and sending then fails too
  // (no SIGPIPE ends the test).
  close(peer);
  EXPECT_EQ(receive(s, 1), "");
  EXPECT_EQ(platSocketReceive(s, buffer, sizeof(buffer)), -1);
  EXPECT_EQ(platSocketState(s), PLAT_SOCKET_CLOSED);
  EXPECT_EQ(platSocketSend(s, hello, 4), -1);
  platSocketClose(s);
  close(server);
}

TEST(PlatformSocket, NoListenerOrNoSuchHost)
{
  // A port that was listened on and is no more: refused.
  int port = 0;
  int server = listenOnLoopback(&port);
  ASSERT_GE(server, 0);
  close(server);
  PlatSocket s = platSocketConnect("127.0.0.1", port);
  if (s) {
    EXPECT_EQ(settle(s), PLAT_SOCKET_CLOSED);
    char buffer[4];
    EXPECT_EQ(platSocketReceive(s, buffer, sizeof(buffer)), -1);
    platSocketClose(s);
  }
  EXPECT_EQ(platSocketConnect("no-such-host.invalid", 1338), nullptr);
  EXPECT_EQ(platSocketState(nullptr), PLAT_SOCKET_CLOSED);
}
