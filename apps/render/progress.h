// The progress line of long renders on standard error: frames done,
// frames per second and the time left. Redrawn in place on a terminal;
// otherwise a plain line now and then, so logs stay short.
#pragma once
#include <stddef.h>

struct Progress {
  int total;
  double start, lastShown;
  int terminal;
};

// The text of the line, without a line end.
void progressText(char *text, size_t size, int done, int total, double elapsed);
void progressStart(Progress *p, int total);
void progressUpdate(Progress *p, int done);
// The last state, then a line end.
void progressFinish(Progress *p, int done);
