// Sync tracks: interpolation, key search, and reading damaged track files.
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <malloc.h>   // malloc_usable_size
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include "sync.h"

namespace {

// Checks the track code from two sides. Keys built in memory go through the value, integer and
// search calls, and bytes written to a temporary directory go through the loader and the device.
// The loader cases lead back to the lookups, since a damaged file must still leave a track that
// can be read at every row tried. makeTrack only borrows the vector's storage: the vector must
// outlive the track and must not be resized while the track is in use, and such a track must not
// be freed.
sync_track makeTrack(std::vector<track_key> &keys)
{
  sync_track t;
  t.name = (char *)"t";
  t.keys = keys.data();
  t.num_keys = (int)keys.size();
  return t;
}

struct ValueCase {
  const char *what;
  std::vector<track_key> keys;
  double row;
  float expected;
};

TEST(SyncValue, InterpolatesByTheSegmentsKeyType)
{
  // The key at the left end of a segment decides its shape, as the row with type 7 followed by a
  // linear key shows. Smooth at a quarter of the way gives 0.25 * 0.25 * (3 - 2 * 0.25) = 0.15625,
  // and ramp at half way gives 0.5 * 0.5 = 0.25. Row 10.5 between 2 at row 10 and 4 at row 20
  // gives 2 + 2 * 0.05 = 2.1.
  const ValueCase cases[] = {
      {"linear middle", {{0, 0, KEY_LINEAR}, {64, 1, KEY_LINEAR}}, 32.0, 0.5f},
      {"linear uses the fraction", {{0, 0, KEY_LINEAR}, {64, 1, KEY_LINEAR}}, 32.5, 0.5078125f},
      {"before the first key", {{0, 0, KEY_LINEAR}, {64, 1, KEY_LINEAR}}, -5.0, 0.0f},
      {"on the last key", {{0, 0, KEY_LINEAR}, {64, 1, KEY_LINEAR}}, 64.0, 1.0f},
      {"after the last key", {{0, 0, KEY_LINEAR}, {64, 1, KEY_LINEAR}}, 1000.0, 1.0f},
      {"smooth middle", {{0, 0, KEY_SMOOTH}, {64, 1, KEY_SMOOTH}}, 32.0, 0.5f},
      {"smooth quarter", {{0, 0, KEY_SMOOTH}, {64, 1, KEY_SMOOTH}}, 16.0, 0.15625f},
      {"ramp middle", {{0, 0, KEY_RAMP}, {64, 1, KEY_RAMP}}, 32.0, 0.25f},
      {"step on its key", {{10, 3, KEY_STEP}, {20, 7, KEY_STEP}}, 10.0, 3.0f},
      {"step holds", {{10, 3, KEY_STEP}, {20, 7, KEY_STEP}}, 19.999, 3.0f},
      {"step reaches the next key", {{10, 3, KEY_STEP}, {20, 7, KEY_STEP}}, 20.0, 7.0f},
      {"on a middle key with a fraction", {{0, 0, KEY_LINEAR}, {10, 2, KEY_LINEAR}, {20, 4, KEY_LINEAR}}, 10.5, 2.1f},
      {"one key everywhere", {{5, 9, KEY_LINEAR}}, -100.0, 9.0f},
      {"one key after", {{5, 9, KEY_LINEAR}}, 100.0, 9.0f},
      {"unknown type reads as a step", {{0, 2, 7}, {10, 4, KEY_LINEAR}}, 5.0, 2.0f},
      {"negative type reads as a step", {{0, 2, -1}, {10, 4, KEY_LINEAR}}, 5.0, 2.0f},
      // Rows beyond int (a seek or an editor can send any): the ends, no
      // undefined conversion.
      {"row far past int", {{0, 0, KEY_LINEAR}, {64, 1, KEY_LINEAR}}, 1e12, 1.0f},
      {"row far below int", {{0, 0, KEY_LINEAR}, {64, 1, KEY_LINEAR}}, -1e12, 0.0f},
      {"infinite row", {{0, 0, KEY_LINEAR}, {64, 1, KEY_LINEAR}}, INFINITY, 1.0f},
      {"minus infinite row", {{0, 0, KEY_LINEAR}, {64, 1, KEY_LINEAR}}, -INFINITY, 0.0f},
      {"NaN row reads the first key", {{0, 3, KEY_LINEAR}, {64, 1, KEY_LINEAR}}, NAN, 3.0f},
      {"last key at the largest row", {{0, 0, KEY_LINEAR}, {INT_MAX, 1, KEY_LINEAR}}, 4e9, 1.0f},
  };
  for (const ValueCase &c : cases) {
    // The cases are const and a track holds a plain pointer to its keys, so each case works on its
    // own copy.
    std::vector<track_key> keys = c.keys;
    sync_track t = makeTrack(keys);
    EXPECT_FLOAT_EQ(sync_get_value(&t, c.row), c.expected) << c.what;
  }
}

TEST(SyncValue, NullAndEmptyTracksGiveZero)
{
  EXPECT_EQ(sync_get_value(nullptr, 3.0), 0.0f);
  sync_track empty = {(char *)"e", nullptr, 0};
  EXPECT_EQ(sync_get_value(&empty, 3.0), 0.0f);
  EXPECT_EQ(sync_get_int(&empty, 3.0), 0);
}

TEST(SyncValue, IntegerFormFloors)
{
  std::vector<track_key> keys = {{0, -0.5f, KEY_STEP}};
  sync_track t = makeTrack(keys);
  // A plain cast would cut -0.5 to 0; flooring gives -1. The second half shows that 1.99 isn't
  // rounded up. Changing keys[0] is enough there, because the track points at the vector's
  // storage.
  EXPECT_EQ(sync_get_int(&t, 0.0), -1);
  keys[0].value = 1.99f;
  EXPECT_EQ(sync_get_int(&t, 0.0), 1);
}

TEST(SyncValue, IntegerFormClampsValuesBeyondInt)
{
  // 2147483648.0f is one more than INT_MAX, so it has to clamp, while -2147483648.0f is INT_MIN
  // itself. NaN has no nearest int and reads as 0.
  const struct {
    float value;
    int expected;
  } cases[] = {
      {-1.70141e38f, INT_MIN}, {1.70141e38f, INT_MAX}, {INFINITY, INT_MAX}, {-INFINITY, INT_MIN},
      {NAN, 0},                {2147483648.0f, INT_MAX}, {-2147483648.0f, INT_MIN}, {-3.5f, -4},
  };
  for (const auto &c : cases) {
    std::vector<track_key> keys = {{0, c.value, KEY_STEP}};
    sync_track t = makeTrack(keys);
    EXPECT_EQ(sync_get_int(&t, 0.0), c.expected) << c.value;
  }
}

TEST(SyncSearch, FindsKeysOrInsertionPoints)
{
  // A found row gives its index. A missing one gives -(insertion index) - 1: row 5 belongs at
  // index 1, so -2, and row 25 at index 3, so -4. The extra 1 keeps an insertion at index 0 (-1)
  // apart from a key found at index 0.
  std::vector<track_key> keys = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
  sync_track t = makeTrack(keys);
  EXPECT_EQ(sync_search_key(&t, 10), 1);
  EXPECT_EQ(sync_search_key(&t, 5), -2);
  EXPECT_EQ(sync_search_key(&t, -1), -1);
  EXPECT_EQ(sync_search_key(&t, 25), -4);
}

// Track files written by the test.
class SyncFiles : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override
  {
    // mkdtemp fills in the X's in place, so the template has to be a writable array. The name is
    // copied into dir before the array goes away.
    char tmpl[] = "/tmp/synctestXXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { std::string cmd = "rm -rf " + dir; (void)system(cmd.c_str()); }
  // Opening with "wb" empties an existing file, so writing the same name again replaces the
  // contents. An empty vector still makes a file, of length zero.
  std::string write(const char *name, const std::vector<unsigned char> &bytes)
  {
    std::string path = dir + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
  // Lowest byte first: 1000000, which is 0x000f4240, becomes 40 42 0f 00.
  static void put32(std::vector<unsigned char> &b, uint32_t v)
  {
    for (int i = 0; i < 4; i++) b.push_back((unsigned char)(v >> (8 * i)));
  }
  // The count is passed apart from the keys so that a header can claim more or fewer than follow.
  // Each key takes 9 bytes (row, value bits, one type byte), so three keys make 4 + 27 = 31 bytes.
  static std::vector<unsigned char> file(int32_t count, const std::vector<track_key> &keys)
  {
    std::vector<unsigned char> b;
    put32(b, (uint32_t)count);
    for (const track_key &k : keys) {
      put32(b, (uint32_t)k.row);
      uint32_t bits;
      memcpy(&bits, &k.value, 4);
      put32(b, bits);
      b.push_back((unsigned char)(signed char)k.type);
    }
    return b;
  }
};

TEST_F(SyncFiles, ReadsWellFormedAndDamagedFiles)
{
  struct Case {
    const char *what;
    std::vector<unsigned char> bytes;
    int keys;
  };
  const std::vector<track_key> three = {{0, 1, 1}, {16, 2, 2}, {32, 3, 0}};
  std::vector<unsigned char> cut = file(3, three);
  // 31 - 5 leaves 26 bytes: the count, two whole keys and 4 bytes of the third, which must be
  // dropped.
  cut.resize(cut.size() - 5);
  std::vector<unsigned char> typeSign = file(1, {{4, 1.5f, -2}});
  // Damage doesn't make the load fail; it shortens the track to the good keys at the front.
  // Reading stops at the first row that isn't above the one before it, so rows 8, 4, 16 keep only
  // the first key although 16 would fit after 8.
  const Case cases[] = {
      {"well formed", file(3, three), 3},
      {"count larger than the file", file(1000000, three), 3},
      {"count far beyond any file", file(INT32_MAX, three), 3},
      {"negative count", file(-7, three), 0},
      {"file cut inside the last key", cut, 2},
      {"shorter than the count field", {1, 2}, 0},
      {"empty file", {}, 0},
      {"rows not increasing", file(3, {{0, 1, 1}, {16, 2, 1}, {16, 3, 1}}), 2},
      {"rows going back", file(3, {{8, 1, 1}, {4, 2, 1}, {16, 3, 1}}), 1},
      {"type byte widened with its sign", typeSign, 1},
  };
  for (const Case &c : cases) {
    std::string path = write("t.track", c.bytes);
    sync_track t = {(char *)"t", nullptr, 0};
    EXPECT_EQ(sync_load_track(&t, path.c_str()), 1) << c.what;
    EXPECT_EQ(t.num_keys, c.keys) << c.what;
    for (int i = 1; i < t.num_keys; i++) EXPECT_LT(t.keys[i - 1].row, t.keys[i].row) << c.what;
    // Memory for the keys the file can hold, never for what its count
    // claims. Measured on the block itself, so a claim the machine would
    // grant (overcommit) fails here as surely as one it refuses.
    size_t keysInFile = c.bytes.size() < 4 ? 0 : (c.bytes.size() - 4) / 9;
    if (t.keys) {
      // The allocator may hand out a little more than was asked for; two pointers' worth of slack
      // allows for that.
      EXPECT_LE(malloc_usable_size(t.keys), sizeof(track_key) * keysInFile + 2 * sizeof(void *)) << c.what;
    }
    // Lookups stay defined everywhere.
    for (double row = -10; row < 40; row += 0.75) EXPECT_FALSE(std::isnan(sync_get_value(&t, row))) << c.what;
    free(t.keys);
  }
  std::string path = write("s.track", typeSign);
  sync_track t = {(char *)"s", nullptr, 0};
  sync_load_track(&t, path.c_str());
  ASSERT_EQ(t.num_keys, 1);
  EXPECT_EQ(t.keys[0].row, 4);
  EXPECT_EQ(t.keys[0].value, 1.5f);
  EXPECT_EQ(t.keys[0].type, -2);
  free(t.keys);
}

// Found by fuzzing: three keys, the first at row 44288 with value -1.7e38;
// every row of the show lies before it and reads that value, which
// sync_get_int converted to int unchecked.
TEST_F(SyncFiles, HugeValueFromAFileReadsAsAClampedInt)
{
  const std::vector<unsigned char> bytes = {
      0x03, 0x00, 0x00, 0x00, 0x00, 0xad, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xa0, 0x01,
      0x00, 0x00, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x98, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::string path = write("huge.track", bytes);
  sync_track t = {(char *)"t", nullptr, 0};
  ASSERT_EQ(sync_load_track(&t, path.c_str()), 1);
  ASSERT_EQ(t.num_keys, 3);
  for (double row = 0; row < 2000; row += 0.5) ASSERT_EQ(sync_get_int(&t, row), INT_MIN) << row;
  // Landing on a later key gives a plain 0, so the clamped result above comes from the first key's
  // value and not from the track as a whole.
  EXPECT_EQ(sync_get_int(&t, 27262976.0), 0);   // the second key holds 0
  free(t.keys);
}

// Only a file that can't be opened returns 0 here; an empty one returned 1 above. In both cases
// the track can still be read and gives zero.
TEST_F(SyncFiles, MissingFileGivesAnEmptyTrack)
{
  sync_track t = {(char *)"t", nullptr, 0};
  EXPECT_EQ(sync_load_track(&t, (dir + "/none.track").c_str()), 0);
  EXPECT_EQ(t.num_keys, 0);
  EXPECT_EQ(sync_get_value(&t, 5.0), 0.0f);
}

TEST_F(SyncFiles, DeviceReadsEachTrackOnce)
{
  // The device joins prefix, underscore, track name and ".track", so the file written below is the
  // one that "partfx" loads.
  std::string prefix = dir + "/sync";
  write("sync_partfx.track", file(2, {{0, 0, 1}, {64, 1, 1}}));
  sync_device *d = sync_open_device(prefix.c_str());
  ASSERT_NE(d, nullptr);
  sync_track *a = sync_request_track(d, "partfx");
  EXPECT_EQ(a->num_keys, 2);
  EXPECT_FLOAT_EQ(sync_get_value(a, 32.0), 0.5f);
  // Changing the file now must not matter: the track is not read again.
  write("sync_partfx.track", file(1, {{0, 5, 0}}));
  sync_track *b = sync_request_track(d, "partfx");
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->num_keys, 2);
  EXPECT_EQ(d->num_tracks, 1);
  // A track without a file is still added to the device, empty, and takes the next index, 1. Names
  // are matched by exact case.
  sync_track *other = sync_request_track(d, "partikle");
  EXPECT_NE(other, a);
  EXPECT_EQ(other->num_keys, 0);
  EXPECT_EQ(sync_find_track(d, "partikle"), 1);
  EXPECT_EQ(sync_find_track(d, "PARTFX"), -1);
}

TEST(SyncFileName, BuildsNamesAndRefusesOverlongOnes)
{
  EXPECT_STREQ(sync_track_file_name("data/sync", "partfx"), "data/sync_partfx.track");
  std::string longName(300, 'x');
  EXPECT_EQ(sync_track_file_name("data/sync", longName.c_str()), nullptr);
  // The fixed parts take 16 characters, leaving 244 for the name and 260 for the whole path, which
  // is accepted. The 300-character name makes 316 and is refused.
  std::string fits(260 - (int)strlen("data/sync_.track"), 'y');
  EXPECT_NE(sync_track_file_name("data/sync", fits.c_str()), nullptr);
  // A refused name gives an empty track, not a crash.
  sync_device *d = sync_open_device("data/sync");
  sync_track *t = sync_request_track(d, longName.c_str());
  EXPECT_EQ(t->num_keys, 0);
}

}  // namespace
