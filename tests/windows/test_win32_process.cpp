// The Win32 backends of the command-line programs' platform modules: child
// programs (arguments through the command line's quoting back into the
// child's argv, paths with spaces, PATH lookup, a pipe into the child, a
// child that exits while we write, exit codes), the console and the clocks.
// A console program; prints "ok <case>" or "FAIL <case>: why" per case and
// exits 1 on any failure. It is its own child: with a mode in argv[1] it
// echoes its arguments, copies its input, exits at once and so on.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "check.h"
#include "plat_clock.h"
#include "plat_console.h"
#include "plat_path.h"
#include "plat_process.h"

static struct {
  char self[MAX_PATH];      // this program
  char scratch[MAX_PATH];   // a directory with a space in its name
} test;

// --- The child's side ------------------------------------------------------

static int writeWhole(const char *path, const void *data, size_t size)
{
  FILE *f = fopen(path, "wb");
  if (!f) return 0;
  int ok = fwrite(data, 1, size, f) == size;
  return fclose(f) == 0 && ok;
}

// Each argument from argv[3] on, NUL-terminated, after argv[0] the same way.
static int echoArguments(int argc, char **argv)
{
  std::string all = std::string(argv[0]) + '\0';
  for (int i = 3; i < argc; i++) all += std::string(argv[i]) + '\0';
  return writeWhole(argv[2], all.data(), all.size()) ? 0 : 100;
}

// Standard input to the file until it ends.
static int copyInput(const char *path)
{
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::vector<char> all;
  char buffer[65536];
  DWORD n;
  while (ReadFile(in, buffer, sizeof(buffer), &n, nullptr) && n > 0) all.insert(all.end(), buffer, buffer + n);
  return writeWhole(path, all.data(), all.size()) ? 0 : 100;
}

// Reads `count` bytes, then exits with `code` without reading on.
static int readSome(long count, unsigned code)
{
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[4096];
  while (count > 0) {
    DWORD n;
    if (!ReadFile(in, buffer, count < 4096 ? (DWORD)count : 4096, &n, nullptr) || n == 0) break;
    count -= (long)n;
  }
  ExitProcess(code);
}

static int childMain(int argc, char **argv)
{
  const char *mode = argv[1];
  if (!strcmp(mode, "--echo") && argc >= 3) return echoArguments(argc, argv);
  if (!strcmp(mode, "--copy") && argc == 3) return copyInput(argv[2]);
  if (!strcmp(mode, "--exit") && argc == 3) ExitProcess((UINT)strtoul(argv[2], nullptr, 0));
  if (!strcmp(mode, "--read-some") && argc == 4) return readSome(atol(argv[2]), (unsigned)atoi(argv[3]));
  if (!strcmp(mode, "--terminal") && argc == 2) return platStderrIsTerminal() ? 1 : 0;
  return 99;
}

// --- The parent's side -----------------------------------------------------

static std::string scratchFile(const char *name) { return std::string(test.scratch) + "\\" + name; }

static std::string readWhole(const std::string &path)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return "<no file>";
  std::string all;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) all.append(buffer, n);
  fclose(f);
  return all;
}

// Waits for a child whose input is closed; a child still running after
// 30 s never saw its input end (our end leaked into it) and is ended.
static int finishWithin(PlatProcess *p, const char *what)
{
  if (p->input != -1) CloseHandle((HANDLE)p->input);
  p->input = -1;
  if (WaitForSingleObject((HANDLE)p->id, 30000) != WAIT_OBJECT_0) {
    checkCase(0, what, "the child did not end after its input was closed");
    TerminateProcess((HANDLE)p->id, 1);
  }
  return platProcessFinish(p);
}

