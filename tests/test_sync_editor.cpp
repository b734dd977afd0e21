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
#include "editor_session.h"
#include "fake_sync_editor.h"   // the editor's bytes: be32, cat, text, bitsOf
#include "plat_path.h"  // platReplaceFile
#include "sync.h"

// Follows the editor's bytes from parsing to their effect on the tracks. The parser and encoder
// are tried alone first, then key commands on a device's tracks, then saving, and at last whole
// sessions that join these steps. A session starts with sync_editor_begin, which sends the demo's
// greeting; sync_editor_receive then takes the editor's bytes in pieces of any size, and
// sync_editor_playing_at reports rows once the editor has greeted. Sessions reach the outside only
// through the callbacks in sync_editor_io, so the tests plug in a Recorder and compare what it
// collected.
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
  // Numbers travel highest byte first, unlike in the track files. A set key is 1 + 4 + 4 + 4 + 1 =
  // 14 bytes, a delete 9, a set row 5, a pause 2 and a save 1.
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
    // Left unset on purpose of the check: the zeros expected for fields a command doesn't carry
    // have to be written by the parser.
    sync_command cmd;
    const char *why = nullptr;
    // The result is the number of bytes used, which tells the caller where the next command
    // starts. The extra save byte must not be counted.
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
  // One type byte, four for the length and eight for the name make 13, so a buffer of 12 below is
  // one byte short. The length limit itself is still allowed; one character more gives 0.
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
  // Unlike a track over a vector, this one starts without storage and sync_set_key allocates it,
  // so the test frees the keys at the end. The rows are set out of order to make inserts land at
  // the front, the end and the middle.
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
  // Row 48 is half way from 0.5 at row 32 to 1.0 at row 64, so 0.75. Had the old step key stayed,
  // this would read 5.
  EXPECT_FLOAT_EQ(sync_get_value(&t, 48.0), 0.75f);
  EXPECT_EQ(sync_delete_key(&t, 32), 1);
  EXPECT_EQ(sync_delete_key(&t, 32), 0);
  EXPECT_EQ(t.num_keys, 3);
  // With row 32 gone, the segment runs from 0 at row 0 to 1 at row 64 again, and its middle is
  // 0.5.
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
  // No track files exist under this prefix, so both tracks start empty and any key found later
  // came from a command.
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
  // The cases share one device and run in order: the first sets a key that the last deletes. Two
  // tracks make 0 and 1 the valid indices, so 2 is the first one refused; 0xffffffff would pass an
  // upper bound check if it were turned into a signed -1. Deleting a missing key counts as applied
  // here, although sync_delete_key itself returns 0 for it.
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
  // Both tracks end empty, which also shows that none of the refused commands left a key behind.
  EXPECT_EQ(d->tracks[0]->num_keys, 0);
  EXPECT_EQ(d->tracks[1]->num_keys, 0);
}

namespace {

// Takes the place of platReplaceFile and reports failure, to stop a save after its data is written
// but before the old file is replaced.
int refuseReplace(const char *, const char *) { return 0; }

// Gives an empty string when no directory could be made, which the caller checks before building
// paths from it.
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
  // Values a careless round trip would lose: a negative row, the largest row, a negative zero, a
  // very large number and each of the four key types.
  std::vector<track_key> keys = {{-64, -0.0f, KEY_STEP}, {0, 1e30f, KEY_LINEAR}, {5, 0.25f, KEY_SMOOTH},
                                 {INT_MAX, -3.5f, KEY_RAMP}};
  sync_track t = {(char *)"test", keys.data(), (int)keys.size()};
  ASSERT_EQ(sync_save_track(&t, path.c_str(), platReplaceFile), 1);

  sync_track back = {(char *)"back", nullptr, 0};
  ASSERT_EQ(sync_load_track(&back, path.c_str()), 1);
  ASSERT_EQ(back.num_keys, (int)keys.size());
  for (size_t i = 0; i < keys.size(); i++) {
    EXPECT_EQ(back.keys[i].row, keys[i].row) << i;
    // Compared as bits because -0.0f == 0.0f is true, and a lost sign would go unseen.
    EXPECT_EQ(bitsOf(back.keys[i].value), bitsOf(keys[i].value)) << i;
    EXPECT_EQ(back.keys[i].type, keys[i].type) << i;
  }

