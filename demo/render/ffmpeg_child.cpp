/*
 * Runs ffmpeg as a child process and feeds it through a pipe. ffmpegFind supplies the path for
 * ffmpegStart, which fills in an FfmpegChild; ffmpegWrite then pushes bytes into its pipe, and
 * ffmpegFinish closes the pipe and collects the exit status. A start with piped set is needed
 * before any write.
 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include "ffmpeg_child.h"

extern char **environ;

int ffmpegFind(char *path, size_t size)
{
  const char *dirs = getenv("PATH");
  if (!dirs) return 0;
  for (const char *p = dirs;;) {
    const char *end = strchr(p, ':');
    size_t n = end ? (size_t)(end - p) : strlen(p);
    // An empty entry means the current directory.
    int w = n ? snprintf(path, size, "%.*s/ffmpeg", (int)n, p) : snprintf(path, size, "./ffmpeg");
    // snprintf returns the length it needed, so a result of size or more means a cut-off path,
    // which is skipped.
    if (w > 0 && (size_t)w < size && access(path, X_OK) == 0) return 1;
    if (!end) break;
    p = end + 1;
  }
  return 0;
}

int ffmpegStart(FfmpegChild *c, const char *path, const char *const *argv, int piped)
{
  // Set before anything can fail, so ffmpegFinish on a child that never started just returns -1.
  c->pid = -1;
  c->input = -1;
  int fds[2] = {-1, -1};
  // Close-on-exec keeps the child from inheriting the write end, which would stop it from ever
  // seeing the end of its input. The copy made on descriptor 0 does not carry the flag.
  if (piped && pipe2(fds, O_CLOEXEC) != 0) return 0;
  if (piped) {
    // A larger pipe lets a whole frame's rows go in with fewer switches;
    // the system's limit may refuse it, which only costs speed.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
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
  // With our copy of the read end gone, a write fails once ffmpeg has exited instead of filling
  // the pipe and blocking.
  if (piped) close(fds[0]);
  if (err) {
    if (piped) close(fds[1]);
    // posix_spawn returns its error code; it is stored after the close, which could change errno.
    errno = err;
    return 0;
  }
  c->pid = pid;
  c->input = piped ? fds[1] : -1;
  return 1;
}

int ffmpegWrite(FfmpegChild *c, const void *data, size_t size)
{
  const char *p = (const char *)data;
  // A pipe may take only part of the data, so the loop goes on from where the last write stopped.
  while (size) {
    ssize_t n = write(c->input, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    p += n;
    size -= (size_t)n;
  }
  return 1;
}

int ffmpegFinish(FfmpegChild *c)
{
  // Closing comes before waiting: ffmpeg reads until its input ends, and the wait would otherwise
  // not return.
  if (c->input >= 0) close(c->input);
  c->input = -1;
  if (c->pid <= 0) return -1;
  int status;
  pid_t r;
  do {
    r = waitpid(c->pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  c->pid = -1;
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