// Arguments as the C runtime must hand them back, argv[0] included.
static void quotingCases(void)
{
  struct Case {
    const char *what;
    std::vector<const char *> args;
  };
  const Case cases[] = {
    {"plain words", {"one", "two", "three"}},
    {"an empty argument", {"", "between", ""}},
    {"spaces and tabs", {"a b", " lead", "trail ", "tab\there", "new\nline"}},
    {"quotes", {"\"", "say \"hi\"", "\"\"", "a\"b"}},
    {"backslashes", {"C:\\dir\\file", "ends\\", "two\\\\", "\\\\server\\share"}},
    {"backslashes before quotes", {"a\\\"b", "a\\\\\"b", "\\\"", "x\\\\\\\"y"}},
    {"a trailing backslash in quotes", {"C:\\Program Files\\", "with space\\\\"}},
    {"ffmpeg-like",
     {"-i", "C:\\My Videos\\clip.video.mp4", "-af", "apad=whole_dur=2.000000", "-movflags", "+faststart"}},
  };
  std::string out = scratchFile("echo.bin");
  for (const Case &c : cases) {
    // A program name with a space, as in a copy under "Program Files".
    std::vector<const char *> argv = {"child program.exe", "--echo", out.c_str()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    DeleteFileA(out.c_str());
    PlatProcess p;
    if (!platProcessStart(&p, test.self, argv.data(), 0)) {
      checkCase(0, c.what, "cannot start: %s", platProcessError());
      continue;
    }
    int status = platProcessFinish(&p);
    std::string want = std::string(argv[0]) + '\0';
    for (const char *a : c.args) want += std::string(a) + '\0';
    std::string got = readWhole(out);
    for (char &ch : got)
      if (!ch) ch = '|';
    for (char &ch : want)
      if (!ch) ch = '|';
    checkCase(status == 0 && got == want, c.what, "status %d, got [%s], want [%s]", status, got.c_str(), want.c_str());
  }
}

// A copy of this program in a directory with a space, found on a PATH that
// also holds a quoted entry, a missing directory and an empty entry.
static void findCases(void)
{
  std::string copy = scratchFile("kid.exe");
  if (!CopyFileA(test.self, copy.c_str(), FALSE)) {
    checkCase(0, "copy of the test program", "CopyFileA failed (%lu)", GetLastError());
    return;
  }
  CreateDirectoryA(scratchFile("sub.exe").c_str(), nullptr);
  char saved[32768];
  DWORD had = GetEnvironmentVariableA("PATH", saved, sizeof(saved));
  struct Case {
    const char *what;
    std::string path, name, found;   // found empty: not found
  };
  std::string dir = test.scratch, slashed = dir;
  for (char &ch : slashed)
    if (ch == '\\') ch = '/';
  const Case cases[] = {
    {"find: plain entry, .exe added", "C:\\qz-missing;" + dir, "kid", copy},
    {"find: quoted entry", "\"" + dir + "\";C:\\qz-missing", "kid", copy},
    {"find: entry with a trailing backslash", dir + "\\", "kid", copy},
    {"find: name with its extension", dir, "kid.exe", copy},
    {"find: empty entries count for nothing", std::string(";;") + dir + ";", "kid", copy},
    {"find: forward slashes in the entry", slashed, "kid", slashed + "\\kid.exe"},
    {"find: a missing program", dir + ";C:\\qz-missing", "quenzal-no-such-program", ""},
    {"find: a directory is no program", dir, "sub", ""},
    {"find: no .exe for a name with an extension", dir, "kid.com", ""},
  };
  for (const Case &c : cases) {
    SetEnvironmentVariableA("PATH", c.path.c_str());
    char found[MAX_PATH] = "";
    int ok = platFindProgram(c.name.c_str(), found, sizeof(found));
    std::string got = ok ? found : "";
    checkCase(got == c.found && ok == !c.found.empty(), c.what, "found \"%s\", want \"%s\"", got.c_str(),
          c.found.c_str());
  }
  SetEnvironmentVariableA("PATH", had && had < sizeof(saved) ? saved : nullptr);

  // The copy, started by the path PATH gave, with arguments.
  std::string out = scratchFile("echo.bin");
  const char *argv[] = {copy.c_str(), "--echo", out.c_str(), "x y", nullptr};
  PlatProcess p;
  int started = platProcessStart(&p, copy.c_str(), argv, 0);
  int status = started ? platProcessFinish(&p) : -1;
  std::string want = copy + "|x y|", got = readWhole(out);
  for (char &ch : got)
    if (!ch) ch = '|';
  checkCase(started && status == 0 && got == want, "start a program in a directory with a space",
        "started %d (%s), status %d, got [%s]", started, started ? "" : platProcessError(), status, got.c_str());
}

static void startFailureCases(void)
{
  struct Case {
    const char *what;
    std::string path;
  };
  const Case cases[] = {
    {"start: a missing program", scratchFile("missing.exe")},
    {"start: a directory", scratchFile("sub.exe")},
    {"start: not a program", scratchFile("echo.bin")},
  };
  for (const Case &c : cases)
    for (int piped = 0; piped < 2; piped++) {
      const char *argv[] = {"x", nullptr};
      PlatProcess p;
      int started = platProcessStart(&p, c.path.c_str(), argv, piped);
      if (started) platProcessFinish(&p);
      std::string what = std::string(c.what) + (piped ? ", piped" : "");
      checkCase(!started && platProcessError()[0] && p.id == -1 && p.input == -1, what.c_str(),
            "started %d, reason \"%s\"", started, platProcessError());
    }
}

// Bytes through the pipe: every byte in order, and the input ends when we close it.
static void pipeCase(void)
{
  std::string out = scratchFile("copy.bin");
  std::string data(3 * 1000 * 1000 + 7, 0);
  for (size_t i = 0; i < data.size(); i++) data[i] = (char)(i * 131 + i / 251);
  const char *argv[] = {"kid", "--copy", out.c_str(), nullptr};
  PlatProcess p;
  if (!platProcessStart(&p, test.self, argv, 1)) {
    checkCase(0, "pipe: bytes arrive whole", "cannot start: %s", platProcessError());
    return;
  }
  int written = 1;
  size_t at = 0;
  for (size_t piece = 1; written && at < data.size(); piece = piece * 3 + 1) {
    size_t n = piece < data.size() - at ? piece : data.size() - at;
    written = platProcessWrite(&p, data.data() + at, n);
    at += n;
  }
  int status = finishWithin(&p, "pipe: the input ends");
  std::string got = readWhole(out);
  checkCase(written && status == 0 && got == data, "pipe: bytes arrive whole",
        "written %d (%s), status %d, %lu of %lu bytes%s", written, written ? "" : platProcessError(), status,
        (unsigned long)got.size(), (unsigned long)data.size(),
        got.size() == data.size() && got != data ? ", contents differ" : "");
}

// Children that stop reading: the write fails with a reason, the exit code comes back.
static void exitCases(void)
{
  struct Case {
    const char *what;
    std::vector<const char *> args;
    size_t bytes;   // written through a pipe; 0: not piped
    int writeOk, status;
  };
  const Case cases[] = {
    {"exit: 0", {"--exit", "0"}, 0, 1, 0},
    {"exit: 7", {"--exit", "7"}, 0, 1, 7},
    {"exit: 255", {"--exit", "255"}, 0, 1, 255},
    {"exit: a crash code", {"--exit", "0xC0000005"}, 0, 1, (int)0xC0000005},
    {"exit: at once while we write", {"--exit", "3"}, 16 << 20, 0, 3},
    {"exit: after some bytes while we write", {"--read-some", "1000", "5"}, 16 << 20, 0, 5},
    {"exit: after reading it all", {"--read-some", "4194304", "0"}, 4 << 20, 1, 0},
  };
  std::string data(16 << 20, 'z');
  for (const Case &c : cases) {
    std::vector<const char *> argv = {"kid"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    PlatProcess p;
    if (!platProcessStart(&p, test.self, argv.data(), c.bytes > 0)) {
      checkCase(0, c.what, "cannot start: %s", platProcessError());
      continue;
    }
    int written = c.bytes ? platProcessWrite(&p, data.data(), c.bytes) : 1;
    std::string why = written ? "" : platProcessError();
    int status = finishWithin(&p, c.what);
    checkCase(written == c.writeOk && status == c.status && platProcessSignal(status) == 0 && (written || !why.empty()),
          c.what, "write %d (\"%s\"), status %d", written, why.c_str(), status);
  }
}

// The child's standard error is ours: a file or NUL is no terminal to it.
static void terminalCases(void)
{
  struct Case {
    const char *what;
    const char *path;
  };
  const Case cases[] = {
    {"terminal: stderr a file", "stderr.txt"},
    {"terminal: stderr NUL", "NUL"},
  };
  for (const Case &c : cases) {
    std::string path = strcmp(c.path, "NUL") ? scratchFile(c.path) : std::string("NUL");
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, FALSE};
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, file);
    int here = platStderrIsTerminal();
    const char *argv[] = {"kid", "--terminal", nullptr};
    PlatProcess p;
    int started = platProcessStart(&p, test.self, argv, 0);
    SetStdHandle(STD_ERROR_HANDLE, saved);
    int status = started ? platProcessFinish(&p) : -1;
    CloseHandle(file);
    checkCase(file != INVALID_HANDLE_VALUE && here == 0 && status == 0, c.what, "here %d, child's status %d", here,
          status);
  }
}

