// ffmpeg as a child process: found on PATH, started from an argument list
// (no shell) in a process group of its own, so a Ctrl+C on the terminal
// reaches only the renderer, which then closes ffmpeg's input itself.
#pragma once
#include <stddef.h>
#include <sys/types.h>

struct FfmpegChild {
  pid_t pid;
  int input;   // write end of the child's standard input, -1 when none
};

// The full path of "ffmpeg" on PATH into `path`; 0 when there is none.
int ffmpegFind(char *path, size_t size);
// Starts `path` with argv (argv[0] first, null-terminated); with `piped`
// its standard input is a pipe from us. 0 with errno on failure.
int ffmpegStart(FfmpegChild *c, const char *path, const char *const *argv, int piped);
// Writes all of `data` to the child's input. 0 on a write error (EPIPE
// when ffmpeg is gone; SIGPIPE must be ignored by the caller).
int ffmpegWrite(FfmpegChild *c, const void *data, size_t size);
// Closes the input, waits for the child and returns its exit status;
// 128 + n when a signal n ended it, -1 when it cannot be waited for.
int ffmpegFinish(FfmpegChild *c);