  // The replace step fails: the file keeps its four keys.
  sync_track one = {(char *)"one", keys.data(), 1};
  EXPECT_EQ(sync_save_track(&one, path.c_str(), refuseReplace), 0);
  EXPECT_NE(access((path + ".new").c_str(), F_OK), 0) << "the temporary is left behind";
  ASSERT_EQ(sync_load_track(&back, path.c_str()), 1);
  EXPECT_EQ(back.num_keys, (int)keys.size());

  // Nowhere to write: refused, nothing made.
  EXPECT_EQ(sync_save_track(&one, (dir + "/no/such/dir/x.track").c_str(), platReplaceFile), 0);
  free(back.keys);
  remove(path.c_str());
  rmdir(dir.c_str());
}

namespace {

// What the session did through its io, for the tests to read.
struct Recorder {
  Bytes sent;
  std::vector<int> rows, pauses;
  // The two results are what the callbacks hand back: 1 for success, and a test sets 0 to make
  // saving or sending fail.
  int saves = 0, saveResult = 1, sendResult = 1;
};

// The callbacks are plain function pointers and can't capture anything, so they find the recorder
// through the context pointer. The recorder must outlive the returned io.
sync_editor_io recorderIO(Recorder *r)
{
  sync_editor_io io;
  io.send = [](void *c, const unsigned char *b, size_t n) {
    Recorder *r = (Recorder *)c;
    // A failed send records nothing, so sent holds only bytes that were accepted.
    if (!r->sendResult) return 0;
    r->sent.insert(r->sent.end(), b, b + n);
    return 1;
  };
  io.set_row = [](void *c, int row) { ((Recorder *)c)->rows.push_back(row); };
  io.pause = [](void *c, int p) { ((Recorder *)c)->pauses.push_back(p); };
  io.save = [](void *c) {
    Recorder *r = (Recorder *)c;
    r->saves++;
    return r->saveResult;
  };
  io.context = r;
  return io;
}

// The order of the requests fixes the numbers the editor uses: "partikle" is track 0 and "partfx"
// is track 1.
sync_device *twoTracks()
{
  sync_device *d = sync_open_device("/nonexistent/sync");
  sync_request_track(d, "partikle");
  sync_request_track(d, "partfx");
  return d;
}

}  // namespace

// The editor's side of one session, fed whole and then one byte at a
// time: the greeting, the track requests in order, keys, rows, pauses and
// a save all come out the same.
TEST(SyncEditorSession, AWholeSessionInOnePieceOrByteByByte)
{
  // After the greeting: set a key in track 1 at row 32, go to row 640, pause, set a key in track 0
  // at row 0, delete the key in track 1, save, play.
  Bytes editor = cat({text("hello, demo!"), {0}, be32(1), be32(32), be32(bitsOf(2.0f)), {1}, {3}, be32(640),
                      {4, 1}, {0}, be32(0), be32(0), be32(bitsOf(-1.0f)), {0}, {1}, be32(1), be32(32), {5},
                      {4, 0}});
  // Single bytes split every number, so the session has to keep unfinished input between calls.
  // Pieces of five put the end of the greeting and the start of the first command into the same
  // call.
  for (size_t piece : {editor.size(), (size_t)1, (size_t)5}) {
    SCOPED_TRACE(testing::Message() << "pieces of " << piece);
    sync_device *d = twoTracks();
    Recorder r;
    sync_editor_io io = recorderIO(&r);
    sync_editor_session s;
    ASSERT_EQ(sync_editor_begin(&s, &io), 1);
    EXPECT_EQ(r.sent, text("hello, synctracker!"));
    // Clears the demo's own greeting, so the check after the loop sees only what the editor's
    // bytes caused.
    r.sent.clear();
    const char *why = nullptr;
    for (size_t at = 0; at < editor.size(); at += piece) {
      size_t n = editor.size() - at < piece ? editor.size() - at : piece;
      ASSERT_EQ(sync_editor_receive(&s, d, editor.data() + at, n, &io, &why), 1) << (why ? why : "");
    }
    // The requests go out in device order, so the editor's track numbers agree with the indices
    // into d->tracks.
    EXPECT_EQ(r.sent, cat({{2}, be32(8), text("partikle"), {2}, be32(6), text("partfx")}));
    EXPECT_EQ(r.rows, std::vector<int>{640});
    EXPECT_EQ(r.pauses, (std::vector<int>{1, 0}));
    EXPECT_EQ(r.saves, 1);
    ASSERT_EQ(d->tracks[0]->num_keys, 1);
    EXPECT_EQ(d->tracks[0]->keys[0].value, -1.0f);
    EXPECT_EQ(d->tracks[1]->num_keys, 0) << "set, then deleted";
  }
}

