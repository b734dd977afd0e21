// Shader reload: the program table's files checked by stamp once a second,
// each changed program built again with the non-fatal loader.
#include <stdio.h>    // the report on stderr
#include <string.h>
#include "drux_gl.h"
#include "drux_shader.h"   // druxTryLoadProgram
#include "plat_path.h"     // platFileStamp
#include "programs.h"
#include "shader_watch.h"

enum {
  MAX_ROWS = 32,        // the table has twelve
  ROW_REPORT = 2048,    // one build's report: the info log is at most 1 KiB
  REPORT_SIZE = 4096,   // all failing rows together, cut here
};

struct WatchRow {
  PlatFileStamp vertex, fragment;   // as at the last build (zero: missing)
  int failed;
  char report[ROW_REPORT];
};

static struct {
  WatchRow rows[MAX_ROWS];
  int rowCount;
  int checked;          // lastCheck holds a time
  double lastCheck;
  int failing;          // rows whose last build failed
  char report[REPORT_SIZE];
} watch;

static int sameStamp(const PlatFileStamp &a, const PlatFileStamp &b)
{
  return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds && a.size == b.size;
}

void shaderWatchStart(void)
{
  watch = {};
  const ProgramRow *rows = programRows(&watch.rowCount);
  if (watch.rowCount > MAX_ROWS) watch.rowCount = MAX_ROWS;
  for (int i = 0; i < watch.rowCount; i++) {
    platFileStamp(rows[i].vertexPath, &watch.rows[i].vertex);
    platFileStamp(rows[i].fragmentPath, &watch.rows[i].fragment);
  }
}

// The old program's shaders go with it: the start-up loader leaves them
// unflagged, and a long editing session replaces programs many times.
static void deleteProgram(GLhandleARB program)
{
  if (!program) return;
  GLhandleARB shaders[4];
  GLsizei count = 0;
  glGetAttachedObjectsARB(program, 4, &count, shaders);
  for (GLsizei i = 0; i < count; i++) glDeleteObjectARB(shaders[i]);
  glDeleteObjectARB(program);
}

static void rebuild(const ProgramRow &row, WatchRow *w)
{
  GLhandleARB program =
      druxTryLoadProgram(row.name, row.vertexPath, row.fragmentPath, row.prefix, w->report, sizeof(w->report));
  if (program) {
    GLhandleARB old = *row.slot;
    *row.slot = program;
    deleteProgram(old);
    // Said after a failure too, so the console shows the mend.
    fprintf(stderr, "shader %s rebuilt from %s and %s\n", row.name, row.vertexPath, row.fragmentPath);
    w->failed = 0;
    w->report[0] = 0;
    return;
  }
  w->failed = 1;
  if (!w->report[0]) snprintf(w->report, sizeof(w->report), "Shader %s not built", row.name);
  size_t length = strlen(w->report);
  fprintf(stderr, "%s%s", w->report, w->report[length - 1] == '\n' ? "" : "\n");
}

// The failing rows' reports in table order, each on lines of its own (the
// driver's log usually ends with a newline already).
static void gatherReports(void)
{
  watch.failing = 0;
  watch.report[0] = 0;
  size_t used = 0;
  for (int i = 0; i < watch.rowCount; i++) {
    if (!watch.rows[i].failed) continue;
    watch.failing++;
    if (used + 1 >= sizeof(watch.report)) continue;
    const char *gap = used && watch.report[used - 1] != '\n' ? "\n" : "";
    int n = snprintf(watch.report + used, sizeof(watch.report) - used, "%s%s", gap, watch.rows[i].report);
    if (n > 0) used += (size_t)n < sizeof(watch.report) - used ? (size_t)n : sizeof(watch.report) - used - 1;
  }
}

void shaderWatchPoll(double now)
{
  // A clock that went back (a new time base) counts as due.
  if (watch.checked && now >= watch.lastCheck && now - watch.lastCheck < 1.0) return;
  watch.checked = 1;
  watch.lastCheck = now;
  const ProgramRow *rows = programRows(&watch.rowCount);
  if (watch.rowCount > MAX_ROWS) watch.rowCount = MAX_ROWS;
  for (int i = 0; i < watch.rowCount; i++) {
    WatchRow *w = &watch.rows[i];
    PlatFileStamp vertex, fragment;
    platFileStamp(rows[i].vertexPath, &vertex);
    platFileStamp(rows[i].fragmentPath, &fragment);
    if (sameStamp(vertex, w->vertex) && sameStamp(fragment, w->fragment)) continue;
    w->vertex = vertex;
    w->fragment = fragment;
    rebuild(rows[i], w);
  }
  gatherReports();
}

const char *shaderWatchReport(void) { return watch.failing ? watch.report : nullptr; }
