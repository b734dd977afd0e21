// The sync editor's protocol on byte strings, and its key commands on
// tracks: what parses, what waits for more bytes, what is refused.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <string.h>
#include <string>
#include <vector>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>  // access, rmdir
#include "editor_apply.h"
#include "editor_protocol.h"
#include "plat_path.h"  // platReplaceFile
#include "sync.h"

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes be32(uint32_t v) { return {(unsigned char)(v >> 24), (unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v}; }

Bytes cat(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

uint32_t bitsOf(float f)
{
  uint32_t b;
  memcpy(&b, &f, 4);
  return b;
}

}  // namespace

TEST(SyncEditorProtocol, ParsesEachCommandTheEditorSends)
{
  struct Case {
    const char *what;
    Bytes bytes;
    int type;
    uint32_t track, row;
    float value;
    int interpolation, pause;
  };
  const Case cases[] = {
      {"set key", cat({{0}, be32(3), be32(1024), be32(bitsOf(-2.5f)), {2}}), SYNC_SET_KEY, 3, 1024, -2.5f, 2, 0},
      {"set key, large row", cat({{0}, be32(0), be32(0x7fffffff), be32(bitsOf(1.0f)), {0}}), SYNC_SET_KEY, 0,
       0x7fffffff, 1.0f, 0, 0},
      {"delete key", cat({{1}, be32(7), be32(64)}), SYNC_DELETE_KEY, 7, 64, 0, 0, 0},
      {"set row", cat({{3}, be32(2016)}), SYNC_SET_ROW, 0, 2016, 0, 0, 0},
      {"pause", {4, 1}, SYNC_PAUSE, 0, 0, 0, 0, 1},
      {"play", {4, 0}, SYNC_PAUSE, 0, 0, 0, 0, 0},
      {"any non-zero pauses", {4, 9}, SYNC_PAUSE, 0, 0, 0, 0, 1},
      {"save tracks", {5}, SYNC_SAVE_TRACKS, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Every shorter prefix waits for more; the whole command parses, with
    // the next command's bytes after it left alone.
    for (size_t n = 0; n < c.bytes.size(); n++) {
      sync_command cmd;
      const char *why = nullptr;
      EXPECT_EQ(sync_parse_command(c.bytes.data(), n, &cmd, &why), SYNC_PARSE_MORE) << n << " bytes";
    }
    Bytes withNext = c.bytes;
    withNext.push_back(SYNC_SAVE_TRACKS);
    sync_command cmd;
    const char *why = nullptr;
    ASSERT_EQ(sync_parse_command(withNext.data(), withNext.size(), &cmd, &why), (int)c.bytes.size());
    EXPECT_EQ(cmd.type, c.type);
    EXPECT_EQ(cmd.track, c.track);
    EXPECT_EQ(cmd.row, c.row);
    EXPECT_EQ(cmd.value, c.value);
    EXPECT_EQ(cmd.interpolation, c.interpolation);
    EXPECT_EQ(cmd.pause, c.pause);
  }
}

TEST(SyncEditorProtocol, RefusesWhatTheEditorNeverSends)
{
  const struct {
    Bytes bytes;
    const char *why;
  } cases[] = {
      {{6}, "the editor sent an unknown command"},
      {{255, 0, 0}, "the editor sent an unknown command"},
      {cat({{2}, be32(4), {'t', 'e', 's', 't'}}), "the editor sent a track request, which only the demo sends"},
  };
  for (const auto &c : cases) {
    sync_command cmd;
    const char *why = nullptr;
    EXPECT_EQ(sync_parse_command(c.bytes.data(), c.bytes.size(), &cmd, &why), SYNC_PARSE_BAD);
    ASSERT_NE(why, nullptr);
    EXPECT_STREQ(why, c.why);
  }
}

TEST(SyncEditorProtocol, EncodesTheDemosRequests)
{
  unsigned char out[300];
  ASSERT_EQ(sync_encode_get_track("partikle", out, sizeof(out)), 13u);
  EXPECT_EQ(Bytes(out, out + 13), cat({{2}, be32(8), {'p', 'a', 'r', 't', 'i', 'k', 'l', 'e'}}));
  ASSERT_EQ(sync_encode_set_row(0x01020304u, out, sizeof(out)), 5u);
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{3, 1, 2, 3, 4}));
  // Too little room, or a name longer than the protocol's limit: nothing.
  EXPECT_EQ(sync_encode_get_track("partikle", out, 12), 0u);
  EXPECT_EQ(sync_encode_set_row(1, out, 4), 0u);
  EXPECT_EQ(sync_encode_get_track(std::string(SYNC_NAME_MAX + 1, 'x').c_str(), out, sizeof(out)), 0u);
  EXPECT_EQ(sync_encode_get_track(std::string(SYNC_NAME_MAX, 'x').c_str(), out, sizeof(out)), 5 + SYNC_NAME_MAX);
}

