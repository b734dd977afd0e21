// The sync editor's TCP protocol, as bytes: the greetings, the commands the
// editor sends, and the ones the demo sends back. Numbers are big-endian.
// No sockets here: the link feeds received bytes in and sends what the
// encoders write, so the protocol is tested on byte strings alone.
#pragma once
#include <stddef.h>
#include <stdint.h>

constexpr int SYNC_EDITOR_PORT = 1338;
constexpr const char *SYNC_CLIENT_GREETING = "hello, synctracker!";
constexpr const char *SYNC_SERVER_GREETING = "hello, demo!";

enum sync_command_type {
  SYNC_SET_KEY = 0,      // track u32, row u32, value (float bits) u32, interpolation u8
  SYNC_DELETE_KEY = 1,   // track u32, row u32
  SYNC_GET_TRACK = 2,    // demo to editor: name length u32, name
  SYNC_SET_ROW = 3,      // row u32, both ways
  SYNC_PAUSE = 4,        // u8: 1 paused, 0 playing
  SYNC_SAVE_TRACKS = 5,  // no payload
};

struct sync_command {
  int type;
  uint32_t track, row;
  float value;
  int interpolation;
  int pause;
};

enum { SYNC_PARSE_MORE = 0, SYNC_PARSE_BAD = -1 };

// One command of the editor's from the start of bytes[0, size): the bytes
// it took (> 0), SYNC_PARSE_MORE when the command is not all there yet, or
// SYNC_PARSE_BAD with the reason in *why when the first byte is no command
// the editor sends. Track indices and interpolations are not checked here:
// that needs the tracks.
int sync_parse_command(const unsigned char *bytes, size_t size, sync_command *out, const char **why);

// The demo's requests; each returns the bytes written, 0 when out is too
// small (a name is at most SYNC_NAME_MAX bytes).
constexpr size_t SYNC_NAME_MAX = 255;
size_t sync_encode_get_track(const char *name, unsigned char *out, size_t room);
size_t sync_encode_set_row(uint32_t row, unsigned char *out, size_t room);
