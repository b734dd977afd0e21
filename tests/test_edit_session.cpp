// quenzal-edit against a sync editor written from the protocol (support/): a
// listening socket on 127.0.0.1, the real program started headless in a
// copy of data/, keys, rows, pauses and saves both ways, a connection cut
// mid-command, and input the demo must refuse without falling over.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "fake_sync_editor.h"
#include "override.h"
#include "sync.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path &p)
{
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything under dir with its contents, to see what a session wrote.
std::map<std::string, std::string> snapshot(const fs::path &dir)
{
  std::map<std::string, std::string> files;
  for (const auto &e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = readAll(e.path());
  return files;
}

// quenzal-edit in a copy of data/, with its standard error in a file.
struct EditProcess {
  fs::path dir;
  pid_t pid = -1;

  explicit EditProcess(int port)
  {
    char pattern[] = "/tmp/quenzal-edit-XXXXXX";
    dir = mkdtemp(pattern);
    fs::copy(fs::path(QZ_SOURCE_DIR) / "data", dir / "data", fs::copy_options::recursive);
    std::string portText = std::to_string(port);
    pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(120);
      int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      unsetenv("DISPLAY");
      clearOverride();
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("QUENZAL_EDITOR_HOST", "127.0.0.1", 1);
      setenv("QUENZAL_EDITOR_PORT", portText.c_str(), 1);
      execl(QZ_BINARY_DIR "/quenzal-edit", "quenzal-edit", "--size", "320x180", (char *)nullptr);
      _exit(121);
    }
  }

  bool alive(void) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

  // Asks it to quit as a window manager would; its exit status, or -1
  // when it had to be killed.
  int finish(void)
  {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    for (double end = editorClock() + 15; editorClock() < end;) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
  }

  std::string errors(void) { return readAll(dir / "stderr.txt"); }

  ~EditProcess()
  {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

bool exists(void) { return access(QZ_BINARY_DIR "/quenzal-edit", X_OK) == 0; }

std::vector<track_key> loadKeys(const fs::path &file)
{
  sync_track t = {};
  std::vector<track_key> keys;
  if (!sync_load_track(&t, file.c_str())) return keys;
  keys.assign(t.keys, t.keys + t.num_keys);
  free(t.keys);
  return keys;
}

bool sameKeys(const std::vector<track_key> &a, const std::vector<track_key> &b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].row != b[i].row || bitsOf(a[i].value) != bitsOf(b[i].value) || a[i].type != b[i].type) return false;
  return true;
}

// Waits until both saved files hold the keys.
bool savedAs(const fs::path &data, const std::vector<track_key> &partikle, const std::vector<track_key> &partfx)
{
  for (double end = editorClock() + 10; editorClock() < end; usleep(50000))
    if (sameKeys(loadKeys(data / "sync_partikle.track"), partikle) &&
        sameKeys(loadKeys(data / "sync_partfx.track"), partfx))
      return true;
  return false;
}

}  // namespace