// Ctrl+C on our console raises the flag and does not end us; a child
// started meanwhile (with its own process group) does not get it. Wine 8
// hands a console's Ctrl+C to us alone and its consoles do not answer
// GetConsoleMode, so those two sides are checked only on Windows.
static void consoleCases(void)
{
  const char *what = "console: Ctrl+C raises the flag";
  int before = platInterrupted();
  platCatchInterrupt();
  // Wine started from a script gives a console without a window, which
  // takes no Ctrl+C events: take a console of our own then.
  if (!GetConsoleWindow()) {
    FreeConsole();
    if (!AllocConsole()) {
      checkCase(0, what, "no console (%lu)", GetLastError());
      return;
    }
  }
  std::string out = scratchFile("during.bin");
  const char *argv[] = {"kid", "--copy", out.c_str(), nullptr};
  PlatProcess p;
  if (!platProcessStart(&p, test.self, argv, 1)) {
    checkCase(0, what, "cannot start the child: %s", platProcessError());
    return;
  }
  int sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  DWORD error = GetLastError();
  // The console calls the handler on a thread of its own.
  for (int i = 0; i < 300 && !platInterrupted(); i++) Sleep(10);
  checkCase(sent && before == 0 && platInterrupted() == 1, what, "sent %d (%lu), before %d, after %d", sent, error,
        before, platInterrupted());
  Sleep(200);
  const char data[] = "after Ctrl+C";
  int written = platProcessWrite(&p, data, sizeof(data));
  int status = finishWithin(&p, "console: the child outlives Ctrl+C");
  checkCase(written && status == 0 && readWhole(out) == std::string(data, sizeof(data)),
        "console: the child outlives Ctrl+C", "written %d, status 0x%x", written, (unsigned)status);
}

