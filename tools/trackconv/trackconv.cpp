// trackconv: sync tracks between readable key lists and the binary track files.
//   trackconv encode KEYS.txt OUT.track   text -> binary
//   trackconv decode IN.track [OUT.txt]   binary -> text (stdout without OUT)
//   trackconv check KEYS.txt IN.track     the binary, read by the demo's own
//                                         reader, holds exactly these keys
// Text: one key per line, "row value type"; type is 0 step, 1 linear,
// 2 smooth, 3 ramp (or those words). '#' starts a comment. Rows rise strictly.
// Binary: int32 count, then per key int32 row, float32 value, int8 type,
// little-endian, no padding.
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "sync.h" // the demo's own reader and writer

// Turns a key list into a track file and back by way of one vector of Key. readText and readBinary
// fill it and refuse a row that does not rise or a type outside 0 to 3, so writeBinary and
// writeText take the keys as they come. The check command compares readText's keys with what
// sync_load_track returns, not with readBinary's. Errors go to stderr, because decode may be using
// stdout for the keys; the exit status is 0 for success, 1 for a failed command and 2 for wrong
// usage.
struct Key {
  int32_t row;
  float value;
  int type;
};

static const char *TYPE_NAMES[4] = {"step", "linear", "smooth", "ramp"};

// Names must match exactly, case included. The digit form must be one character long, so "2" gives
// 2 but "12" is refused.
static bool parseType(const char *s, int *type)
{
  for (int i = 0; i < 4; i++)
    if (strcmp(s, TYPE_NAMES[i]) == 0) return *type = i, true;
  if (s[0] >= '0' && s[0] <= '3' && s[1] == 0) return *type = s[0] - '0', true;
  return false;
}

// Appends to keys as it goes. On false, the keys before the bad line are still there, so the
// caller must not use them.
static bool readText(const char *path, std::vector<Key> &keys)
{
  FILE *f = fopen(path, "r");
  if (!f) {
    fprintf(stderr, "%s: cannot open: %s\n", path, strerror(errno));
    return false;
  }
  char line[512];
  int lineNo = 0;
  bool ok = true;
  while (ok && fgets(line, sizeof line, f)) {
    lineNo++;
    // With no newline in the buffer, the line was cut at 511 characters, unless it is the last
    // line and simply ends without one.
    if (!strchr(line, '\n') && !feof(f)) {
      fprintf(stderr, "%s:%d: line too long\n", path, lineNo);
      ok = false;
      break;
    }
    char *hash = strchr(line, '#');
    if (hash) *hash = 0;
    char a[128], b[128], c[128], extra[2];
    // The fourth field exists only to catch surplus text: "8 1.5 1 x" gives n = 4 and is refused.
    // A blank or comment-only line gives n <= 0 and is skipped.
    int n = sscanf(line, "%127s %127s %127s %1s", a, b, c, extra);
    if (n <= 0) continue;
    char *end;
    // strtol sets errno on overflow but never clears it. Where long has 32 bits, the range test
    // below cannot see an overflow, so errno has to.
    errno = 0;
    long row = strtol(a, &end, 10);
    Key k;
    if (n != 3 || *end || errno || row < INT32_MIN || row > INT32_MAX) {
      fprintf(stderr, "%s:%d: expected \"row value type\"\n", path, lineNo);
      ok = false;
      break;
    }
    k.row = (int32_t)row;
    k.value = strtof(b, &end);
    // isfinite also catches overflow: "1e39" parses to the end but becomes infinity.
    if (*end || !isfinite(k.value)) {
      fprintf(stderr, "%s:%d: bad value \"%s\"\n", path, lineNo, b);
      ok = false;
    } else if (!parseType(c, &k.type)) {
      fprintf(stderr, "%s:%d: bad type \"%s\" (0 step, 1 linear, 2 smooth, 3 ramp)\n", path, lineNo, c);
      ok = false;
    } else if (!keys.empty() && k.row <= keys.back().row) {
      fprintf(stderr, "%s:%d: row %d does not come after row %d\n", path, lineNo, k.row, keys.back().row);
      ok = false;
    } else {
      keys.push_back(k);
    }
  }
  fclose(f);
  return ok;
}

// The player's own writer, so the two can never disagree on the format.
static bool writeBinary(const char *path, const std::vector<Key> &keys)
{
  std::vector<track_key> out;
  for (const Key &k : keys) out.push_back(track_key{k.row, k.value, k.type});
  // The track only borrows out's storage, so out must live until the write is done.
  sync_track track = {nullptr, out.data(), (int)out.size()};
  FILE *f = fopen(path, "wb");
  bool ok = f && sync_write_track(&track, f);
  // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
  if (f && fclose(f) != 0) ok = false;
  if (!ok) fprintf(stderr, "%s: cannot write\n", path);
  return ok;
}

