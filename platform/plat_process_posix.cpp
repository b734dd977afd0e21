// POSIX backend of plat_process.h (Linux: pipe2, F_SETPIPE_SZ).
#include <errno.h>
#include <fcntl.h>      // pipe2, F_SETPIPE_SZ
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>     // getenv
#include <string.h>
#include <sys/stat.h>   // S_ISREG: directories are not programs
#include <sys/wait.h>
#include <unistd.h>     // access, write, close
#include "plat_process.h"

extern char **environ;

static struct {
  int error;   // errno of the last failed start or write
} state;

static int fail(int error)
{
  state.error = error;
  errno = error;
  return 0;
}

int platFindProgram(const char *name, char *path, size_t size)
{
  const char *dirs = getenv("PATH");
  if (!dirs) return 0;
  for (const char *p = dirs;;) {
    const char *end = strchr(p, ':');
    size_t n = end ? (size_t)(end - p) : strlen(p);
    // An empty entry means the current directory.
    int w = n ? snprintf(path, size, "%.*s/%s", (int)n, p, name) : snprintf(path, size, "./%s", name);
    struct stat st;
    if (w > 0 && (size_t)w < size && stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0)
      return 1;
    if (!end) break;
    p = end + 1;
  }
  return 0;
}

void platProgramHint(char *text, size_t size, const char *, const char *package)
{
  snprintf(text, size, "it comes with the Debian package \"%s\" (apt-get install %s)", package, package);
}

int platProcessStart(PlatProcess *p, const char *path, const char *const *argv, int piped)
{
  p->id = -1;
  p->input = -1;
  int fds[2] = {-1, -1};
  if (piped) {
    if (pipe2(fds, O_CLOEXEC) != 0) return fail(errno);
    // A larger pipe lets a whole frame's rows go in with fewer switches;
    // the system's limit may refuse it, which only costs speed.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    // A dead child must show as a failed write, not end us.
    signal(SIGPIPE, SIG_IGN);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (piped) posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // Own process group; default handling of the signals we change; no mask.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid;
  int err = posix_spawn(&pid, path, &actions, &attr, (char *const *)argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (piped) close(fds[0]);
  if (err) {
    if (piped) close(fds[1]);
    return fail(err);
  }
  p->id = pid;
  p->input = piped ? fds[1] : -1;
  return 1;
}

int platProcessWrite(PlatProcess *p, const void *data, size_t size)
{
  if (p->input < 0) return fail(EBADF);
  const char *bytes = (const char *)data;
  while (size) {
    ssize_t n = write((int)p->input, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    bytes += n;
    size -= (size_t)n;
  }
  return 1;
}

int platProcessFinish(PlatProcess *p)
{
  if (p->input >= 0) close((int)p->input);
  p->input = -1;
  if (p->id <= 0) return -1;
  int status;
  pid_t r;
  do {
    r = waitpid((pid_t)p->id, &status, 0);
  } while (r < 0 && errno == EINTR);
  p->id = -1;
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int platProcessSignal(int status) { return status > 128 ? status - 128 : 0; }

const char *platProcessError(void) { return strerror(state.error); }