static void pathCases(void)
{
  std::string dir = scratchFile("made dir");
  checkCase(platMakeDirectory(dir.c_str()) && platIsDirectory(dir.c_str()), "path: make a directory", "not made");
  checkCase(platMakeDirectory(dir.c_str()), "path: make a directory that exists", "refused");
  std::string file = scratchFile("echo.bin");
  checkCase(!platMakeDirectory(file.c_str()), "path: a file is no directory", "made");
  std::string slashed = std::string(test.scratch) + "/made dir/inner";
  checkCase(platMakeDirectory(slashed.c_str()) && platIsDirectory(slashed.c_str()), "path: forward slashes",
        "not made");
  char abs[MAX_PATH], cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof(cwd), cwd);
  SetCurrentDirectoryA(test.scratch);
  int ok = platAbsolutePath("data/soundtrack.mp3", abs, sizeof(abs));
  SetCurrentDirectoryA(cwd);
  std::string want = std::string(test.scratch) + "\\data\\soundtrack.mp3";
  checkCase(ok && want == abs, "path: absolute path of a relative one", "got \"%s\", want \"%s\"", ok ? abs : "",
        want.c_str());
  char tiny[8];
  checkCase(!platAbsolutePath("data/soundtrack.mp3", tiny, sizeof(tiny)), "path: absolute path too long", "fitted");
  std::string gone = scratchFile("gone.txt");
  writeWhole(gone.c_str(), "x", 1);
  int removed = platRemoveFile(gone.c_str());
  checkCase(removed && GetFileAttributesA(gone.c_str()) == INVALID_FILE_ATTRIBUTES && !platRemoveFile(gone.c_str()),
        "path: remove a file", "removed %d", removed);
  // A file put in the place of another in one step, and a new one made so.
  std::string target = scratchFile("track.bin"), fresh = scratchFile("track.bin.new");
  writeWhole(target.c_str(), "old", 3);
  writeWhole(fresh.c_str(), "newer", 5);
  int replaced = platReplaceFile(fresh.c_str(), target.c_str());
  checkCase(replaced && readWhole(target) == "newer" && GetFileAttributesA(fresh.c_str()) == INVALID_FILE_ATTRIBUTES,
        "path: replace a file", "replaced %d, now \"%s\"", replaced, readWhole(target).c_str());
  std::string made = scratchFile("made.bin");
  writeWhole(fresh.c_str(), "x", 1);
  checkCase(platReplaceFile(fresh.c_str(), made.c_str()) && readWhole(made) == "x", "path: replace where none was",
        "not made");
  // Stamps: the size, a later time after a rewrite, nothing for no file.
  PlatFileStamp first = {}, second = {}, none = {1, 1, 1};
  int stamped = platFileStamp(target.c_str(), &first);
  HANDLE h = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME later;
  GetSystemTimeAsFileTime(&later);
  ULARGE_INTEGER t;
  t.LowPart = later.dwLowDateTime;
  t.HighPart = later.dwHighDateTime;
  t.QuadPart += 20000000ull;   // two seconds on, whatever the clock did
  later.dwLowDateTime = t.LowPart;
  later.dwHighDateTime = t.HighPart;
  SetFileTime(h, nullptr, nullptr, &later);
  CloseHandle(h);
  platFileStamp(target.c_str(), &second);
  checkCase(stamped && first.size == 5 && (second.seconds > first.seconds ||
                                       (second.seconds == first.seconds && second.nanoseconds > first.nanoseconds)),
        "path: file stamps", "stamped %d, size %lld, %lld.%09lld then %lld.%09lld", stamped, first.size,
        first.seconds, first.nanoseconds, second.seconds, second.nanoseconds);
  checkCase(!platFileStamp(scratchFile("no such file").c_str(), &none) && none.seconds == 0 && none.size == 0,
        "path: no stamp for no file", "stamped");
  char exeDir[MAX_PATH];
  std::string selfDir = test.self;
  selfDir.resize(selfDir.find_last_of("\\/"));
  checkCase(platExecutableDir(exeDir, sizeof(exeDir)) && selfDir == exeDir, "path: executable's directory",
        "got \"%s\", want \"%s\"", exeDir, selfDir.c_str());
}

