/*
 * Plays the editor's side of the protocol over a loopback socket. Packets are built as byte
 * vectors and sent whole, while received bytes pile up in a DemoStream, whose parser moves its
 * position past complete messages only. A session goes in order: construct and check the port,
 * accept, greet, then send and receive.
 */
#include "fake_sync_editor.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

Bytes cat(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes be32(uint32_t v)
{
  // Shifts give the same order on any host: 0x01020304 becomes 1, 2, 3, 4.
  return {(unsigned char)(v >> 24), (unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v};
}

Bytes text(const char *s) { return Bytes(s, s + strlen(s)); }

uint32_t bitsOf(float f)
{
  uint32_t b;
  // Copies the bit pattern, where a cast would convert the value: 1.0f gives 0x3F800000, not 1.
  memcpy(&b, &f, 4);
  return b;
}

Bytes setKey(uint32_t track, uint32_t row, float value, unsigned char type)
{
  // Command 0, three big-endian words and the type: 1 + 12 + 1 = 14 bytes.
  return cat({{0}, be32(track), be32(row), be32(bitsOf(value)), {type}});
}
Bytes deleteKey(uint32_t track, uint32_t row) { return cat({{1}, be32(track), be32(row)}); }
Bytes setRow(uint32_t row) { return cat({{3}, be32(row)}); }
Bytes pause(int on) { return {4, (unsigned char)on}; }
const Bytes save = {5};

double editorClock(void)
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

static uint32_t readBe32(const Bytes &b, size_t at)
{
  // Widened before the shift, since a byte of 128 or more would overflow a signed int at 24 bits.
  // The caller makes sure four bytes are there.
  return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

void DemoStream::parse(void)
{
  const size_t greeting = strlen("hello, synctracker!");
  if (at < greeting) {
    if (bytes.size() < greeting) return;
    at = greeting;
  }
  for (;;) {
    size_t left = bytes.size() - at;
    if (left < 1) return;
    unsigned char c = bytes[at];
    if (c == 2) {
      // An incomplete message stays unread at this position, and the next call starts again from
      // its command byte.
      if (left < 5) return;
      uint32_t n = readBe32(bytes, at + 1);
      // The limit also keeps 5 + n, a 32-bit sum, from wrapping round below.
      if (n > 255) {
        error = "a track name of " + std::to_string(n) + " bytes";
        return;
      }
      if (left < 5 + n) return;
      requests.emplace_back((const char *)&bytes[at + 5], n);
      at += 5 + n;
    } else if (c == 3) {
      if (left < 5) return;
      rows.push_back(readBe32(bytes, at + 1));
      at += 5;
    } else {
      // An unknown command has no known length, so the parser cannot step over it.
      error = "command " + std::to_string(c) + " from the demo";
      return;
    }
  }
}

FakeSyncEditor::FakeSyncEditor()
{
  listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t n = sizeof(a);
  // Port 0 lets the system pick a free one, which getsockname then tells. On failure port stays 0,
  // the sign callers check.
  if (listener < 0 || bind(listener, (sockaddr *)&a, sizeof(a)) != 0 || listen(listener, 4) != 0 ||
      getsockname(listener, (sockaddr *)&a, &n) != 0)
    return;
  port = ntohs(a.sin_port);
}

FakeSyncEditor::~FakeSyncEditor()
{
  if (conn >= 0) close(conn);
  if (listener >= 0) close(listener);
}

bool FakeSyncEditor::accept(double seconds)
{
  pollfd p = {listener, POLLIN, 0};
  if (poll(&p, 1, (int)(seconds * 1000)) <= 0) return false;
  conn = ::accept(listener, nullptr, nullptr);
  in = DemoStream{};
  return conn >= 0;
}

void FakeSyncEditor::hangUp(void)
{
  if (conn >= 0) close(conn);
  conn = -1;
}

bool FakeSyncEditor::send(const Bytes &b)
{
  size_t done = 0;
  while (done < b.size()) {
    // One call may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
    // connection into an error return instead of a fatal SIGPIPE.
    ssize_t n = ::send(conn, b.data() + done, b.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

bool FakeSyncEditor::receive(double seconds)
{
  double end = editorClock() + seconds;
  for (;;) {
    double left = end - editorClock();
    if (left <= 0) return true;
    pollfd p = {conn, POLLIN, 0};
    // The added millisecond keeps a remainder such as 0.4 ms from becoming a zero timeout and a
    // busy loop.
    int r = poll(&p, 1, (int)(left * 1000) + 1);
    if (r <= 0) continue;
    unsigned char buffer[4096];
    ssize_t n = recv(conn, buffer, sizeof(buffer), 0);
    if (n <= 0) return false;
    in.bytes.insert(in.bytes.end(), buffer, buffer + n);
  }
}

std::string FakeSyncEditor::greet(double seconds)
{
  const Bytes hello = text("hello, synctracker!");
  if (!receiveUntil(seconds, [&] { return in.bytes.size() >= hello.size(); })) return "no greeting";
  if (Bytes(in.bytes.begin(), in.bytes.begin() + (long)hello.size()) != hello) return "not the greeting";
  if (!send(text("hello, demo!"))) return "the greeting could not be sent";
  if (!receiveUntil(seconds, [&] { return in.requests.size() >= 2 || !in.error.empty(); }))
    return "no track requests";
  // Checked first: an error can end the wait with fewer than two requests, and the lines below
  // index both.
  if (!in.error.empty()) return in.error;
  if (in.requests != std::vector<std::string>{"partikle", "partfx"})
    return "track requests " + in.requests[0] + ", " + in.requests[1] + ", not in the order first asked for";
  return "";
}