TEST(SyncKeys, SetAndDeleteKeepTheRowsInOrder)
{
  sync_track t = {(char *)"t", nullptr, 0};
  ASSERT_EQ(sync_set_key(&t, 64, 1.0f, KEY_LINEAR), 1);
  ASSERT_EQ(sync_set_key(&t, 0, 0.0f, KEY_LINEAR), 1);
  ASSERT_EQ(sync_set_key(&t, 128, 3.0f, KEY_STEP), 1);
  ASSERT_EQ(sync_set_key(&t, 32, 5.0f, KEY_STEP), 1);
  ASSERT_EQ(t.num_keys, 4);
  const int rows[] = {0, 32, 64, 128};
  for (int i = 0; i < 4; i++) EXPECT_EQ(t.keys[i].row, rows[i]);
  // Setting a row that has a key replaces it.
  ASSERT_EQ(sync_set_key(&t, 32, 0.5f, KEY_LINEAR), 1);
  EXPECT_EQ(t.num_keys, 4);
  EXPECT_FLOAT_EQ(sync_get_value(&t, 48.0), 0.75f);
  EXPECT_EQ(sync_delete_key(&t, 32), 1);
  EXPECT_EQ(sync_delete_key(&t, 32), 0);
  EXPECT_EQ(t.num_keys, 3);
  EXPECT_FLOAT_EQ(sync_get_value(&t, 32.0), 0.5f);
  EXPECT_EQ(sync_delete_key(&t, 128), 1);
  EXPECT_EQ(sync_delete_key(&t, 0), 1);
  EXPECT_EQ(sync_delete_key(&t, 64), 1);
  EXPECT_EQ(t.num_keys, 0);
  EXPECT_EQ(sync_get_value(&t, 10.0), 0.0f);
  free(t.keys);
}

TEST(SyncKeys, TheEditorsKeyCommandsAreCheckedAgainstTheTracks)
{
  sync_device *d = sync_open_device("/nonexistent/sync");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(sync_request_track(d, "a"), nullptr);
  ASSERT_NE(sync_request_track(d, "b"), nullptr);
  struct Case {
    const char *what;
    sync_command command;
    int applied;
    const char *why;
  };
  const Case cases[] = {
      {"set in the second track", {SYNC_SET_KEY, 1, 10, 2.0f, KEY_SMOOTH, 0}, 1, nullptr},
      {"track past the requested ones", {SYNC_SET_KEY, 2, 10, 2.0f, KEY_STEP, 0}, 0,
       "the editor named a track the demo never asked for"},
      {"huge track index", {SYNC_DELETE_KEY, 0xffffffffu, 10, 0, 0, 0}, 0,
       "the editor named a track the demo never asked for"},
      {"row beyond int", {SYNC_SET_KEY, 0, 0x80000000u, 2.0f, KEY_STEP, 0}, 0,
       "the editor sent a row beyond the tracks' range"},
      {"unknown interpolation", {SYNC_SET_KEY, 0, 10, 2.0f, 4, 0}, 0, "the editor sent an unknown interpolation"},
      {"not a number", {SYNC_SET_KEY, 0, 10, NAN, KEY_STEP, 0}, 0, "the editor sent a value that is not a number"},
      {"infinite", {SYNC_SET_KEY, 0, 10, INFINITY, KEY_STEP, 0}, 0, "the editor sent a value that is not a number"},
      {"delete a key that is not there", {SYNC_DELETE_KEY, 0, 99, 0, 0, 0}, 1, nullptr},
      {"delete the key that was set", {SYNC_DELETE_KEY, 1, 10, 0, 0, 0}, 1, nullptr},
  };
  for (const Case &c : cases) {
    const char *why = nullptr;
    EXPECT_EQ(sync_apply_key_command(d, &c.command, &why), c.applied) << c.what;
    if (c.why) {
      ASSERT_NE(why, nullptr) << c.what;
      EXPECT_STREQ(why, c.why) << c.what;
    }
  }
  EXPECT_EQ(d->tracks[0]->num_keys, 0);
  EXPECT_EQ(d->tracks[1]->num_keys, 0);
}

namespace {

int refuseReplace(const char *, const char *) { return 0; }

std::string tempTrackDir()
{
  char pattern[] = "/tmp/quenzal-tracks-XXXXXX";
  return mkdtemp(pattern) ? std::string(pattern) : std::string();
}

}  // namespace

// Saved tracks read back exactly with the player's reader; a save that
// cannot finish leaves the old file whole and no temporary behind.
TEST(SyncSave, ReadsBackExactlyAndNeverLeavesHalfAFile)
{
  std::string dir = tempTrackDir();
  ASSERT_FALSE(dir.empty());
  std::string path = dir + "/sync_test.track";
  std::vector<track_key> keys = {{-64, -0.0f, KEY_STEP}, {0, 1e30f, KEY_LINEAR}, {5, 0.25f, KEY_SMOOTH},
                                 {INT_MAX, -3.5f, KEY_RAMP}};
  sync_track t = {(char *)"test", keys.data(), (int)keys.size()};
  ASSERT_EQ(sync_save_track(&t, path.c_str(), platReplaceFile), 1);

  sync_track back = {(char *)"back", nullptr, 0};
  ASSERT_EQ(sync_load_track(&back, path.c_str()), 0);
  ASSERT_EQ(back.num_keys, (int)keys.size());
  for (size_t i = 0; i < keys.size(); i++) {
    EXPECT_EQ(back.keys[i].row, keys[i].row) << i;
    EXPECT_EQ(bitsOf(back.keys[i].value), bitsOf(keys[i].value)) << i;
    EXPECT_EQ(back.keys[i].type, keys[i].type) << i;
  }

  // The replace step fails: the file keeps its four keys.
  sync_track one = {(char *)"one", keys.data(), 1};
  EXPECT_EQ(sync_save_track(&one, path.c_str(), refuseReplace), 0);
  EXPECT_NE(access((path + ".new").c_str(), F_OK), 0) << "the temporary is left behind";
  ASSERT_EQ(sync_load_track(&back, path.c_str()), 0);
  EXPECT_EQ(back.num_keys, (int)keys.size());

  // Nowhere to write: refused, nothing made.
  EXPECT_EQ(sync_save_track(&one, (dir + "/no/such/dir/x.track").c_str(), platReplaceFile), 0);
  free(back.keys);
  remove(path.c_str());
  rmdir(dir.c_str());
}
