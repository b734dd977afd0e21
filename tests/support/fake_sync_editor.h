// A sync editor written from the protocol, for the tests of the editing
// build: one listening socket on 127.0.0.1 (a free port), one connection at
// a time, the demo's stream parsed as it comes. Used by the C++ test of
// quenzal-edit and, as the fake-sync-editor program, by the Wine test of
// quenzal-edit.exe. Numbers are big-endian.
#pragma once
#include <stdint.h>
#include <initializer_list>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// The editor's commands.
Bytes cat(std::initializer_list<Bytes> parts);
Bytes be32(uint32_t v);
Bytes text(const char *s);
uint32_t bitsOf(float f);   // a float's bits, as the protocol sends them
Bytes setKey(uint32_t track, uint32_t row, float value, unsigned char type);
Bytes deleteKey(uint32_t track, uint32_t row);
Bytes setRow(uint32_t row);
Bytes pause(int on);
extern const Bytes save;

double editorClock(void);   // seconds, monotonic

// What the demo sent: its greeting, then track requests and rows.
struct DemoStream {
  Bytes bytes;
  size_t at = 0;
  std::vector<std::string> requests;
  std::vector<uint32_t> rows;
  std::string error;
  // Reads what has come so far; the greeting is skipped once it is all there.
  void parse(void);
};

struct FakeSyncEditor {
  int listener = -1, conn = -1;
  int port = 0;
  DemoStream in;

  FakeSyncEditor();
  ~FakeSyncEditor();
  FakeSyncEditor(const FakeSyncEditor &) = delete;
  FakeSyncEditor &operator=(const FakeSyncEditor &) = delete;

  bool accept(double seconds);
  void hangUp(void);
  bool send(const Bytes &b);
  // Reads for up to `seconds`; false when the demo closed the connection.
  bool receive(double seconds);
  // Reads until pred holds or the time is up.
  template <class Pred> bool receiveUntil(double seconds, Pred pred)
  {
    double end = editorClock() + seconds;
    while (editorClock() < end) {
      if (!receive(0.05)) return false;
      in.parse();
      if (pred()) return true;
    }
    return false;
  }
  // The greeting both ways and the demo's two track requests; "" when all
  // went as the protocol says, else what went wrong.
  std::string greet(double seconds);
};