TEST(EditSession, KeysRowsPausesAndSavesWithTheEditor)
{
  ASSERT_TRUE(exists()) << "no quenzal-edit: configure with -DQUENZAL_EDITOR=ON";
  FakeSyncEditor editor;
  EditProcess demo(editor.port);
  auto before = snapshot(demo.dir / "data");
  ASSERT_TRUE(editor.accept(30)) << "the demo did not connect\n" << demo.errors();
  ASSERT_EQ(editor.greet(10), "");

  // The editor's keys, as it answers track requests; they replace the files'.
  ASSERT_TRUE(editor.send(cat({setKey(0, 0, 1.5f, KEY_LINEAR), setKey(0, 64, 3.25f, KEY_STEP),
                               setKey(0, 32, 9.0f, KEY_SMOOTH), deleteKey(0, 32), setKey(1, 10, -7.0f, KEY_SMOOTH),
                               setKey(1, 10, 7.0f, KEY_RAMP)})));

  // Playing: the demo sends its rows, rising.
  ASSERT_TRUE(editor.receiveUntil(10, [&] { return editor.in.rows.size() >= 3; })) << demo.errors();
  for (size_t i = 1; i < editor.in.rows.size(); i++) EXPECT_GT(editor.in.rows[i], editor.in.rows[i - 1]);

  // Paused and moved: no rows while paused; playing resumes at the row.
  ASSERT_TRUE(editor.send(cat({pause(1), setRow(640)})));
  ASSERT_TRUE(editor.receive(0.5));
  editor.in.parse();
  size_t quiet = editor.in.rows.size();
  ASSERT_TRUE(editor.receive(1.0));
  editor.in.parse();
  EXPECT_EQ(editor.in.rows.size(), quiet) << "rows sent while paused";
  ASSERT_TRUE(editor.send(pause(0)));
  ASSERT_TRUE(editor.receiveUntil(10, [&] { return editor.in.rows.size() > quiet; }));
  EXPECT_GE(editor.in.rows[quiet], 640u);
  EXPECT_LT(editor.in.rows[quiet], 640u + 30u) << "playing went on from the row the editor set";

  // Played past the show's end (row 1992) the editing build stays open,
  // and the editor takes it back into the show.
  ASSERT_TRUE(editor.send(cat({pause(1), setRow(1988), pause(0)})));
  ASSERT_TRUE(editor.receive(2.0));
  EXPECT_TRUE(demo.alive()) << "ended at the end of the show\n" << demo.errors();
  editor.in.parse();
  size_t beforeBack = editor.in.rows.size();
  ASSERT_TRUE(editor.send(cat({pause(1), setRow(100), pause(0)})));
  ASSERT_TRUE(editor.receiveUntil(10, [&] {
    return editor.in.rows.size() > beforeBack && editor.in.rows.back() >= 100u && editor.in.rows.back() < 130u;
  })) << "not back in the show after its end";

  // Save: both files, in the player's format, exactly the editor's keys.
  const std::vector<track_key> partikle = {{0, 1.5f, KEY_LINEAR}, {64, 3.25f, KEY_STEP}};
  std::vector<track_key> partfx = {{10, 7.0f, KEY_RAMP}};
  ASSERT_TRUE(editor.send(save));
  EXPECT_TRUE(savedAs(demo.dir / "data", partikle, partfx)) << demo.errors();

  // A command trickling in a byte at a time is taken whole.
  Bytes slow = setKey(1, 200, 0.1f, KEY_LINEAR);
  for (unsigned char b : slow) {
    ASSERT_TRUE(editor.send({b}));
    usleep(30000);
  }
  ASSERT_TRUE(editor.send(save));
  partfx.push_back({200, 0.1f, KEY_LINEAR});
  EXPECT_TRUE(savedAs(demo.dir / "data", partikle, partfx)) << demo.errors();

  // The saved files convert to text and back byte for byte.
  for (const char *name : {"sync_partikle.track", "sync_partfx.track"}) {
    fs::path file = demo.dir / "data" / name, txt = demo.dir / "keys.txt", back = demo.dir / "back.track";
    std::string decode = std::string(QZ_BINARY_DIR "/tools/trackconv decode ") + file.string() + " " + txt.string();
    std::string encode = std::string(QZ_BINARY_DIR "/tools/trackconv encode ") + txt.string() + " " + back.string();
    ASSERT_EQ(system(decode.c_str()), 0) << name;
    ASSERT_EQ(system(encode.c_str()), 0) << name;
    EXPECT_EQ(readAll(file), readAll(back)) << name;
    fs::remove(txt);
    fs::remove(back);
  }

  // Cut in the middle of a command: the demo plays on and comes back,
  // asking for its tracks again.
  Bytes half = setKey(0, 99, 1.0f, KEY_STEP);
  half.resize(6);
  ASSERT_TRUE(editor.send(half));
  editor.hangUp();
  ASSERT_TRUE(editor.accept(10)) << "no reconnection\n" << demo.errors();
  EXPECT_TRUE(demo.alive());
  ASSERT_EQ(editor.greet(10), "");
  ASSERT_TRUE(editor.send(cat({setKey(0, 5, 2.0f, KEY_STEP), setKey(1, 6, 3.0f, KEY_STEP), save})));
  EXPECT_TRUE(savedAs(demo.dir / "data", {{5, 2.0f, KEY_STEP}}, {{6, 3.0f, KEY_STEP}}))
      << "the new connection's keys replace the old ones\n" << demo.errors();

  EXPECT_EQ(demo.finish(), 0);
  std::string errors = demo.errors();
  EXPECT_NE(errors.find("sync editor: connected to 127.0.0.1:" + std::to_string(editor.port)), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("sync editor: saved 2 tracks"), std::string::npos) << errors;
  EXPECT_NE(errors.find("the editor closed the connection"), std::string::npos) << errors;

  // Nothing written but the two track files; no temporary file left.
  auto after = snapshot(demo.dir / "data");
  for (const auto &[name, contents] : after) {
    if (name == "sync_partikle.track" || name == "sync_partfx.track") continue;
    ASSERT_TRUE(before.count(name)) << "new file " << name;
    EXPECT_TRUE(before[name] == contents) << "changed " << name;
  }
  EXPECT_EQ(after.size(), before.size());
  EXPECT_FALSE(fs::exists(demo.dir / "keys.txt"));
}

