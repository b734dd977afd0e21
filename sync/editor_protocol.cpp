// Reading and writing the sync editor's commands.
#include <string.h>
#include "editor_protocol.h"

// Turns bytes into sync_command structs and requests into bytes, holding no state between calls.
// The parser looks up a command's full size from its first byte and reads fields only once that
// many bytes are there, so a caller can retry with more bytes after SYNC_PARSE_MORE. Shifts build
// the numbers, so the host's byte order doesn't matter.
static uint32_t read32(const unsigned char *b) { return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3]; }

static void write32(unsigned char *b, uint32_t v)
{
  b[0] = (unsigned char)(v >> 24);
  b[1] = (unsigned char)(v >> 16);
  b[2] = (unsigned char)(v >> 8);
  b[3] = (unsigned char)v;
}

// The size of each command the editor sends, its type byte included.
static int commandSize(int type)
{
  switch (type) {
  case SYNC_SET_KEY: return 1 + 4 + 4 + 4 + 1;
  case SYNC_DELETE_KEY: return 1 + 4 + 4;
  case SYNC_SET_ROW: return 1 + 4;
  case SYNC_PAUSE: return 1 + 1;
  case SYNC_SAVE_TRACKS: return 1;
  default: return 0;
  }
}

int sync_parse_command(const unsigned char *bytes, size_t size, sync_command *out, const char **why)
{
  if (size == 0) return SYNC_PARSE_MORE;
  int type = bytes[0];
  int need = commandSize(type);
  if (need == 0) {
    *why = type == SYNC_GET_TRACK ? "the editor sent a track request, which only the demo sends"
                                  : "the editor sent an unknown command";
    return SYNC_PARSE_BAD;
  }
  // Every read below relies on this check: a set-key command needs 14 bytes, and its last field,
  // p[12], is byte 13.
  if (size < (size_t)need) return SYNC_PARSE_MORE;
  *out = sync_command{};
  out->type = type;
  const unsigned char *p = bytes + 1;
  switch (type) {
  case SYNC_SET_KEY: {
    out->track = read32(p);
    out->row = read32(p + 4);
    uint32_t bits = read32(p + 8);
    // Copies the bit pattern; a cast would convert the integer's value instead.
    memcpy(&out->value, &bits, 4);
    out->interpolation = p[12];
    break;
  }
  case SYNC_DELETE_KEY:
    out->track = read32(p);
    out->row = read32(p + 4);
    break;
  case SYNC_SET_ROW: out->row = read32(p); break;
  case SYNC_PAUSE: out->pause = p[0] != 0; break;
  default: break;
  }
  return need;
}

size_t sync_encode_get_track(const char *name, unsigned char *out, size_t room)
{
  size_t n = strlen(name);
  // An 8-byte name needs 13 bytes of room: type, length, then the name without its terminator.
  if (n > SYNC_NAME_MAX || room < 1 + 4 + n) return 0;
  out[0] = SYNC_GET_TRACK;
  write32(out + 1, (uint32_t)n);
  memcpy(out + 5, name, n);
  return 5 + n;
}

size_t sync_encode_set_row(uint32_t row, unsigned char *out, size_t room)
{
  if (room < 5) return 0;
  out[0] = SYNC_SET_ROW;
  write32(out + 1, row);
  return 5;
}
