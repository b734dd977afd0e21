// quenzal-edit against a sync editor written here from the protocol: a
// listening socket on 127.0.0.1, the real program started headless in a
// copy of data/, keys, rows, pauses and saves both ways, a connection cut
// mid-command, and input the demo must refuse without falling over.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "sync.h"

namespace fs = std::filesystem;
typedef std::vector<unsigned char> Bytes;

namespace {

double now(void)
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

Bytes be32(uint32_t v) { return {(unsigned char)(v >> 24), (unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v}; }

Bytes cat(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes text(const char *s) { return Bytes(s, s + strlen(s)); }

uint32_t bitsOf(float f)
{
  uint32_t b;
  memcpy(&b, &f, 4);
  return b;
}

Bytes setKey(uint32_t track, uint32_t row, float value, unsigned char type)
{
  return cat({{0}, be32(track), be32(row), be32(bitsOf(value)), {type}});
}
Bytes deleteKey(uint32_t track, uint32_t row) { return cat({{1}, be32(track), be32(row)}); }
Bytes setRow(uint32_t row) { return cat({{3}, be32(row)}); }
Bytes pause(int on) { return {4, (unsigned char)on}; }
const Bytes save = {5};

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

// What the demo sent: its greeting, then track requests and rows.
struct DemoStream {
  Bytes bytes;
  size_t at = 0;
  std::vector<std::string> requests;
  std::vector<uint32_t> rows;
  std::string error;

  // The greeting (its length) is skipped once it is all there.
  void parse(void)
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
        if (left < 5) return;
        uint32_t n = (uint32_t)bytes[at + 1] << 24 | bytes[at + 2] << 16 | bytes[at + 3] << 8 | bytes[at + 4];
        if (n > 255) {
          error = "a track name of " + std::to_string(n) + " bytes";
          return;
        }
        if (left < 5 + n) return;
        requests.emplace_back((const char *)&bytes[at + 5], n);
        at += 5 + n;
      } else if (c == 3) {
        if (left < 5) return;
        rows.push_back((uint32_t)bytes[at + 1] << 24 | bytes[at + 2] << 16 | bytes[at + 3] << 8 | bytes[at + 4]);
        at += 5;
      } else {
        error = "command " + std::to_string(c) + " from the demo";
        return;
      }
    }
  }
};

// The sync editor's side: one listening socket, one connection at a time.
struct TestEditor {
  int listener = -1, conn = -1;
  int port = 0;
  DemoStream in;

  TestEditor()
  {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(listener, (sockaddr *)&a, sizeof(a));
    listen(listener, 4);
    socklen_t n = sizeof(a);
    getsockname(listener, (sockaddr *)&a, &n);
    port = ntohs(a.sin_port);
  }
  ~TestEditor()
  {
    if (conn >= 0) close(conn);
    if (listener >= 0) close(listener);
  }

  bool accept(double seconds)
  {
    pollfd p = {listener, POLLIN, 0};
    if (poll(&p, 1, (int)(seconds * 1000)) <= 0) return false;
    conn = ::accept(listener, nullptr, nullptr);
    in = DemoStream{};
    return conn >= 0;
  }

  void hangUp(void)
  {
    if (conn >= 0) close(conn);
    conn = -1;
  }

  bool send(const Bytes &b)
  {
    size_t done = 0;
    while (done < b.size()) {
      ssize_t n = ::send(conn, b.data() + done, b.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += (size_t)n;
    }
    return true;
  }

  // Reads for up to `seconds`; false when the demo closed the connection.
  bool receive(double seconds)
  {
    double end = now() + seconds;
    for (;;) {
      double left = end - now();
      if (left <= 0) return true;
      pollfd p = {conn, POLLIN, 0};
      int r = poll(&p, 1, (int)(left * 1000) + 1);
      if (r <= 0) continue;
      unsigned char buffer[4096];
      ssize_t n = recv(conn, buffer, sizeof(buffer), 0);
      if (n <= 0) return false;
      in.bytes.insert(in.bytes.end(), buffer, buffer + n);
    }
  }

  // Reads until pred holds or the time is up.
  template <class Pred> bool receiveUntil(double seconds, Pred pred)
  {
    double end = now() + seconds;
    while (now() < end) {
      if (!receive(0.05)) return false;
      in.parse();
      if (pred()) return true;
    }
    return false;
  }

  // The greeting both ways and the demo's track requests.
  void greet(void)
  {
    const Bytes hello = text("hello, synctracker!");
    ASSERT_TRUE(receiveUntil(10, [&] { return in.bytes.size() >= hello.size(); })) << "no greeting";
    ASSERT_EQ(Bytes(in.bytes.begin(), in.bytes.begin() + (long)hello.size()), hello);
    ASSERT_TRUE(send(text("hello, demo!")));
    ASSERT_TRUE(receiveUntil(10, [&] { return in.requests.size() >= 2; })) << "no track requests";
    EXPECT_EQ(in.requests, (std::vector<std::string>{"partikle", "partfx"})) << "in the order first asked for";
    EXPECT_EQ(in.error, "");
  }
};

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
      unsetenv("FUCK_DRUX");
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
    for (double end = now() + 15; now() < end;) {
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
  if (sync_load_track(&t, file.c_str()) != 0) return keys;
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
  for (double end = now() + 10; now() < end; usleep(50000))
    if (sameKeys(loadKeys(data / "sync_partikle.track"), partikle) &&
        sameKeys(loadKeys(data / "sync_partfx.track"), partfx))
      return true;
  return false;
}

}  // namespace

TEST(EditSession, KeysRowsPausesAndSavesWithTheEditor)
{
  ASSERT_TRUE(exists()) << "no quenzal-edit: configure with -DQUENZAL_EDITOR=ON";
  TestEditor editor;
  EditProcess demo(editor.port);
  auto before = snapshot(demo.dir / "data");
  ASSERT_TRUE(editor.accept(30)) << "the demo did not connect\n" << demo.errors();
  editor.greet();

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
  editor.greet();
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
  TestEditor editor;
  EditProcess demo(editor.port);
  auto before = snapshot(demo.dir / "data");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(editor.accept(30)) << "the demo did not connect\n" << demo.errors();
    editor.greet();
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
    TestEditor closed;  // a port nobody listens on once it is closed
    port = closed.port;
  }
  EditProcess demo(port);
  for (double end = now() + 30; now() < end && demo.errors().find("trying every second") == std::string::npos;)
    usleep(100000);
  usleep(2500000);  // a few more attempts
  EXPECT_TRUE(demo.alive());
  EXPECT_EQ(demo.finish(), 0);
  std::string errors = demo.errors();
  size_t first = errors.find("sync editor: none at 127.0.0.1:" + std::to_string(port));
  ASSERT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find("sync editor: none at", first + 1), std::string::npos) << "said more than once\n" << errors;
}
