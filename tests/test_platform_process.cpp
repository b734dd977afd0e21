// The POSIX platform modules of the command-line programs: child programs
// (PATH lookup, a pipe into the child, exit statuses, a child that dies
// while we write), the console (Ctrl+C, terminal check) and the clocks.
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>
#include "plat_clock.h"
#include "plat_console.h"
#include "plat_path.h"
#include "plat_process.h"

namespace {

// A scratch directory, removed with its files afterwards.
struct ScratchDir {
  char path[64];
  ScratchDir()
  {
    snprintf(path, sizeof(path), "/tmp/qz-process-XXXXXX");
    if (!mkdtemp(path)) path[0] = 0;
  }
  ~ScratchDir()
  {
    std::string rm = std::string("rm -rf '") + path + "'";
    if (path[0] && system(rm.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path);
  }
  std::string file(const char *name) const { return std::string(path) + "/" + name; }
};

void writeFile(const std::string &path, const char *text, mode_t mode)
{
  FILE *f = fopen(path.c_str(), "w");
  ASSERT_TRUE(f) << path;
  fputs(text, f);
  fclose(f);
  chmod(path.c_str(), mode);
}

// PATH set for one scope, restored after.
struct PathScope {
  std::string saved;
  int had;
  explicit PathScope(const std::string &value)
  {
    const char *old = getenv("PATH");
    had = old != nullptr;
    if (old) saved = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~PathScope()
  {
    if (had)
      setenv("PATH", saved.c_str(), 1);
    else
      unsetenv("PATH");
  }
};

TEST(PlatProcess, FindsProgramsOnPath)
{
  ScratchDir dir;
  ASSERT_TRUE(dir.path[0]);
  ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(dir.file("bin/subdir").c_str(), 0777), 0);
  writeFile(dir.file("bin/tool"), "#!/bin/sh\n", 0755);
  writeFile(dir.file("bin/plain"), "not a program\n", 0644);
  std::string bin = dir.file("bin");

