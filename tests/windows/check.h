// The frame of the Windows-side checks (plain console programs: GoogleTest
// is not cross-built). A case returns null when it passes or a reason made
// with checkFail; runChecks prints "ok <name>" or "FAIL <name>: why" per
// case, then the totals, and gives the program's exit code.
#pragma once
#include <stdarg.h>
#include <stdio.h>

struct CheckCase {
  const char *name;
  const char *(*run)(void);
};

inline const char *checkFail(const char *format, ...)
{
  static char why[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(why, sizeof(why), format, args);
  va_end(args);
  return why;
}

inline int runChecks(const CheckCase *cases, int count)
{
  int failed = 0;
  for (int i = 0; i < count; i++) {
    const char *why = cases[i].run();
    if (why) {
      printf("FAIL %s: %s\n", cases[i].name, why);
      failed++;
    } else {
      printf("ok %s\n", cases[i].name);
    }
    fflush(stdout);
  }
  printf("%d passed, %d failed\n", count - failed, failed);
  return failed ? 1 : 0;
}
