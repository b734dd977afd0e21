// Platform layer: child programs, started from an argument list without a
// shell and optionally fed through a pipe on their standard input; they
// share our standard output and error. Backends: plat_process_posix.cpp
// (posix_spawn) and plat_process_win32.cpp (CreateProcessA).
#pragma once
#include <stddef.h>
#include <stdint.h>

struct PlatProcess {
  intptr_t id;      // POSIX pid or Win32 process handle; -1 when none
  intptr_t input;   // write end of the child's standard input (descriptor
                    // or handle); -1 when none
};

// The full path of program `name` on PATH into `path` (Windows: name.exe
// unless the name has an extension); 0 when there is none.
int platFindProgram(const char *name, char *path, size_t size);
// What to tell someone who lacks program `name` (from the Debian package
// `package` on Linux), as a clause to follow "... not found on PATH; ".
void platProgramHint(char *text, size_t size, const char *name, const char *package);

// Starts `path` with argv (argv[0] first, null-terminated). The child gets
// a process group of its own, so a Ctrl+C on the terminal reaches only us
// and we end the child by closing its input. With `piped` its standard
// input is a pipe from us. 0 on failure, with platProcessError().
int platProcessStart(PlatProcess *p, const char *path, const char *const *argv, int piped);
// Writes all of `data` to the child's input. 0 when a write fails; a child
// that is gone shows as such a failure (POSIX: EPIPE), never as a signal
// that ends us.
int platProcessWrite(PlatProcess *p, const void *data, size_t size);
// Closes the input, waits for the child and returns its exit status;
// POSIX: 128 + n when signal n ended it. -1 when it cannot be waited for.
int platProcessFinish(PlatProcess *p);
// The signal that ended a child with this exit status, 0 for an exit of
// its own (always 0 where there are no signals).
int platProcessSignal(int status);
// Why the last failed platProcessStart or platProcessWrite failed.
const char *platProcessError(void);