// Little-endian on any host: bytes 10 01 00 00 (hex) give 16 + 256 = 272. The casts come before
// the shifts because a high byte of 128 or more would overflow int.
static uint32_t get32(const unsigned char *p)
{
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Reads a track file strictly: the size must match the count exactly.
static bool readBinary(const char *path, std::vector<Key> &keys)
{
  FILE *f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "%s: cannot open: %s\n", path, strerror(errno));
    return false;
  }
  std::vector<unsigned char> data;
  unsigned char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  fclose(f);
  if (data.size() < 4) {
    fprintf(stderr, "%s: shorter than the key count\n", path);
    return false;
  }
  int32_t count = (int32_t)get32(data.data());
  // Two keys need 4 + 2 * 9 = 22 bytes. The remainder test matters because 23 bytes would also
  // divide down to 2.
  if (count < 0 || (data.size() - 4) % 9 != 0 || (size_t)count != (data.size() - 4) / 9) {
    fprintf(stderr, "%s: %zu bytes do not hold %d keys\n", path, data.size(), count);
    return false;
  }
  for (int32_t i = 0; i < count; i++) {
    const unsigned char *p = data.data() + 4 + 9 * (size_t)i;
    Key k;
    k.row = (int32_t)get32(p);
    uint32_t bits = get32(p + 4);
    // Copies the bit pattern; an assignment would convert the integer to a number instead.
    memcpy(&k.value, &bits, 4);
    k.type = (signed char)p[8];
    if (k.type < 0 || k.type > 3) {
      fprintf(stderr, "%s: key %d has type %d\n", path, i, k.type);
      return false;
    }
    if (!keys.empty() && k.row <= keys.back().row) {
      fprintf(stderr, "%s: key %d: row %d does not come after row %d\n", path, i, k.row, keys.back().row);
      return false;
    }
    keys.push_back(k);
  }
  return true;
}

static bool writeText(const char *path, const std::vector<Key> &keys)
{
  FILE *f = path ? fopen(path, "w") : stdout;
  if (!f) {
    fprintf(stderr, "%s: cannot write\n", path);
    return false;
  }
  fprintf(f, "# row value type (0 step, 1 linear, 2 smooth, 3 ramp)\n");
  // Nine significant digits bring any float back bit for bit through strtof: 0.1f is written as
  // 0.100000001.
  for (const Key &k : keys) fprintf(f, "%d %.9g %d\n", k.row, (double)k.value, k.type);
  // Must be asked before fclose, after which f is no longer valid. stdout is left open.
  bool ok = !ferror(f);
  if (path && fclose(f) != 0) ok = false;
  return ok;
}

// Returns an exit status, not a bool: 0 means the keys match.
static int check(const char *textPath, const char *trackPath)
{
  std::vector<Key> keys;
  if (!readText(textPath, keys)) return 1;
  sync_track t = {nullptr, nullptr, 0};
  if (!sync_load_track(&t, trackPath)) {
    fprintf(stderr, "%s: the sync reader cannot open it\n", trackPath);
    return 1;
  }
  // Equal counts are required first, so the loop cannot index past the end of keys. Values are
  // compared as bits, so 0 and -0 count as different.
  bool same = t.num_keys == (int)keys.size();
  for (int i = 0; same && i < t.num_keys; i++)
    same = t.keys[i].row == keys[i].row && memcmp(&t.keys[i].value, &keys[i].value, 4) == 0 &&
           t.keys[i].type == keys[i].type;
  free(t.keys);
  if (!same) {
    fprintf(stderr, "%s does not hold the keys of %s\n", trackPath, textPath);
    return 1;
  }
  return 0;
}

int main(int argc, char **argv)
{
  // In both conversions && stops at a failed read, so bad input never opens, and so empties, an
  // existing output file.
  std::vector<Key> keys;
  if (argc == 4 && strcmp(argv[1], "encode") == 0)
    return readText(argv[2], keys) && writeBinary(argv[3], keys) ? 0 : 1;
  if ((argc == 3 || argc == 4) && strcmp(argv[1], "decode") == 0)
    return readBinary(argv[2], keys) && writeText(argc == 4 ? argv[3] : nullptr, keys) ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "check") == 0) return check(argv[2], argv[3]);
  fprintf(stderr, "usage: trackconv encode KEYS.txt OUT.track | decode IN.track [OUT.txt] | check KEYS.txt IN.track\n");
  return 2;
}