static void clockCases(void)
{
  double w0 = platWallSeconds(), c0 = platCpuSeconds();
  Sleep(100);
  double slept = platWallSeconds() - w0;
  checkCase(slept >= 0.09 && slept < 30.0, "clock: wall time across a sleep", "%.3f s", slept);
  volatile double sink = 0.0;
  while (platCpuSeconds() - c0 < 0.1 && platWallSeconds() - w0 < 20.0)
    for (int i = 0; i < 100000; i++) sink = sink + i * 0.5;
  checkCase(platCpuSeconds() - c0 >= 0.1, "clock: CPU time of busy work", "%.3f s", platCpuSeconds() - c0);
  long long before = platPeakMemoryBytes();
  const size_t size = 128u << 20;
  char *block = (char *)malloc(size);
  volatile char *pages = block;
  for (size_t i = 0; block && i < size; i += 4096) pages[i] = (char)i;
  long long after = platPeakMemoryBytes();
  free(block);
  checkCase(before > 0 && after - before >= (64LL << 20), "clock: peak memory grows", "before %lld, after %lld",
        before, after);
}

int main(int argc, char **argv)
{
  if (argc >= 2 && !strncmp(argv[1], "--", 2)) return childMain(argc, argv);
  setvbuf(stdout, nullptr, _IONBF, 0);
  DWORD n = GetModuleFileNameA(nullptr, test.self, sizeof(test.self));
  char temp[MAX_PATH];
  GetTempPathA(sizeof(temp), temp);
  // A fresh directory: one left by a run that was stopped may hold the name.
  int made = 0;
  for (int i = 0; !made && i < 100; i++) {
    snprintf(test.scratch, sizeof(test.scratch), "%sqz process %lu-%d", temp, GetCurrentProcessId(), i);
    made = CreateDirectoryA(test.scratch, nullptr);
  }
  if (n == 0 || n >= sizeof(test.self) || !made) {
    printf("FAIL set-up: no scratch directory %s\n", test.scratch);
    return 1;
  }
  quotingCases();
  findCases();
  startFailureCases();
  pipeCase();
  exitCases();
  terminalCases();
  pathCases();
  clockCases();
  consoleCases();
  std::string rm = std::string("rmdir /s /q \"") + test.scratch + "\"";
  system(rm.c_str());
  return checkSummary();
}