TEST(SyncEditorSession, EndsOnWhatItCannotTake)
{
  const struct {
    const char *what;
    Bytes bytes;
    int saveResult;
    const char *why;
  } cases[] = {
      {"another greeting", text("hello, world"), 1, "the other side did not greet as the sync editor"},
      {"an unknown command", cat({text("hello, demo!"), {9}}), 1, "the editor sent an unknown command"},
      {"a track never requested", cat({text("hello, demo!"), {1}, be32(2), be32(0)}), 1,
       "the editor named a track the demo never asked for"},
      {"a row beyond int", cat({text("hello, demo!"), {3}, be32(0x80000000u)}), 1,
       "the editor sent a row beyond the tracks' range"},
      {"a save that fails", cat({text("hello, demo!"), {5}}), 0, "a track could not be saved"},
  };
  for (const auto &c : cases) {
    sync_device *d = twoTracks();
    Recorder r;
    r.saveResult = c.saveResult;
    sync_editor_io io = recorderIO(&r);
    sync_editor_session s;
    sync_editor_begin(&s, &io);
    const char *why = nullptr;
    EXPECT_EQ(sync_editor_receive(&s, d, c.bytes.data(), c.bytes.size(), &io, &why), 0) << c.what;
    ASSERT_NE(why, nullptr) << c.what;
    EXPECT_STREQ(why, c.why) << c.what;
  }
}

TEST(SyncEditorSession, RowsGoOutOnceEachAfterTheGreeting)
{
  sync_device *d = twoTracks();
  Recorder r;
  sync_editor_io io = recorderIO(&r);
  sync_editor_session s;
  sync_editor_begin(&s, &io);
  r.sent.clear();
  // Too early to send, but not an error: the call succeeds and sends nothing.
  EXPECT_EQ(sync_editor_playing_at(&s, 5, &io), 1);
  EXPECT_TRUE(r.sent.empty()) << "before the editor greeted";
  Bytes hello = text("hello, demo!");
  const char *why = nullptr;
  ASSERT_EQ(sync_editor_receive(&s, d, hello.data(), hello.size(), &io, &why), 1);
  r.sent.clear();
  // Row 5 was already offered before the greeting and must still go out now, so a row held back
  // doesn't count as sent. After that, only a change of row sends anything.
  for (int row : {5, 5, 6, 6, 6, 7}) EXPECT_EQ(sync_editor_playing_at(&s, row, &io), 1);
  EXPECT_EQ(r.sent, cat({{3}, be32(5), {3}, be32(6), {3}, be32(7)}));
  r.sendResult = 0;
  // Uses a new row, since a repeated 7 would send nothing and never meet the failing callback.
  EXPECT_EQ(sync_editor_playing_at(&s, 8, &io), 0);
}

// The file's keys stay until the editor has greeted; then each track holds
// exactly what the editor sends for it.
TEST(SyncEditorSession, TheEditorsKeysReplaceTheFiles)
{
  sync_device *d = twoTracks();
  // These keys play the part of keys loaded from files, one in each track.
  ASSERT_EQ(sync_set_key(d->tracks[0], 0, 4.0f, KEY_STEP), 1);
  ASSERT_EQ(sync_set_key(d->tracks[1], 8, 2.0f, KEY_LINEAR), 1);
  Recorder r;
  sync_editor_io io = recorderIO(&r);
  sync_editor_session s;
  sync_editor_begin(&s, &io);
  const char *why = nullptr;
  Bytes part = text("hello, de");
  ASSERT_EQ(sync_editor_receive(&s, d, part.data(), part.size(), &io, &why), 1);
  EXPECT_EQ(d->tracks[0]->num_keys, 1) << "kept before the whole greeting";
  // The end of the greeting and a key for track 1 arrive together, so the tracks must be emptied
  // before that key is applied, or it would be lost. Track 0 is sent nothing and ends empty. Track
  // 1 must hold row 16 alone; merging would have kept row 8 as well.
  Bytes rest = cat({text("mo!"), {0}, be32(1), be32(16), be32(bitsOf(0.5f)), {0}});
  ASSERT_EQ(sync_editor_receive(&s, d, rest.data(), rest.size(), &io, &why), 1);
  EXPECT_EQ(d->tracks[0]->num_keys, 0);
  ASSERT_EQ(d->tracks[1]->num_keys, 1);
  EXPECT_EQ(d->tracks[1]->keys[0].row, 16);
  EXPECT_EQ(d->tracks[1]->keys[0].value, 0.5f);
}
