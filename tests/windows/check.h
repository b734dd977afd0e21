// The frame of the Windows-side checks (plain console programs: GoogleTest
// is not cross-built). Each case prints "ok <name>" or one "FAIL <name>:
// why" line per failed expectation; checkSummary prints the totals and
// gives the program's exit code. Expectations may come from a helper
// thread while a case runs.
//
//   checkBegin("case"); checkThat(x == 1, "x is %d", x); checkEnd();
//   checkCase(ok, "case", "why %d", n);          // a case of one expectation
//   runChecks(cases, count);                     // a table of cases that
//                                                // return null or checkFail(...)
#pragma once
#include <stdarg.h>
#include <stdio.h>
#include <mutex>

struct CheckState {
  std::mutex lock;
  const char *current = "";
  int caseFailures = 0;
  int passed = 0, failed = 0;
};
inline CheckState checkState;

inline void checkBegin(const char *name)
{
  std::lock_guard<std::mutex> guard(checkState.lock);
  checkState.current = name;
  checkState.caseFailures = 0;
}

inline bool checkThatV(bool ok, const char *format, va_list args)
{
  if (ok) return true;
  char why[1024];
  vsnprintf(why, sizeof(why), format, args);
  std::lock_guard<std::mutex> guard(checkState.lock);
  printf("FAIL %s: %s\n", checkState.current, why);
  fflush(stdout);
  checkState.caseFailures++;
  return false;
}

// One expectation of the current case; returns ok.
inline bool checkThat(bool ok, const char *format, ...) __attribute__((format(printf, 2, 3)));
inline bool checkThat(bool ok, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  bool result = checkThatV(ok, format, args);
  va_end(args);
  return result;
}

// Failures of the current case so far.
inline int checkCaseFailures(void)
{
  std::lock_guard<std::mutex> guard(checkState.lock);
  return checkState.caseFailures;
}

inline void checkEnd(void)
{
  std::lock_guard<std::mutex> guard(checkState.lock);
  if (checkState.caseFailures) {
    checkState.failed++;
  } else {
    checkState.passed++;
    printf("ok %s\n", checkState.current);
  }
  fflush(stdout);
}

inline bool checkCase(bool ok, const char *name, const char *format, ...) __attribute__((format(printf, 3, 4)));
inline bool checkCase(bool ok, const char *name, const char *format, ...)
{
  checkBegin(name);
  va_list args;
  va_start(args, format);
  checkThatV(ok, format, args);
  va_end(args);
  checkEnd();
  return ok;
}

// The totals; the program's exit code (1 after any failure).
inline int checkSummary(void)
{
  std::lock_guard<std::mutex> guard(checkState.lock);
  printf("%d passed, %d failed\n", checkState.passed, checkState.failed);
  return checkState.failed ? 1 : 0;
}

// A case of a table: null when it passes, else a reason made with checkFail.
struct CheckCase {
  const char *name;
  const char *(*run)(void);
};

inline const char *checkFail(const char *format, ...) __attribute__((format(printf, 1, 2)));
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
  for (int i = 0; i < count; i++) {
    checkBegin(cases[i].name);
    const char *why = cases[i].run();
    checkThat(why == nullptr, "%s", why ? why : "");
    checkEnd();
  }
  return checkSummary();
}