// Input the demo must refuse: each closes that connection with a message,
// and the demo plays on and connects again.
TEST(EditSession, RefusesWhatTheEditorMustNotSend)
{
  ASSERT_TRUE(exists()) << "no quenzal-edit: configure with -DQUENZAL_EDITOR=ON";
  const struct {
    const char *what;
    Bytes bytes;
    const char *message;
  } cases[] = {
      {"an unknown command", {9}, "the editor sent an unknown command"},
      {"a track request with an absurd name length", cat({{2}, be32(0xffffffffu)}), "only the demo sends"},
      {"a key on a track never asked for", setKey(7, 0, 1.0f, KEY_STEP), "a track the demo never asked for"},
      {"an interpolation that does not exist", setKey(0, 0, 1.0f, 9), "interpolation"},
      {"a row beyond the tracks' range", setRow(0x80000000u), "a row beyond the tracks' range"},
  };
  FakeSyncEditor editor;
  EditProcess demo(editor.port);
  auto before = snapshot(demo.dir / "data");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(editor.accept(30)) << "the demo did not connect\n" << demo.errors();
    ASSERT_EQ(editor.greet(10), "");
    ASSERT_TRUE(editor.send(c.bytes));
    EXPECT_FALSE(editor.receive(10)) << "the demo kept the connection";
    editor.hangUp();
    EXPECT_TRUE(demo.alive());
    std::string errors = demo.errors();
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  }
  ASSERT_TRUE(editor.accept(10)) << "no reconnection after the last case";
  EXPECT_EQ(demo.finish(), 0);
  EXPECT_TRUE(snapshot(demo.dir / "data") == before) << "nothing may be written";
}

// No editor: the files play, the demo says so once and keeps trying
// quietly.
TEST(EditSession, WithoutAnEditorTheFilesPlay)
{
  ASSERT_TRUE(exists()) << "no quenzal-edit: configure with -DQUENZAL_EDITOR=ON";
  int port;
  {
    FakeSyncEditor closed;  // a port nobody listens on once it is closed
    port = closed.port;
  }
  EditProcess demo(port);
  for (double end = editorClock() + 30; editorClock() < end && demo.errors().find("trying every second") == std::string::npos;)
    usleep(100000);
  usleep(2500000);  // a few more attempts
  EXPECT_TRUE(demo.alive());
  EXPECT_EQ(demo.finish(), 0);
  std::string errors = demo.errors();
  size_t first = errors.find("sync editor: none at 127.0.0.1:" + std::to_string(port));
  ASSERT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find("sync editor: none at", first + 1), std::string::npos) << "said more than once\n" << errors;
}