  struct Case {
    const char *what;
    std::string path;
    const char *name;
    std::string found;   // empty: not found
  };
  const Case cases[] = {
    {"the only entry", bin, "tool", bin + "/tool"},
    {"after a missing directory", "/nonexistent-qz:" + bin, "tool", bin + "/tool"},
    {"the first of two entries wins", bin + ":/bin:/usr/bin", "tool", bin + "/tool"},
    {"a missing program", bin + ":/nonexistent-qz", "quenzal-no-such-program", ""},
    {"a file that is not executable", bin, "plain", ""},
    {"a directory of that name", bin, "subdir", ""},
    {"an empty entry is the current directory", "/nonexistent-qz::", "tool", "./tool"},
  };
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
  ASSERT_EQ(chdir(bin.c_str()), 0);
  for (const Case &c : cases) {
    PathScope scope(c.path);
    char found[4096] = "";
    int ok = platFindProgram(c.name, found, sizeof(found));
    EXPECT_EQ(ok, !c.found.empty()) << c.what;
    EXPECT_EQ(std::string(ok ? found : ""), c.found) << c.what;
  }
  {
    // A path that does not fit is not found rather than cut.
    PathScope scope(bin);
    char small[8];
    EXPECT_EQ(platFindProgram("tool", small, sizeof(small)), 0);
  }
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(PlatProcess, FindsTheSystemShell)
{
  char sh[4096];
  ASSERT_TRUE(platFindProgram("sh", sh, sizeof(sh)));
  EXPECT_EQ(access(sh, X_OK), 0) << sh;
}

std::string findProgram(const char *name)
{
  char path[4096];
  return platFindProgram(name, path, sizeof(path)) ? path : "";
}

// A child run under sh -c: exit statuses as the platform reports them,
// while bytes are (or are not) written to it.
struct StatusCase {
  const char *what;
  const char *script;
  size_t bytes;     // written through a pipe; 0: not piped
  int writeOk;
  int status;
  int signal;       // what platProcessSignal makes of the status
};

const StatusCase statusCases[] = {
  {"exit 0", "exit 0", 0, 1, 0, 0},
  {"exit 3", "exit 3", 0, 1, 3, 0},
  {"exit 127", "exit 127", 0, 1, 127, 0},
  {"killed by SIGTERM", "kill -TERM $$", 0, 1, 128 + SIGTERM, SIGTERM},
  {"killed by SIGKILL", "kill -KILL $$", 0, 1, 128 + SIGKILL, SIGKILL},
  // More than any pipe holds, so the write must meet the closed end.
  {"exits at once while we write", "exit 3", 16 << 20, 0, 3, 0},
  {"reads a little, then exits", "head -c 1000 >/dev/null; exit 5", 16 << 20, 0, 5, 0},
  {"reads it all", "cat >/dev/null", 4 << 20, 1, 0, 0},
  // The child's start-up state: a process group of its own, and SIGPIPE
  // (bit 13 of SigIgn) not ignored although the piped starts above made
  // us ignore it.
  {"own process group", "set -- $(cat /proc/$$/stat); [ \"$5\" = $$ ]", 0, 1, 0, 0},
  {"SIGPIPE back to default", "[ $(( 0x$(sed -n 's/^SigIgn:\\t//p' /proc/$$/status) & 0x1000 )) -eq 0 ]", 0, 1, 0,
   0},
};

TEST(PlatProcess, ExitStatusesAndDeadChildren)
{
  std::string sh = findProgram("sh");
  ASSERT_FALSE(sh.empty());
  std::vector<unsigned char> data(16 << 20, 0x5a);
  for (const StatusCase &c : statusCases) {
    const char *argv[] = {"sh", "-c", c.script, nullptr};
    PlatProcess p;
    ASSERT_TRUE(platProcessStart(&p, sh.c_str(), argv, c.bytes > 0)) << c.what << ": " << platProcessError();
    if (c.bytes) {
      errno = 0;
      int ok = platProcessWrite(&p, data.data(), c.bytes);
      EXPECT_EQ(ok, c.writeOk) << c.what;
      if (!ok) {
        // Still alive: SIGPIPE did not end us; the reason is the pipe's.
        EXPECT_EQ(errno, EPIPE) << c.what;
        EXPECT_STREQ(platProcessError(), strerror(EPIPE)) << c.what;
      }
    }
    int status = platProcessFinish(&p);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(platProcessSignal(status), c.signal) << c.what;
    EXPECT_EQ(p.id, -1) << c.what;
    EXPECT_EQ(p.input, -1) << c.what;
  }
  struct sigaction pipeAction;
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &pipeAction), 0);
  EXPECT_EQ(pipeAction.sa_handler, SIG_IGN);
}

TEST(PlatProcess, BytesArriveWholeAndInOrder)
{
  ScratchDir dir;
  ASSERT_TRUE(dir.path[0]);
  std::string out = dir.file("copy.bin"), cat = findProgram("cat");
  ASSERT_FALSE(cat.empty());
  // Over a megabyte, in pieces of odd sizes, every byte telling its place.
  std::vector<unsigned char> data(3 * 1000 * 1000 + 7);
  for (size_t i = 0; i < data.size(); i++) data[i] = (unsigned char)(i * 131 + i / 251);

  // The child shares our standard output: point it at the file meanwhile.
  fflush(stdout);
  int saved = dup(1), file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(saved, 0);
  ASSERT_GE(file, 0);
  dup2(file, 1);
  close(file);
  const char *argv[] = {"cat", nullptr};
  PlatProcess p;
  int started = platProcessStart(&p, cat.c_str(), argv, 1);
  dup2(saved, 1);
  close(saved);
  ASSERT_TRUE(started) << platProcessError();
  size_t at = 0;
  for (size_t piece = 1; at < data.size(); piece = piece * 3 + 1) {
    size_t n = piece < data.size() - at ? piece : data.size() - at;
    ASSERT_TRUE(platProcessWrite(&p, data.data() + at, n)) << platProcessError();
    at += n;
  }
  EXPECT_EQ(platProcessFinish(&p), 0);

  FILE *f = fopen(out.c_str(), "rb");
  ASSERT_TRUE(f);
  std::vector<unsigned char> back(data.size() + 1);
  size_t got = fread(back.data(), 1, back.size(), f);
  fclose(f);
  ASSERT_EQ(got, data.size());
  back.resize(got);
  EXPECT_TRUE(back == data);
}

TEST(PlatProcess, StartFailures)
{
  ScratchDir dir;
  ASSERT_TRUE(dir.path[0]);
  writeFile(dir.file("plain"), "not a program\n", 0644);
  struct Case {
    const char *what;
    std::string path;
    int error;
  };
  const Case cases[] = {
    {"missing program", dir.file("missing"), ENOENT},
    {"not executable", dir.file("plain"), EACCES},
  };
  for (const Case &c : cases)
    for (int piped = 0; piped < 2; piped++) {
      const char *argv[] = {"x", nullptr};
      PlatProcess p;
      EXPECT_EQ(platProcessStart(&p, c.path.c_str(), argv, piped), 0) << c.what;
      EXPECT_EQ(errno, c.error) << c.what;
      EXPECT_STREQ(platProcessError(), strerror(c.error)) << c.what;
      EXPECT_EQ(p.id, -1) << c.what;
      EXPECT_EQ(p.input, -1) << c.what;
      EXPECT_EQ(platProcessFinish(&p), -1) << c.what;
    }
}

TEST(PlatProcess, HintNamesTheDebianPackage)
{
  char hint[128];
  platProgramHint(hint, sizeof(hint), "ffmpeg", "ffmpeg");
  EXPECT_STREQ(hint, "it comes with the Debian package \"ffmpeg\" (apt-get install ffmpeg)");
}

TEST(PlatConsole, CtrlCRaisesTheFlag)
{
  EXPECT_EQ(platInterrupted(), 0);
  platCatchInterrupt();
  EXPECT_EQ(platInterrupted(), 0);
  ASSERT_EQ(raise(SIGINT), 0);   // would end the test without the handler
  EXPECT_EQ(platInterrupted(), 1);
}

// platStderrIsTerminal with standard error pointed at fd for the call.
int terminalCheckOn(int fd)
{
  fflush(stderr);
  int saved = dup(2);
  dup2(fd, 2);
  int terminal = platStderrIsTerminal();
  dup2(saved, 2);
  close(saved);
  return terminal;
}

TEST(PlatConsole, StderrTerminal)
{
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int null = open("/dev/null", O_WRONLY);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  struct Case {
    const char *what;
    int fd, terminal;
  };
  const Case cases[] = {
    {"a pipe", fds[1], 0},
    {"/dev/null", null, 0},
    {"a pseudo-terminal", slave, 1},
  };
  for (const Case &c : cases) EXPECT_EQ(terminalCheckOn(c.fd), c.terminal) << c.what;
  for (int fd : {fds[0], fds[1], null, slave, master}) close(fd);
}

TEST(PlatClock, WallClockIsMonotonicAndAdvances)
{
  double last = platWallSeconds();
  for (int i = 0; i < 100000; i++) {
    double now = platWallSeconds();
    ASSERT_GE(now, last);
    last = now;
  }
  double before = platWallSeconds();
  usleep(50 * 1000);
  double slept = platWallSeconds() - before;
  EXPECT_GE(slept, 0.049);
  EXPECT_LT(slept, 30.0);
}

// Spins until the CPU clock has moved by `amount`, giving up after 20 s of
// wall time; returns how far it moved.
double spin(double amount)
{
  double cpu0 = platCpuSeconds(), wall0 = platWallSeconds();
  volatile double sink = 0.0;
  while (platCpuSeconds() - cpu0 < amount && platWallSeconds() - wall0 < 20.0)
    for (int i = 0; i < 10000; i++) sink = sink + (double)i * 0.5;
  return platCpuSeconds() - cpu0;
}

TEST(PlatClock, CpuClockCountsEveryThread)
{
  EXPECT_GE(spin(0.05), 0.05);
  // Work on another thread while this one sleeps shows in the process's figure.
  double cpu0 = platCpuSeconds();
  double workerCpu = 0.0;
  std::thread worker([&] { workerCpu = spin(0.1); });
  worker.join();
  EXPECT_GE(workerCpu, 0.1);
  EXPECT_GE(platCpuSeconds() - cpu0, 0.1);
}

TEST(PlatClock, PeakMemoryGrowsWithTouchedPages)
{
  long long before = platPeakMemoryBytes();
  EXPECT_GT(before, 0);
  const size_t size = 128u << 20;
  char *block = (char *)malloc(size);
  ASSERT_TRUE(block);
  // Every page written, through volatile so the stores stay.
  volatile char *pages = block;
  for (size_t i = 0; i < size; i += 4096) pages[i] = (char)(i >> 12);
  long long after = platPeakMemoryBytes();
  free(block);
  EXPECT_GE(after - before, 64LL << 20) << "before " << before << ", after " << after;
}

}  // namespace
